# Shared build helpers of the project.

# Every project include is written from the top of the tree ("kernel/task/command_task.h").
get_filename_component(MELOTAX_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
include_directories(${MELOTAX_SOURCE_ROOT})

add_library(melotax_warnings INTERFACE)
target_compile_options(melotax_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)

if(MELOTAX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(WIN32)
  # One self-contained executable: no MinGW runtime DLLs to ship beside it.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

# melotax_add_gtest(NAME <name> LABEL <subsystem> SOURCES ... LIBS ...)
# Builds a GoogleTest executable and registers each of its tests with CTest
# under the subsystem's label.
function(melotax_add_gtest)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main melotax_warnings)
  gtest_discover_tests(${T_NAME}
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
endfunction()

# melotax_add_bench(NAME <name> SOURCES ... LIBS ... [ARGS ...])
# Builds a benchmark program; `cmake --build <dir> --target bench` runs them all
# and prints their figures. Benchmarks are never part of the tests.
if(NOT TARGET bench)
  add_custom_target(bench COMMENT "Running benchmarks")
endif()
function(melotax_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS;ARGS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} melotax_warnings)
  add_custom_target(run_${B_NAME} COMMAND $<TARGET_FILE:${B_NAME}> ${B_ARGS}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR} USES_TERMINAL)
  add_dependencies(bench run_${B_NAME})
endfunction()
