// The OPTION command (case-sensitive symbol names on or off) over the table
// of six modes, and the request that shows the function-key bar.
#pragma once

#include <array>
#include <cstdint>

namespace melotax {

extern std::uint16_t CaseSensitive;  // 1: symbol names compare with case
extern std::uint16_t CodeModel;      // 1 small, 2 large
extern std::uint16_t DataModel;      // 2 small, 4 large

inline constexpr int kOptionRows = 6;
// Values by row 1-6 (index 0 unused).
using OptionState = std::array<std::uint16_t, kOptionRows + 1>;

void GetOptionState(OptionState& state);
void ApplyOptionState(const OptionState& state);
// Stores value in state[row] unless the row refuses it.
void SetOptionValue(int row, int value, OptionState& state);
// -1 (a ',' or no keyword, the latter with ErrorFlag 1), or the index of
// the keyword at the parse cursor.
int ParseOptionValue(const char* k0, const char* k1, const char* k2);

void OptionCommand();

// GUI request 13 with the key-bar number (0 plain, 1 Ctrl, 2 Shift); none
// for Shift+Ctrl. Left for the next yield.
void ShowFunctionKeyBar();

}  // namespace melotax
