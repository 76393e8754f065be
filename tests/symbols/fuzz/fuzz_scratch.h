// For fuzz targets whose reader takes its input from a file: the input
// written under the reader's file name into the current directory, which
// kernel_fuzz_start.cpp makes a fresh scratch folder for the whole run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace melotax::fuzz {

inline void WriteScratchFile(const char* name, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) std::abort();
  if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

}  // namespace melotax::fuzz
