# Runs collect.py as the collecting job does, on the results in this folder and the list
# sites.csv, and compares its table with expected.csv byte for byte. The list holds three
# fitted sites (one with no climate baseline, one an ensemble of 3), a fit that failed, an empty result, a
# result cut off mid-way and a site with no result at all; a result of an earlier
# lignara-fit, without the newer statistics, is in the folder but not on the list. Each
# gets its row: the figures, or the reason in the error column.
#
#   cmake -DPYTHON=python3 -DOUT=<scratch.csv> -P check_collect.cmake
cmake_minimum_required(VERSION 3.20)
set(here ${CMAKE_CURRENT_LIST_DIR})
execute_process(
  COMMAND ${PYTHON} ${here}/../collect.py --sites sites.csv --output ${OUT} .
  WORKING_DIRECTORY ${here}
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
# Each site without a result is named on the error stream, so a log shows it too.
foreach(site failed empty truncated lost)
  if(NOT errors MATCHES "(^|\n)${site}: ")
    message(FATAL_ERROR "collect.py did not name ${site} on the error stream:\n${errors}")
  endif()
endforeach()
