# One GoogleTest program per layer: tests/<folder>/ builds lignara_<folder>_tests.
#
#   lignara_test_program(<folder> LINKS <target>... SOURCES <file>...)
#
# The program links the targets named (its layer, which brings the layers below it) and
# nothing above, so a test that reaches into a higher layer does not compile. Its cases
# are CTest tests labelled `core` (every test without Qt) and <folder>. Every .cpp file of
# the folder must be in SOURCES: a file left out would never run, so configuring stops
# and names it.
include(GoogleTest)

# Stops configuring when a file of the current folder that matches `pattern` is missing
# from `sources`, naming the list it belongs in.
function(lignara_require_listed pattern sources list_name)
  file(GLOB on_disk CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(file IN LISTS on_disk)
    if(NOT file IN_LIST sources)
      message(FATAL_ERROR "${folder}/${file} is in no test program: add it to ${list_name} "
                          "in ${folder}/CMakeLists.txt")
    endif()
  endforeach()
endfunction()

function(lignara_test_program folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINKS;SOURCES")
  set(target lignara_${folder}_tests)
  lignara_require_listed("*.cpp" "${arg_SOURCES}"
                         "the SOURCES of lignara_test_program(${folder})")

  add_executable(${target} ${arg_SOURCES})
  target_include_directories(${target} PRIVATE ${LIGNARA_TESTS_BINARY_DIR}
                                               ${LIGNARA_TESTS_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${arg_LINKS} GTest::gtest GTest::gtest_main
                                          GTest::gmock)
  lignara_target_options(${target})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  # The labels of every test the folder holds, discovered ones included (a list cannot
  # pass through gtest_discover_tests' PROPERTIES).
  set_property(DIRECTORY APPEND PROPERTY LABELS core ${folder})
endfunction()
