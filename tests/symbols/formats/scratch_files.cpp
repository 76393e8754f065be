/*
 * Writes byte vectors to files in one folder per process and reads files back whole.
 */
#include "tests/symbols/formats/scratch_files.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace melotax::testing::formats {

namespace {
const std::string& ScratchFolder() {
  // The static initialiser runs once, so later calls share the folder.
  static const std::string folder = [] {
    std::string pattern = ::testing::TempDir() + "melotax_formats_XXXXXX";
    // mkdtemp fills in the X's in place; if it fails, files go straight into the temp directory.
    return ::mkdtemp(pattern.data()) ? pattern + "/" : ::testing::TempDir();
  }();
  return folder;
}
}  // namespace

std::string WriteScratchFile(const std::string& name, const Bytes& bytes) {
  std::string path = ScratchFolder() + name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace melotax::testing::formats
