# The stricter builds, each in a build folder of its own (CMakePresets.json
# names them): HALVERN_WERROR turns every compiler warning into an error, and
# HALVERN_SANITIZE builds everything, the carried tool included, with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs the tests under
# the options in sanitizers.cmake.
option(HALVERN_WERROR "Treat compiler warnings as errors" OFF)
option(HALVERN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(HALVERN_WERROR)
    set(CMAKE_COMPILE_WARNING_AS_ERROR ON)
endif()

if(HALVERN_SANITIZE)
    # float-cast-overflow is part of clang's "undefined" but not of gcc's.
    set(halvern_sanitizers -fsanitize=address,undefined,float-cast-overflow)
    add_compile_options(${halvern_sanitizers} -fno-omit-frame-pointer)
    add_link_options(${halvern_sanitizers})
endif()

# After the targets exist: the sanitizer build keeps the carried tool's
# symbols, so that a report from a tool that a test started names its lines.
function(halvern_keep_tool_symbols)
    if(NOT HALVERN_SANITIZE)
        return()
    endif()
    get_target_property(options poweroff LINK_OPTIONS)
    list(FILTER options EXCLUDE REGEX "^-s$|:-s>$")
    set_target_properties(poweroff PROPERTIES LINK_OPTIONS "${options}")
endfunction()
