/*
 * Decides on each pass whether the status line gets new text. A waiting error word wins over
 * everything and starts its own countdown; otherwise timer ticks first run down that display time
 * and then the delay before a changed hint appears. Both waits share StatusCountdown, so only one
 * can run at a time.
 */
#include "kernel/services/status_line.h"

#include <algorithm>

#include "kernel/services/error_report.h"
#include "kernel/services/string_table.h"

namespace melotax {

std::int32_t StatusCountdown = 0;
std::uint16_t StatusShown = 0;
std::uint16_t LastStatus = 0;
std::uint16_t PendingStatus = 0;
std::uint16_t RunIndicator = 0;

void SetGuiRunState(std::uint16_t runState) { RunIndicator = runState & 1; }

namespace {

// A text message is shown as a quiet one: a stop's cause informs.
constexpr std::uint16_t kTextShownAs = ErrorWordQuiet;

StatusLineText TakeErrorWord() {
  std::uint16_t word = ErrorWord;
  StatusLineText shown;
  shown.text = DescribeErrorWord(word).text;
  // When the text is all blanks, the search finds nothing and min turns that into erasing the
  // whole text.
  shown.text.erase(0, std::min(shown.text.size(), shown.text.find_first_not_of(" \n")));
  if ((word & ErrorWordHint) == 0 && (word & ErrorWordText) != 0) word = kTextShownAs;
  shown.colour = (word & ErrorWordQuiet) ? StatusColourQuiet : StatusColourError;
  StatusCountdown = kErrorShownTicks;
  // LastStatus now differs from a waiting hint, so the hint is shown again after the error's time
  // is over.
  StatusShown = LastStatus = PendingStatus = word;
  ErrorWord = 0;
  return shown;
}

std::string HintText(std::uint16_t hint) {
  // Nothing asked yet: no hint.
  if ((hint & kHintAsked) == 0) return {};
  return std::string(StringText(static_cast<std::uint16_t>(StrHintBase + (hint & kHintLowBits))));
}

}  // namespace

std::optional<StatusLineText> StatusLinePass(bool tick, std::uint16_t& hint, std::uint16_t activeHint,
                                             bool switchKeysHeld) {
  if (ErrorWord != 0) return TakeErrorWord();
  if (!tick) return std::nullopt;
  if (StatusShown != 0) {
    if (StatusShown == LastStatus && --StatusCountdown < 1) StatusShown = 0;
    return std::nullopt;
  }
  if (hint == LastStatus) {
    // Changing the caller's hint makes the next tick see a new one and start its delay.
    if ((hint & kHintLowBits) == kSwitchKeysHint && !switchKeysHeld) hint = activeHint;
    return std::nullopt;
  }
  // A new hint sets the count to 2 on its first tick, drops it to 1 on the second and shows on the
  // third; a different hint in between starts over.
  if (hint != PendingStatus) {
    PendingStatus = hint;
    StatusCountdown = kHintDelayTicks;
    return std::nullopt;
  }
  if (--StatusCountdown >= 1) return std::nullopt;
  LastStatus = hint;
  return StatusLineText{HintText(hint), StatusColourNormal};
}

}  // namespace melotax
