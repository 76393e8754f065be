// The parser of C type names in casts: "(unsigned short)", "(struct s *)",
// "(int *[3])".
#include <array>
#include <cctype>

#include "symbols/database/type_table.h"

namespace melotax {

namespace {

// Keyword repeats this order counting from 1, so both lists must change together.
constexpr std::array<std::string_view, 15> kTypeKeywords = {"unsigned", "signed", "short", "long",  "register",
                                                            "void",     "char",   "int",   "float", "double",
                                                            "struct",   "union",  "uchar", "uint",  "ulong"};
constexpr std::array<std::string_view, 6> kStorageWords = {"far", "_es", "_cs", "_ss", "_ds", "near"};

enum Keyword {
  kUnsigned = 1,
  kSigned,
  kShortW,
  kLongW,
  kRegister,
  kVoidW,
  kCharW,
  kIntW,
  kFloatW,
  kDoubleW,
  kStructW,
  kUnionW,
  kUCharW,
  kUIntW,
  kULongW
};

// Working codes are value kinds; this maps them back to basic type numbers.
int BasicNumberOfKind(int code) {
  // Kind 12 gives number 6, uint. Kind 0 would hit the unused entries, so the caller handles it
  // beforehand.
  for (int n = 0; n < 16; ++n)
    if (kBasicTypes[n].valueKind == code) return n;
  return -1;
}

bool IsIdentChar(char c) { return std::isalnum(uint8_t(c)) || c == '_'; }

struct Scanner {
  std::string_view text;
  size_t pos = 0;
  void SkipBlanks() {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  }
  // The end of the text reads as '\0', which fails the parser's tests for a particular character.
  char Peek() { return pos < text.size() ? text[pos] : '\0'; }
  // CopyIdentifier: skips blanks and takes one identifier.
  std::string_view Word() {
    SkipBlanks();
    size_t start = pos;
    while (pos < text.size() && IsIdentChar(text[pos])) ++pos;
    return text.substr(start, pos - start);
  }
  bool Dimension(uint32_t& value) {
    SkipBlanks();
    int base = 10;
    // The prefix alone is no number: with no digit behind it pos stays at start and the result is
    // false.
    if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'X' || text[pos + 1] == 'x')) {
      base = 16;
      pos += 2;
    }
    size_t start = pos;
    value = 0;
    while (pos < text.size() && std::isxdigit(uint8_t(text[pos]))) {
      int digit = std::isdigit(uint8_t(text[pos])) ? text[pos] - '0' : (std::toupper(text[pos]) - 'A' + 10);
      // Ends a decimal number at a hex letter: 12A yields 12 and leaves the A unread.
      if (digit >= base) break;
      value = value * base + uint32_t(digit);
      ++pos;
    }
    return pos > start;
  }
};

}  // namespace

// Matches whole words in exact case. Numbers start at 1, so an empty or unknown word gives 0.
int TypeKeywordIndex(std::string_view word, int table) {
  if (table == 0) {
    for (size_t i = 0; i < kTypeKeywords.size(); ++i)
      if (kTypeKeywords[i] == word) return int(i) + 1;
  } else {
    for (size_t i = 0; i < kStorageWords.size(); ++i)
      if (kStorageWords[i] == word) return int(i) + 1;
  }
  return 0;
}

// Expects the text after the opening parenthesis. Text that is no acceptable type returns the
// untouched result, while TableFull tells that a pointer or array could not be stored. Types built
// before a failure stay in the table.
CastParse ParseTypeName(TypeTable& types, std::string_view text) {
  CastParse result;
  Scanner s{text};
  int keyword = TypeKeywordIndex(s.Word(), 0);
  if (!keyword) return result;
  // Codes are the value kinds of kBasicTypes, with int as the start. Unsigned adds 6 and short
  // takes 2 off, in either order: 6, 12, 10 for unsigned short and 6, 4, 10 for short unsigned.
  // Long changes nothing, as it is as wide as int here.
  int code = 6;
  uint8_t flags = 0x80;
  TypeIndex type = kNoType;
  switch (keyword) {
    case kVoidW:
      code = 1;
      break;
    case kCharW:
      code = 2;
      break;
    case kIntW:
      code = 6;
      break;
    case kFloatW:
      code = 14;
      flags = 0;
      break;
    case kDoubleW:
      code = 15;
      flags = 0;
      break;
    case kUCharW:
      code = 8;
      break;
    case kUIntW:
    case kULongW:
      code = 12;
      break;
    case kStructW:
    case kUnionW:
      type = types.FindStructTag(s.Word());
      if (!type) return result;
      code = 0;
      flags = 0;
      break;
    default: {  // modifiers in a row, then optionally char or int
      bool isUnsigned = false;
      for (;;) {
        if (keyword == kUnsigned) {
          isUnsigned = true;
          if (code < 10) code += 6;
        } else if (keyword == kShortW) {
          // Only 6 and 12 pass this test, so a second short changes nothing.
          if (code % 6 == 0) code -= 2;
        }
        // The word read ahead is put back when it is no type keyword: in "unsigned far *" the
        // storage loop still has to see far.
        size_t before = s.pos;
        std::string_view word = s.Word();
        int next = TypeKeywordIndex(word, 0);
        if (next >= kUnsigned && next <= kRegister) {
          keyword = next;
          continue;
        }
        if (next == kCharW) {
          code = isUnsigned ? 8 : 2;
        } else if (next == 0) {
          s.pos = before;
        } else if (next != kIntW) {
          return result;
        }
        break;
      }
    }
  }
  // Code 0 is the struct case, whose type is already set.
  if (code) {
    int n = BasicNumberOfKind(code);
    if (n < 0) return result;
    type = BasicType(unsigned(n));
  }
  for (;;) {  // storage words (far, near, ...) change nothing here
    size_t before = s.pos;
    if (!TypeKeywordIndex(s.Word(), 1)) {
      s.pos = before;
      break;
    }
  }
  s.SkipBlanks();
  bool pointer = false;
  while (s.Peek() == '*') {
    ++s.pos;
    type = types.MakePointer(type, 's');
    if (!type) {
      result.status = CastParse::TableFull;
      return result;
    }
    flags |= 0x40;
    pointer = true;
    s.SkipBlanks();
  }
  if (s.Peek() == '[') {
    if (!pointer) return result;  // arrays only of pointers
    uint32_t dims[8];
    int count = 0;
    while (s.Peek() == '[') {
      if (count == 8) return result;
      ++s.pos;
      uint32_t value = 0;
      if (!s.Dimension(value)) {
        if (count != 0) return result;  // only the first may be empty
        value = 0;
      }
      s.SkipBlanks();
      if (s.Peek() != ']') return result;
      ++s.pos;
      dims[count++] = value;
      if (s.Peek() != '[' && s.Peek() != ')') return result;
    }
    // The last dimension is the innermost: [2][3] first makes an array of 3 pointers, then an
    // array of 2 of those. An empty first one becomes a pointer.
    for (int i = count - 1; i >= 0; --i) {
      type = dims[i] ? types.MakeArray(type, dims[i]) : types.MakePointer(type, 's');
      if (!type) {
        result.status = CastParse::TableFull;
        return result;
      }
      if (!dims[i]) break;
    }
  }
  s.SkipBlanks();
  if (s.Peek() != ')') return result;
  result.status = CastParse::Parsed;
  result.type = type;
  result.flags = flags;
  // Counts the closing parenthesis, so the caller can go on right behind it.
  result.consumed = s.pos + 1;
  return result;
}

}  // namespace melotax
