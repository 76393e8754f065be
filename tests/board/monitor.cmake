# Tests of the board's ROM monitor: the core in-process, the configuration
# reader, the Telnet framing, and vr4300-board over TCP.
melotax_add_gtest(NAME board_monitor_tests LABEL board
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/monitor_core_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/board_config_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/telnet_test.cpp
  LIBS vr4300_monitor)
target_compile_definitions(board_monitor_tests PRIVATE MELOTAX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

melotax_add_gtest(NAME board_monitor_tcp_tests LABEL board
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/monitor_tcp_test.cpp
  LIBS vr4300_monitor)
target_compile_definitions(board_monitor_tcp_tests PRIVATE VR4300_BOARD_PATH="$<TARGET_FILE:vr4300-board>")
add_dependencies(board_monitor_tcp_tests vr4300-board)
