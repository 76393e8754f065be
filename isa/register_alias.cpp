/*
 * Looks up the first two characters of operand text as a register name, unless a third symbol
 * character makes them part of a longer word, as in sp2.
 */
#include "isa/register_alias.h"

#include "isa/register_names.h"

namespace melotax {

bool IsSymbolChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '\'';
}

unsigned LookupRegisterAlias(std::string_view text) {
  if (text.size() < 2 || (text.size() > 2 && IsSymbolChar(text[2]))) return kNoRegisterAlias;
  return RegisterNumberByAliasName(text.substr(0, 2)).value_or(kNoRegisterAlias);
}

}  // namespace melotax
