# The warnings of every target of the project, program, tool, tests and
# benchmarks alike: one INTERFACE target, linked to each target once all of
# them exist (halvern_apply_warnings at the end of the top CMakeLists.txt).
# HALVERN_WERROR (the werror and asan presets; CI builds the latter) makes
# each warning an error.
add_library(halvern_warnings INTERFACE)
target_compile_options(halvern_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast -Woverloaded-virtual -Wnon-virtual-dtor>)

# Every target that compiles, in dir and the folders below it.
function(halvern_apply_warnings dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            target_link_libraries(${target} PRIVATE halvern_warnings)
        endif()
    endforeach()
    get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(folder IN LISTS folders)
        halvern_apply_warnings(${folder})
    endforeach()
endfunction()
