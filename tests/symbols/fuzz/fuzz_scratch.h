// For fuzz targets whose reader takes its input from a file: a fresh scratch
// folder that becomes the current directory for the whole run, and the
// input written there under the reader's file name.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace melotax::fuzz {

inline void EnterScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "melotax-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  std::filesystem::current_path(pattern);
}

inline void WriteScratchFile(const char* name, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) std::abort();
  if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

}  // namespace melotax::fuzz
