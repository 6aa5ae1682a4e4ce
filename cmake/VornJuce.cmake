# JUCE 8 comes from Debian's source package (see scripts/fetch-juce.sh) unless VORN_JUCE_DIR
# points at another JUCE 8 tree.
set(VORN_JUCE_DIR "" CACHE PATH "A JUCE 8 source tree to use instead of Debian's source package")

if(NOT VORN_JUCE_DIR)
    execute_process(
        COMMAND bash "${PROJECT_SOURCE_DIR}/scripts/fetch-juce.sh"
        OUTPUT_VARIABLE fetched_juce_dir
        OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE fetch_result)
    if(NOT fetch_result EQUAL 0)
        message(FATAL_ERROR "Could not fetch JUCE; set VORN_JUCE_DIR to a JUCE 8 source tree")
    endif()
    set(VORN_JUCE_DIR "${fetched_juce_dir}" CACHE PATH "" FORCE)
endif()

message(STATUS "Using JUCE from ${VORN_JUCE_DIR}")
add_subdirectory("${VORN_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)

# Gives a test or tool target the plug-in's shared code with the JUCE headers and settings it was built with.
function(vorn_use_plugin_code target)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Vorn,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Vorn,COMPILE_DEFINITIONS>)
    target_link_libraries(${target} PRIVATE Vorn)
endfunction()
