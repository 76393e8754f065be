# Runs melotax-script with a key file and compares its output with the
# expected file. Variables: TOOL, KEYS, EXPECTED, ARGS (a ;-list); WORKDIR
# (optional): a fresh directory the tool runs in, so files it leaves there
# (the settings file) belong to this test alone; BEFORE (optional): a key
# file run first in the same directory, its output ignored (a restart).
if(WORKDIR)
  file(REMOVE_RECURSE ${WORKDIR})
  file(MAKE_DIRECTORY ${WORKDIR})
else()
  set(WORKDIR .)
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
