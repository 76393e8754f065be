#pragma once
// A prepared back-trace line as the back-trace window shows it: the source
// position and the address by the window's options, then the function.
// Portable, so that it is tested natively.
#include <cstdint>
#include <string>

namespace melotax::ui {

std::string ShownBacktraceLine(const std::string& prepared, std::uint16_t options);

}  // namespace melotax::ui
