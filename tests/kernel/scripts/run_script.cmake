# Runs melotax-script with a key file and compares its output with the
# expected file. Variables: TOOL, KEYS, EXPECTED, ARGS (a ;-list); WORKDIR
# (optional): a fresh directory the tool runs in, so files it leaves there
# (the settings file) belong to this test alone; BEFORE (optional): a key
# file run first in the same directory, its output ignored (a restart);
# FIXTURES (optional): a folder whose files are copied into WORKDIR first;
# PRODUCED (optional): a folder of files that WORKDIR must hold afterwards,
# byte for byte.
if(WORKDIR)
  file(REMOVE_RECURSE ${WORKDIR})
  file(MAKE_DIRECTORY ${WORKDIR})
else()
  set(WORKDIR .)
endif()
if(FIXTURES)
  file(GLOB fixtures ${FIXTURES}/*)
  file(COPY ${fixtures} DESTINATION ${WORKDIR})
endif()
if(BEFORE)
  execute_process(COMMAND ${TOOL} ${ARGS} INPUT_FILE ${BEFORE} OUTPUT_QUIET RESULT_VARIABLE status
    WORKING_DIRECTORY ${WORKDIR})
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "melotax-script (first run) exited with ${status}")
  endif()
endif()
execute_process(COMMAND ${TOOL} ${ARGS} INPUT_FILE ${KEYS} OUTPUT_VARIABLE actual RESULT_VARIABLE status
  WORKING_DIRECTORY ${WORKDIR})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "melotax-script exited with ${status}")
endif()
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "output differs\n--- expected\n${expected}--- actual\n${actual}")
endif()
if(PRODUCED)
  file(GLOB produced RELATIVE ${PRODUCED} ${PRODUCED}/*)
  foreach(name ${produced})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${PRODUCED}/${name} ${WORKDIR}/${name}
      RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
      file(READ ${WORKDIR}/${name} left HEX)
      message(FATAL_ERROR "${name} differs from ${PRODUCED}/${name}; it holds (hex)\n${left}")
    endif()
  endforeach()
endif()
