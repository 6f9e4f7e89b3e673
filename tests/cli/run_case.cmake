# Runs lignara-run on one golden case folder and compares what it wrote with the folder's
# expected/ files, byte for byte.
#
#   cmake -DPROGRAM=<lignara-run> -DCASE_DIR=<cases/name> -DWORK_DIR=<scratch>
#         -DSHARED_DIR=<tests/cli> -P run_case.cmake
#
# A case folder holds
#   args       the command line, one argument per line, taken verbatim (blanks included);
#              empty lines and lines starting with # are skipped. Relative paths are
#              resolved in the work folder, because the run starts there.
#   inputs     (optional) the shared input folders the run starts from, one name a line:
#              folders of SHARED_DIR (site: a small site of three climate years) whose
#              files are copied into the work folder first. A case that reads nothing,
#              such as a usage error, names none.
#   expected/  stdout.txt, stderr.txt: the program's output streams (each compared only if
#              present); exit_code: the exit status (0 if absent); every other file must
#              exist at the same relative path in the work folder after the run.
#   the rest   inputs of this case alone, copied into a fresh work folder (WORK_DIR/run)
#              before each run, after the shared ones: a file of the same name replaces
#              the shared one.
#
# All differences are reported before the test fails: for each file the first differing
# line with CR and tab made visible (line ends matter in our files) and, where a `diff`
# program exists, the start of a unified diff.
cmake_minimum_required(VERSION 3.20)

