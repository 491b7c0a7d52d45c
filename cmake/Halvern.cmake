# halvern_add_test(NAME SOURCES ... LIBS ... [ENV ...]): one QtTest executable,
# run by ctest under the offscreen platform with fixed regional settings.
function(halvern_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
    add_test(NAME ${name} COMMAND ${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=en_US.UTF-8;LC_ALL=en_US.UTF-8;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;${T_ENV}")
endfunction()

# halvern_add_corpus_test(NAME SOURCES ... LIBS ... CORPUS DIR): a test of
# every build that replays a kept fuzzing corpus through the entry functions
# of its folder's fuzz/FuzzEntries.cpp (tests/support/CorpusReplay.h).
function(halvern_add_corpus_test name)
    cmake_parse_arguments(T "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    halvern_add_test(${name} SOURCES ${T_SOURCES} fuzz/FuzzEntries.cpp fuzz/FuzzEntries.h
                     LIBS ${T_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz
                               ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE HALVERN_CORPUS="${T_CORPUS}")
endfunction()
