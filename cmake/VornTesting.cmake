find_package(GTest REQUIRED)
include(GoogleTest)

# Tests that open real windows take this lock: on one X display, another test's window can take
# the keyboard focus and close their menus.
set(VORN_DISPLAY_LOCK PROPERTIES RESOURCE_LOCK x_display)

# vorn_add_gtest(name [USES_DISPLAY] SOURCES files... LIBS targets...): one GoogleTest executable,
# registered with CTest.
function(vorn_add_gtest name)
    cmake_parse_arguments(ARG "USES_DISPLAY" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    vorn_set_warnings(${name})
    if(ARG_USES_DISPLAY)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${VORN_DISPLAY_LOCK})
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
    endif()
endfunction()

# vorn_add_benchmark(name SOURCES files... LIBS targets...): a Google Benchmark executable.
function(vorn_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
