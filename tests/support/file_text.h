// A file's bytes as a string ("" when it cannot be read): logs, files a
// program wrote, configuration files.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace melotax::test {

inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace melotax::test
