#pragma once
// A dialog field's history: the last distinct texts, newest first, kept
// from one use of the dialog to the next.
#include <cstddef>
#include <string>
#include <vector>

namespace melotax::ui {

inline constexpr std::size_t kComboHistoryMax = 30;
// Longest text a dialog field takes (the texts are CP932).
inline constexpr std::size_t kFieldTextMax = 29;

struct ComboHistory {
  std::vector<std::string> texts;
  int selection = -1;  // -1 none
  const std::string* Selected() const {
    return selection >= 0 && selection < static_cast<int>(texts.size()) ? &texts[static_cast<size_t>(selection)]
                                                                        : nullptr;
  }
  // Takes a field's text (cut to kFieldTextMax bytes on a whole character)
  // as the newest entry: an equal older entry goes, the oldest goes when the
  // history is full, and the text becomes the selection. Returns the text kept.
  std::string Add(const std::string& text);
  // A window presets the text its dialog opens with: the text taken in as
  // above, or, when empty, no selection so that the field opens blank.
  void MakeCurrent(const std::string& text);
};

}  // namespace melotax::ui
