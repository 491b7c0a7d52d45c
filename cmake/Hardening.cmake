# The hardening Debian builds its packages with (dpkg-buildflags' "hardening=+all"),
# for every target, the carried tool included: stack protector, fortified C
# library calls, format-string checks, position-independent executables, and
# relocations read-only after start-up (RELRO with immediate binding).
#
# _FORTIFY_SOURCE needs the optimiser and conflicts with AddressSanitizer's own
# checks of the same calls, so the sanitizer and fuzzing builds go without it.
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
# Executables get -fPIE (Qt's own -fPIC, which Qt requires of the code that
# includes it, comes after it and wins) and link with -pie; libraries -fPIC.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
# HALVERN_FORTIFIED: 1 where the binaries are fortified, as a generator
# expression (the package test reads it).
if(NOT HALVERN_SANITIZE AND NOT HALVERN_FUZZ)
    set(HALVERN_FORTIFIED "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
else()
    set(HALVERN_FORTIFIED 0)
endif()
add_compile_options("$<${HALVERN_FORTIFIED}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
add_link_options(-Wl,-z,relro -Wl,-z,now)
