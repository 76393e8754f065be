#pragma once
// Text is kept as CP932 bytes inside the program; these convert at the Win32 boundary.
#include <string>
#include <string_view>

namespace melotax::win {

std::wstring Widen(std::string_view cp932);
std::string Narrow(std::wstring_view wide);

}  // namespace melotax::win
