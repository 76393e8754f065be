/*
 * Builds paths from a source folder fixed at compile time, and looks MIPS programs up by name in
 * the build's table, which holds one file per byte order.
 */
#include "tests/support/program_paths.h"

#include <span>

#include <gtest/gtest.h>

#include "tests/support/mips_program_table.h"

namespace melotax::test {

std::string ProjectPath(const std::string& relative) { return std::string(MELOTAX_SOURCE_DIR) + "/" + relative; }

std::string BoardConfigPath() { return ProjectPath("VKDVR4300X.CFG"); }

std::string ShippedProjectFilePath() { return ProjectPath("VKDVR4300X.WPJ"); }

std::string MipsProgram(const std::string& name, bool littleEndian) {
  for (const MipsProgramFiles& program : MipsProgramTable())
    if (name == program.name) return littleEndian ? program.littleEndian : program.bigEndian;
  // This marks the test as failed but does not stop it, so the caller goes on with an empty path.
  ADD_FAILURE() << "no MIPS program named " << name << " in the test build";
  return {};
}

}  // namespace melotax::test
