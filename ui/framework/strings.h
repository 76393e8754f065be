#pragma once
#include <windows.h>

#include <string>

namespace melotax::win {

// The string-table entry as CP932; empty when there is none.
std::string LoadResourceString(UINT id);

}  // namespace melotax::win
