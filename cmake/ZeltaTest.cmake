# zelta_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>] [TIMEOUT <seconds>])
#
# Registers one GoogleTest executable as one CTest test.  Every test runs on the
# offscreen Qt platform with its own temporary folder, so GUI tests never need a
# display and tests never see each other's files.  Labels in use: db (runs on
# SQLite and, when ZELTA_TEST_PG is set, on PostgreSQL), gui, device, network.
function(zelta_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE zelta_settings zelta_testsupport ${T_LIBS} GTest::gtest GTest::gmock)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        LABELS "${T_LABELS}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZELTA_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
