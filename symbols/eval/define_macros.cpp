/*
 * Keeps macro texts in a fixed array of slots and substitutes them into expression text. Used
 * slots stay at the front without gaps: Store takes the first free one and a delete in Define
 * closes the hole, which lets Empty look at slot 0 alone and Expand stop at the first empty slot.
 * The name of a stored text is whatever stands before its first space.
 */
#include "symbols/eval/define_macros.h"

#include <cctype>

#include "symbols/database/text_util.h"

namespace melotax {

namespace {
bool IsIdentByte(uint8_t c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

std::string_view MacroName(std::string_view text) { return text.substr(0, text.find(' ')); }
}  // namespace

std::vector<std::string> DefineMacros::Texts() const {
  std::vector<std::string> texts;
  for (PoolHandle h : slots_)
    if (h) texts.emplace_back(pool_->Entry(h));
  return texts;
}

std::string DefineMacros::ListText() const {
  std::string out;
  for (const std::string& text : Texts()) out += "\n#define " + text;
  return out;
}

// Without gaps the search meets either the old definition of the name or the first free slot; when
// other names fill the array, the last slot is overwritten. The slot changes only after the pool
// has taken the text, so error 45 leaves the old definition in place.
int DefineMacros::Store(std::string_view name, std::string_view body) {
  std::string text(name);
  text += ' ';
  text += body;
  size_t slot = kSlots - 1;
  for (size_t i = 0; i < kSlots; ++i) {
    if (!slots_[i] || MacroName(pool_->Entry(slots_[i])) == name) {
      slot = i;
      break;
    }
  }
  PoolHandle handle = pool_->AddString(text);
  if (!handle) return 45;
  slots_[slot] = handle;
  return 0;
}

int DefineMacros::Define(std::string_view argument) {
  size_t p = 0;
  while (p < argument.size() && (argument[p] == ' ' || argument[p] == '\t')) ++p;
  argument.remove_prefix(p);
  if (argument == "*" || argument.starts_with("* ")) {
    Clear();
    return 0;
  }
  size_t nameEnd = 0;
  while (nameEnd < argument.size() && argument[nameEnd] != ' ' && argument[nameEnd] != '\t' && argument[nameEnd] != ',')
    ++nameEnd;
  std::string_view name = argument.substr(0, nameEnd);
  std::string_view body = argument.substr(nameEnd);
  if (!body.empty() && body[0] == ',') body.remove_prefix(1);
  body = body.substr(0, body.find("/*"));
  while (!body.empty() && uint8_t(body.front()) <= ' ') body.remove_prefix(1);
  while (!body.empty() && uint8_t(body.back()) <= ' ') body.remove_suffix(1);
  if (name.empty()) return 1;
  if (!body.empty()) return Store(name, body);
  for (size_t i = 0; i < kSlots; ++i) {
    if (slots_[i] && MacroName(pool_->Entry(slots_[i])) == name) {
      for (size_t k = i; k + 1 < kSlots; ++k) slots_[k] = slots_[k + 1];
      slots_[kSlots - 1] = 0;
      return 0;
    }
  }
  return 1;
}

std::string DefineMacros::Expand(std::string_view text) const {
  if (Empty()) return std::string(text);
  text = text.substr(0, kExpandedMax);
  std::string out;
  for (size_t i = 0; i < text.size();) {
    uint8_t c = uint8_t(text[i]);
    if (!IsIdentByte(c)) {
      out += char(c);
      ++i;
      continue;
    }
    size_t start = i;
    while (i < text.size() && IsIdentByte(uint8_t(text[i]))) i += IsCp932Lead(uint8_t(text[i])) ? 2 : 1;
    // A two-byte character is stepped over whole, so a lead byte at the very end of the text would
    // carry i past it.
    i = std::min(i, text.size());
    std::string_view word = text.substr(start, i - start);
    bool replaced = false;
    for (PoolHandle h : slots_) {
      if (!h) break;
      std::string_view stored = pool_->Entry(h);
      if (MacroName(stored) != word) continue;
      out += stored.substr(std::min(stored.size(), word.size() + 1));
      replaced = true;
      break;
    }
    if (!replaced) out += word;
  }
  if (out.size() > kExpandedMax) out.resize(kExpandedMax);
  return out;
}

}  // namespace melotax
