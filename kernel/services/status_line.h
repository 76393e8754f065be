// What the status line shows from one tick of the window side's 55 ms timer
// to the next: a new status error word at once and for at least 50 ticks,
// between errors the key hint of the window in front, a new hint only after
// it was asked for two ticks running.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace melotax {

// How the status text is coloured.
enum StatusLineColour : std::uint32_t {
  StatusColourNormal = 0,  // a key hint
  StatusColourError = 1,
  StatusColourQuiet = 2,  // a quiet message or a stop's text
};

struct StatusLineText {
  std::string text;
  std::uint32_t colour = StatusColourNormal;
};

// A key hint asked for: string 700 + the low bits (a window kind, or 10 + n
// for key-bar hint n), with this bit set.
inline constexpr std::uint16_t kHintAsked = 0x4000;
inline constexpr std::uint16_t kHintLowBits = 0x3FFF;
// The hint of the window-switch keys (Ctrl+Alt held).
inline constexpr std::uint16_t kSwitchKeysHint = 13;
inline constexpr std::int32_t kErrorShownTicks = 50;
inline constexpr std::int32_t kHintDelayTicks = 2;

// The status line's state: the word on show (0 none), the last word or hint
// shown, the hint waiting to show, and the ticks left of either wait.
extern std::int32_t StatusCountdown;
extern std::uint16_t StatusShown;
extern std::uint16_t LastStatus;
extern std::uint16_t PendingStatus;

// 1 while the status line treats the target as running: it follows
// TargetRunState one tick late, so the last tick of a run still counts.
extern std::uint16_t RunIndicator;
void SetGuiRunState(std::uint16_t runState);

// One pass of the status line. A new ErrorWord is taken (cleared) and shown
// at every pass; the waits count only on timer ticks (`tick`). `hint` is the
// key hint asked for: a window-switch hint goes back to `activeHint` (the
// hint of the window in front) once the switch keys are released. Returns
// the text to show when it changes.
std::optional<StatusLineText> StatusLinePass(bool tick, std::uint16_t& hint, std::uint16_t activeHint,
                                             bool switchKeysHeld);

}  // namespace melotax
