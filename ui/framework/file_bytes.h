#pragma once
// Whole files in and out: read bounded, written through a temporary file
// that replaces the old one only once it is complete.
#include <cstddef>
#include <string>

namespace melotax::win {

// False when the file cannot be read or is larger than the limit.
bool ReadWholeFile(const std::string& cp932Path, std::string& bytes, std::size_t limit);
// False when the file cannot be written; the previous file then stays.
bool ReplaceFile(const std::string& cp932Path, const std::string& bytes);

}  // namespace melotax::win
