// Files a test writes for the GNU tools to read: one folder per test program run.
#pragma once

#include <string>

#include "tests/symbols/formats/program_model.h"

namespace melotax::testing::formats {

// Writes the bytes to a file of that name in the run's scratch folder; returns its path.
std::string WriteScratchFile(const std::string& name, const Bytes& bytes);
// The file's bytes; empty when it cannot be read.
Bytes ReadFileBytes(const std::string& path);

}  // namespace melotax::testing::formats
