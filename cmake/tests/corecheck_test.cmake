# Configures the tree in corecheck/ once for each case and checks that the
# Qt Widgets check lets the clean ones pass and stops the others with the
# path it found.
# Run as: cmake -DCHECK_FILE=... -DWORK_DIR=... -DGENERATOR=... -P corecheck_test.cmake
cmake_minimum_required(VERSION 3.25)
set(cases
  "clean|0|"
  "cycle|0|"
  "direct|1|core -> leaf -> Qt6::Widgets"
  "private|1|core -> mid -> Qt6::Widgets"
  "shared|1|core -> mid -> lib -> ui -> Qt6::Widgets"
  "alias|1|core -> mid -> ui -> Qt::Widgets -> Qt6::Widgets"
  "genex|1|core -> mid -> ui -> Qt6::Widgets"
  "file|1|core -> mid -> /usr/lib/x86_64-linux-gnu/libQt6Widgets.so.6"
  "missing|1|there is no target nosuchtarget")
set(failures "")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" c "${c}")
  list(GET c 0 name)
  list(GET c 1 fails)
  list(GET c 2 expected)
  file(REMOVE_RECURSE ${WORK_DIR}/${name})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/corecheck -B ${WORK_DIR}/${name} -G ${GENERATOR}
            -DCASE=${name} -DCORE_CHECK_FILE=${CHECK_FILE}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # CMake wraps long messages; join the lines before looking for the path.
  string(REGEX REPLACE "\n *" " " err "${err}")
  if(fails AND rc EQUAL 0)
    string(APPEND failures "\n${name}: the configuration passed, expected it to fail")
  elseif(NOT fails AND NOT rc EQUAL 0)
    string(APPEND failures "\n${name}: the configuration failed:\n${err}")
  elseif(fails)
    string(FIND "${err}" "${expected}" at)
    if(at EQUAL -1)
      string(APPEND failures "\n${name}: the message does not name \"${expected}\":\n${err}")
    endif()
  endif()
  message(STATUS "case ${name}: exit ${rc}")
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
