# melotax_mips_program(NAME <name> SOURCES <file>... [OPTIONS <flag>...])
#
# Builds a freestanding VR4300 program twice, big- and little-endian, as
# <name>-eb.elf and <name>-el.elf in the current binary directory, linked with
# the program kit (start file, system-call entry, console and file helpers,
# linker script placing code at 0x80010000 in kseg0).
#
# The custom target <name> builds both; its properties ELF_EB and ELF_EL hold
# the two paths (e.g. $<TARGET_PROPERTY:demo,ELF_EB> in a test's arguments),
# and the variables <name>_ELF_EB / <name>_ELF_EL are set in the caller's scope.
# OPTIONS adds compiler flags (e.g. -O2); the default is unoptimised code,
# which is what a source-level debugger shows best.

find_program(MELOTAX_MIPS_GCC mips-linux-gnu-gcc)

set(MELOTAX_MIPS_KIT_DIR ${CMAKE_CURRENT_LIST_DIR}/../target/kit)
get_filename_component(MELOTAX_MIPS_KIT_DIR ${MELOTAX_MIPS_KIT_DIR} ABSOLUTE)

set(MELOTAX_MIPS_FLAGS
  -march=vr4300 -mabi=32 -mno-abicalls -fno-pic -G0 -gdwarf-2 -gstrict-dwarf
  -ffreestanding -fno-builtin -nostdlib -nostartfiles -static
  -Wall -Wextra)

set(MELOTAX_MIPS_KIT_SOURCES
  ${MELOTAX_MIPS_KIT_DIR}/start.S
  ${MELOTAX_MIPS_KIT_DIR}/syscall.S
  ${MELOTAX_MIPS_KIT_DIR}/orvan.c)
set(MELOTAX_MIPS_KIT_SCRIPT ${MELOTAX_MIPS_KIT_DIR}/kseg0.ld)

function(melotax_mips_program)
  cmake_parse_arguments(P "" "NAME" "SOURCES;OPTIONS" ${ARGN})
  if(NOT P_NAME OR NOT P_SOURCES)
    message(FATAL_ERROR "melotax_mips_program needs NAME and SOURCES")
  endif()
  if(NOT MELOTAX_MIPS_GCC)
    message(FATAL_ERROR "mips-linux-gnu-gcc not found: install gcc-mips-linux-gnu")
  endif()

  # The headers beside the sources count as inputs too: a changed header
  # rebuilds the program.
  set(sources)
  set(headers ${MELOTAX_MIPS_KIT_DIR}/orvan.h)
  foreach(src IN LISTS P_SOURCES)
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(dir ${abs} DIRECTORY)
    file(GLOB beside CONFIGURE_DEPENDS ${dir}/*.h)
    list(APPEND sources ${abs})
    list(APPEND headers ${beside})
  endforeach()
  list(REMOVE_DUPLICATES headers)

  set(outputs)
  foreach(order eb el)
    string(TOUPPER ${order} ORDER)
    set(elf ${CMAKE_CURRENT_BINARY_DIR}/${P_NAME}-${order}.elf)
    add_custom_command(
      OUTPUT ${elf}
      COMMAND ${MELOTAX_MIPS_GCC} -${ORDER} ${MELOTAX_MIPS_FLAGS} ${P_OPTIONS}
              -I${MELOTAX_MIPS_KIT_DIR}
              -T ${MELOTAX_MIPS_KIT_SCRIPT} -Wl,--build-id=none
              -o ${elf} ${MELOTAX_MIPS_KIT_SOURCES} ${sources}
      DEPENDS ${sources} ${headers} ${MELOTAX_MIPS_KIT_SOURCES} ${MELOTAX_MIPS_KIT_SCRIPT}
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      COMMENT "Building MIPS program ${P_NAME}-${order}.elf"
      VERBATIM)
    list(APPEND outputs ${elf})
    set(${P_NAME}_ELF_${ORDER} ${elf} PARENT_SCOPE)
  endforeach()

  add_custom_target(${P_NAME} ALL DEPENDS ${outputs})
  list(GET outputs 0 eb)
  list(GET outputs 1 el)
  set_target_properties(${P_NAME} PROPERTIES ELF_EB ${eb} ELF_EL ${el})
endfunction()
