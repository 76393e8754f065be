# Tests of the board's ROM monitor: the core in-process, the RAM option, the
# Telnet framing, and vr4300-board over TCP.
melotax_add_gtest(NAME board_monitor_tests LABEL board
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/monitor_core_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ram_option_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/telnet_test.cpp
  LIBS vr4300_monitor melotax_test_support)

melotax_add_gtest(NAME board_monitor_tcp_tests LABEL board
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/monitor_tcp_test.cpp
  LIBS vr4300_monitor melotax_test_support)

# The programs of the MIPS kit run through the monitor, with a program of our
# own that calls every helper of the kit.
include(${PROJECT_SOURCE_DIR}/cmake/MipsProgram.cmake)
melotax_mips_program(NAME kit_calls SOURCES ${CMAKE_CURRENT_LIST_DIR}/kit_calls.c)
melotax_add_gtest(NAME board_kit_tests LABEL board
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/kit_demo_test.cpp
  LIBS vr4300_monitor melotax_test_support)
