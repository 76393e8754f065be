/*
 * Keeps a field's history distinct and bounded, with the selection on the entry just added.
 */
#include "ui/dialogs/combo_history.h"

#include <algorithm>

#include "kernel/services/byte_primitives.h"

namespace melotax::ui {

std::string ComboHistory::Add(const std::string& text) {
  std::string kept = text.substr(0, WholeCharacterPrefix(text, kFieldTextMax));
  // Goes before the size check, so that repeating a known text in a full list pushes out no other
  // entry. A new text cuts 30 entries to 29 and then makes 30 again.
  texts.erase(std::remove(texts.begin(), texts.end(), kept), texts.end());
  if (texts.size() >= kComboHistoryMax) texts.resize(kComboHistoryMax - 1);
  texts.insert(texts.begin(), kept);
  selection = 0;
  return kept;
}

void ComboHistory::MakeCurrent(const std::string& text) {
  if (text.empty())
    selection = -1;
  else
    Add(text);
}

}  // namespace melotax::ui
