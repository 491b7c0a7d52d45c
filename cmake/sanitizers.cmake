# Read by ctest before the tests of a HALVERN_SANITIZE build run: every test
# and every program a test starts (Halvern, the carried tool) stops at its
# first report, with a stack trace. Options already in the environment come
# after these, so they win.
set(halvern_source "${CMAKE_CURRENT_LIST_DIR}/..")
set(ENV{ASAN_OPTIONS} "detect_leaks=1:halt_on_error=1:check_initialization_order=1:$ENV{ASAN_OPTIONS}")
set(ENV{UBSAN_OPTIONS} "halt_on_error=1:print_stacktrace=1:$ENV{UBSAN_OPTIONS}")
set(ENV{LSAN_OPTIONS} "suppressions=${halvern_source}/cmake/lsan.supp:print_suppressions=0:$ENV{LSAN_OPTIONS}")
