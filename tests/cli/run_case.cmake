# Runs lignara-run on one case folder of tests/data/cli and compares every file of the
# case's expected/ folder byte for byte with what the run wrote.
#   -DPROGRAM=... -DCASE_DIR=... -DWORK_DIR=... -DARGS="--par;site.par;..."
file(REMOVE_RECURSE "${WORK_DIR}")
file(COPY "${CASE_DIR}/" DESTINATION "${WORK_DIR}" PATTERN "expected" EXCLUDE)
execute_process(COMMAND "${PROGRAM}" ${ARGS}
                WORKING_DIRECTORY "${WORK_DIR}"
                RESULT_VARIABLE status
                OUTPUT_FILE "${WORK_DIR}/stdout.txt"
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lignara-run failed (${status}): ${errors}")
endif()
file(GLOB_RECURSE expected RELATIVE "${CASE_DIR}/expected" "${CASE_DIR}/expected/*")
if(NOT expected)
  message(FATAL_ERROR "no expected files in ${CASE_DIR}/expected")
endif()
foreach(f ${expected})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                          "${CASE_DIR}/expected/${f}" "${WORK_DIR}/${f}"
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${f} differs from the expected file")
  endif()
endforeach()
