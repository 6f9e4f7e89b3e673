# Runs collect.py on the two lignara-fit results in this folder and compares its table
# with expected.csv byte for byte.
#
#   cmake -DPYTHON=python3 -DOUT=<scratch.csv> -P check_collect.cmake
cmake_minimum_required(VERSION 3.20)
set(here ${CMAKE_CURRENT_LIST_DIR})
execute_process(
  COMMAND ${PYTHON} ${here}/../collect.py --output ${OUT} ${here}/demo_north.json
          ${here}/demo_south.json
  RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "collect.py failed (${status}): ${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${here}/expected.csv
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  file(READ ${OUT} got)
  message(FATAL_ERROR "collect.py wrote a table other than expected.csv:\n${got}")
endif()
