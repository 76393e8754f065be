// The key record file (-LOG: three bytes per key read from the keyboard:
// modifiers, key code, character) and the key replay file (-KEY: text
// lines typed as if by the user, with pacing and raw key lines).
#pragma once

#include <cstdint>

#include "kernel/task/handoff.h"

namespace melotax {

// Opens the file the start-up options named (-LOG or -KEY, the last one given).
void OpenKeyFiles();
// Closes the record file (at the end of the task).
void CloseKeyRecordFile();
// Closes both files and forgets the replay's place and pacing: a new start
// of the task begins with no key file of an earlier one.
void CloseKeyFiles();
// Appends the key to the record file when one is open; a failed write loses it.
void RecordKey(const KeyStateRecord& key);

bool KeyReplayActive();
// One replay step: true with the next replayed key in key; false when the
// replay holds input back (the caller yields) or has just ended.
bool ReplayNextKey(KeyStateRecord& key);
// A pacing tick while a command runs: true when the pacing counter reached
// 15 (it is then cleared and a CR is due).
bool ReplayPollTick();
// How often the pacing counter has changed since the program started.
std::uint32_t ReplayPacingChanges();

// Longest replay line kept; the rest of a longer line is dropped.
inline constexpr int kReplayLineMax = 129;

}  // namespace melotax