foreach(var PROGRAM CASE_DIR WORK_DIR SHARED_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_case.cmake needs -D${var}=...")
  endif()
endforeach()

set(expected_dir "${CASE_DIR}/expected")
set(run_dir "${WORK_DIR}/run")

# --- the command line ----------------------------------------------------------------------
# The lines of a case's text file (args, inputs), each verbatim but for its CR, without
# empty lines and lines starting with #.
function(case_lines file out)
  file(READ "${file}" text)
  # CMake lists split at ';' and keep whatever stands inside [ ] together, so these three
  # characters are set aside before the text becomes a list of lines: harmless in a
  # comment, refused in a line, which would not reach the program as written.
  string(ASCII 1 set_aside)
  string(REGEX REPLACE "[][;]" "${set_aside}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(kept)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "\r$" "" line "${line}")
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(line MATCHES "${set_aside}")
      message(FATAL_ERROR "${file}: a line may not contain ';', '[' or ']' "
                          "(they cannot pass through a CMake list)")
    endif()
    list(APPEND kept "${line}")
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

if(NOT EXISTS "${CASE_DIR}/args")
  message(FATAL_ERROR "${CASE_DIR} has no args file (one argument per line)")
endif()
case_lines("${CASE_DIR}/args" args)

set(expected_status 0)
if(EXISTS "${expected_dir}/exit_code")
  file(READ "${expected_dir}/exit_code" expected_status)
  string(STRIP "${expected_status}" expected_status)
  if(NOT expected_status MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${expected_dir}/exit_code holds \"${expected_status}\", not a number")
  endif()
  math(EXPR expected_status "${expected_status}")
endif()

file(GLOB_RECURSE expected_files RELATIVE "${expected_dir}" "${expected_dir}/*")
list(REMOVE_ITEM expected_files exit_code)
if(NOT expected_files)
  message(FATAL_ERROR "${expected_dir} holds no file to compare")
endif()

# --- the run -------------------------------------------------------------------------------
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${run_dir}")
if(EXISTS "${CASE_DIR}/inputs")
  case_lines("${CASE_DIR}/inputs" shared_inputs)
  foreach(shared IN LISTS shared_inputs)
    if(NOT IS_DIRECTORY "${SHARED_DIR}/${shared}")
      message(FATAL_ERROR "${CASE_DIR}/inputs names \"${shared}\", which is no folder of "
                          "${SHARED_DIR}")
    endif()
    file(GLOB shared_files LIST_DIRECTORIES true "${SHARED_DIR}/${shared}/*")
    file(COPY ${shared_files} DESTINATION "${run_dir}")
  endforeach()
endif()
file(GLOB inputs LIST_DIRECTORIES true RELATIVE "${CASE_DIR}" "${CASE_DIR}/*")
list(REMOVE_ITEM inputs args inputs expected)
foreach(input IN LISTS inputs)
  # file(COPY) leaves out a file whose copy already stands with the same time stamp, as
  # every file of a fresh checkout has: the shared file a case replaces goes first.
  file(GLOB_RECURSE own RELATIVE "${CASE_DIR}" "${CASE_DIR}/${input}" "${CASE_DIR}/${input}/*")
  foreach(f IN LISTS own)
    file(REMOVE "${run_dir}/${f}")
  endforeach()
  file(COPY "${CASE_DIR}/${input}" DESTINATION "${run_dir}")
endforeach()
# What the run writes is told apart from the copied inputs when a file is missing.
file(GLOB_RECURSE copied RELATIVE "${run_dir}" "${run_dir}/*")

execute_process(COMMAND "${PROGRAM}" ${args}
                WORKING_DIRECTORY "${run_dir}"
                RESULT_VARIABLE status
                OUTPUT_FILE "${WORK_DIR}/stdout.txt"
                ERROR_FILE "${WORK_DIR}/stderr.txt")

# A crash gives a text such as "Segmentation fault", so compare as text.
if(NOT "${status}" STREQUAL "${expected_status}")
  file(READ "${WORK_DIR}/stderr.txt" errors)
  file(READ "${WORK_DIR}/stdout.txt" output)
  list(JOIN args "\n  " shown_args)
  message("arguments:\n  ${shown_args}\nstdout:\n${output}\nstderr:\n${errors}")
  message(FATAL_ERROR "lignara-run exited with ${status}, expected ${expected_status}")
endif()

# --- the comparison ------------------------------------------------------------------------
# The files are read as hex: a text read drops CR, and CR is what tells our line ends apart.

# The bytes of HEX as readable text: CR, tab and other control bytes spelled out, the
# rest (UTF-8 included) as it is.
function(readable hex out)
  string(REGEX MATCHALL ".." bytes "${hex}")
  set(text "")
  foreach(byte IN LISTS bytes)
    math(EXPR code "0x${byte}")
    if(byte STREQUAL "0d")
      string(APPEND text "\\r")
    elseif(byte STREQUAL "09")
      string(APPEND text "\\t")
    elseif(code LESS 32 OR code EQUAL 127)
      string(APPEND text "\\x${byte}")
    else()
      string(ASCII ${code} char)
      string(APPEND text "${char}")
    endif()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The line of HEX (a file's bytes) that starts at byte START, without its LF, at most 200
# bytes of it.
function(line_from hex start out)
  math(EXPR at "2 * ${start}")
  string(SUBSTRING "${hex}" ${at} 402 rest)
  if(rest STREQUAL "")
    set(${out} "<end of file>" PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "(..)" " \\1" spaced "${rest}")
  string(FIND "${spaced}" " 0a" lf)
  set(cut "")
  if(lf EQUAL -1)
    string(LENGTH "${rest}" length)
    if(length GREATER 400)
      string(SUBSTRING "${rest}" 0 400 rest)
      set(cut "...")
    endif()
  else()
    math(EXPR length "2 * ${lf} / 3")
    string(SUBSTRING "${rest}" 0 ${length} rest)
  endif()
  readable("${rest}" text)
  set(${out} "${text}${cut}" PARENT_SCOPE)
endfunction()

function(describe_difference expected actual out)
  file(READ "${expected}" a HEX)
  file(READ "${actual}" b HEX)
  string(LENGTH "${a}" la)
  string(LENGTH "${b}" lb)
  math(EXPR la "${la} / 2")
  math(EXPR lb "${lb} / 2")
  # Longest common prefix, in bytes, by bisection: cheap even for the daily tables.
  set(lo 0)
  set(hi ${la})
  if(lb LESS hi)
    set(hi ${lb})
  endif()
  while(lo LESS hi)
    math(EXPR mid "(${lo} + ${hi} + 1) / 2")
    math(EXPR digits "2 * ${mid}")
    string(SUBSTRING "${a}" 0 ${digits} pa)
    string(SUBSTRING "${b}" 0 ${digits} pb)
    if(pa STREQUAL pb)
      set(lo ${mid})
    else()
      math(EXPR hi "${mid} - 1")
    endif()
  endwhile()
  # One blank before every byte, so that a search for " 0a" finds LF bytes only.
  math(EXPR digits "2 * ${lo}")
  string(SUBSTRING "${a}" 0 ${digits} common)
  string(REGEX REPLACE "(..)" " \\1" common "${common}")
  string(REGEX MATCHALL " 0a" newlines "${common}")
  list(LENGTH newlines line)
  math(EXPR line "${line} + 1")
  string(FIND "${common}" " 0a" last_lf REVERSE)
  if(last_lf EQUAL -1)
    set(line_start 0)
  else()
    math(EXPR line_start "${last_lf} / 3 + 1")
  endif()
  line_from("${a}" ${line_start} line_a)
  line_from("${b}" ${line_start} line_b)
  math(EXPR byte "${lo} + 1")
  string(CONCAT report "  sizes: expected ${la} bytes, written ${lb} bytes\n"
                "  first difference at byte ${byte}, line ${line}:\n"
                "    expected: ${line_a}\n"
                "    written:  ${line_b}\n")

  find_program(DIFF_PROGRAM diff)
  if(DIFF_PROGRAM)
    execute_process(COMMAND "${DIFF_PROGRAM}" -u "${expected}" "${actual}"
                    OUTPUT_VARIABLE unified RESULT_VARIABLE diff_status)
    if(diff_status EQUAL 1)
      string(LENGTH "${unified}" length)
      if(length GREATER 3000)
        string(SUBSTRING "${unified}" 0 3000 unified)
        string(FIND "${unified}" "\n" cut REVERSE)
        string(SUBSTRING "${unified}" 0 ${cut} unified)
        string(APPEND unified "\n  ... (diff cut short)")
      endif()
      string(APPEND report "${unified}\n")
    endif()
  endif()
  set(${out} "${report}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE written RELATIVE "${run_dir}" "${run_dir}/*")
if(copied)
  list(REMOVE_ITEM written ${copied})
endif()
list(JOIN written "\n    " written_list)

set(failed)
foreach(f IN LISTS expected_files)
  if(f STREQUAL "stdout.txt" OR f STREQUAL "stderr.txt")
    set(actual "${WORK_DIR}/${f}")
    set(what "the program's ${f}")
  else()
    set(actual "${run_dir}/${f}")
    set(what "${f}")
  endif()
  if(NOT EXISTS "${actual}")
    message("${what}: the run did not write it; it wrote:\n    ${written_list}")
    list(APPEND failed "${f}")
    continue()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${expected_dir}/${f}" "${actual}"
                  RESULT_VARIABLE differs)
  if(differs)
    describe_difference("${expected_dir}/${f}" "${actual}" report)
    message("${what} differs from expected/${f}\n  (written to ${actual})\n${report}")
    list(APPEND failed "${f}")
  endif()
endforeach()

if(failed)
  list(LENGTH failed count)
  list(LENGTH expected_files total)
  list(JOIN failed ", " failed_list)
  message(FATAL_ERROR "${count} of ${total} expected files differ: ${failed_list}")
endif()
