# dravix_add_test(NAME SOURCES src... [LIBS lib...] [QT] [PLATFORM name] [PREFIX text])
#
# One test program per area. Plain tests link GoogleTest's own main; QT tests
# link tests/support's main, which creates a QApplication on the offscreen
# platform (PLATFORM: another QT_QPA_PLATFORM for CTest to run it with, such
# as the offscreen platform with a configuration file). Tests are discovered
# when CTest runs, never at build time, so the build needs no display.
# PREFIX goes before each test's name, for one source built into several
# programs.
include(GoogleTest)

function(dravix_add_test name)
    cmake_parse_arguments(ARG "QT" "PLATFORM;PREFIX" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_PLATFORM)
        set(ARG_PLATFORM offscreen)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    if(ARG_QT)
        target_link_libraries(${name} PRIVATE dravix_test_support)
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    target_compile_definitions(${name} PRIVATE
        DRAVIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        DRAVIX_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
        DRAVIX_BIN_DIR="${DRAVIX_BIN_DIR}")
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        TEST_PREFIX "${ARG_PREFIX}"
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${ARG_PLATFORM}" TIMEOUT 300)
endfunction()
