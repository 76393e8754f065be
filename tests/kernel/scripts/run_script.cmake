# Runs melotax-script with a key file and compares its output with the
# expected file. Variables: TOOL, KEYS, EXPECTED, ARGS (a ;-list).
execute_process(COMMAND ${TOOL} ${ARGS} INPUT_FILE ${KEYS} OUTPUT_VARIABLE actual RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "melotax-script exited with ${status}")
endif()
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "output differs\n--- expected\n${expected}--- actual\n${actual}")
endif()
