// The settings file VKDVR4300X.DAT in the current directory: the command
// history, the ten function-key strings and the 32 #define texts, which
// outlive program loads and the end of the program.
#pragma once

#include <cstdint>

namespace melotax {

inline constexpr char kSettingsFileName[] = "VKDVR4300X.DAT";
inline constexpr char kMemoFileName[] = "Memo.QV";
inline constexpr int kDefineSlots = 32;

// 1 when the memo file could be neither opened nor created.
extern std::uint16_t MemoUnavailable;
// What the memo window asks: 1 when it must work without a file.
int IsMemoReadOnly();

// Reads the file into the history, the key strings and the #define texts;
// a missing file changes nothing; a damaged one, silently, leaves no history
// and no key strings, and the #define texts read before the damage.
void LoadDatFile();
// Writes the file (through a temporary name, so a failed save keeps the
// previous file).
void SaveDatFile();

}  // namespace melotax
