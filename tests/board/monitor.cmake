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

# The programs of the MIPS kit run through the monitor, with a program of our
# own that calls every helper of the kit.
if(TARGET demo AND TARGET spin)
  include(${PROJECT_SOURCE_DIR}/cmake/MipsProgram.cmake)
  melotax_mips_program(NAME kit_calls SOURCES ${CMAKE_CURRENT_LIST_DIR}/kit_calls.c)
  melotax_add_gtest(NAME board_kit_tests LABEL board
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/kit_demo_test.cpp
    LIBS vr4300_monitor)
  add_dependencies(board_kit_tests demo spin kit_calls)
  target_compile_definitions(board_kit_tests PRIVATE
    DEMO_ELF_EB="$<TARGET_PROPERTY:demo,ELF_EB>"
    DEMO_ELF_EL="$<TARGET_PROPERTY:demo,ELF_EL>"
    SPIN_ELF_EB="$<TARGET_PROPERTY:spin,ELF_EB>"
    SPIN_ELF_EL="$<TARGET_PROPERTY:spin,ELF_EL>"
    KIT_CALLS_ELF_EB="${kit_calls_ELF_EB}"
    KIT_CALLS_ELF_EL="${kit_calls_ELF_EL}")
endif()
