/*
 * Reads command arguments from one shared text position, ParseCursor, which each reader leaves
 * where the next one starts. The integer readers all end in EvalArgExtent, which finds the end of
 * the argument, terminates it in place and passes it to the installed evaluator. ErrorFlag links
 * the steps: once it is set, later readers return at once, so a handler can read several arguments
 * and test the flag afterwards. Radix is shared state too, and GetDecArg changes it only for the
 * length of one call.
 */
#include "kernel/macro/arguments.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "kernel/macro/number_reader.h"
#include "kernel/screen/console.h"
#include "kernel/services/byte_primitives.h"
#include "kernel/services/error_report.h"

namespace melotax {

char* ParseCursor = nullptr;
std::uint8_t SizeSuffix = 'B';
std::uint16_t Radix = 16;

namespace {

// Never null, because SetNumberEvaluator replaces null with the plain reader; EvaluateNumber
// therefore calls it without a test.
NumberEvaluator installedEvaluator = &ReadPlainNumber;

// Bytes of 0x80 and above must not become negative: toupper is undefined for such values, and the
// range tests on blanks would take them for small numbers.
unsigned char Byte(const char* p) { return static_cast<unsigned char>(*p); }
int Upper(const char* p) { return std::toupper(Byte(p)); }

// Tracks brackets and quotes one character at a time while an argument is cut out.
class BracketTracker {
 public:
  // True when the character lies inside brackets or quotes.
  bool Inside(char ch) {
    // Inside quotes brackets are not counted, so '(' in quotes leaves the depth alone. The closing
    // quote itself still counts as inside.
    if (inQuote_) {
      if (ch == '\'') {
        inQuote_ = false;
        return true;
      }
      if (ch == '\0') return Unbalanced();
      return true;
    }
    switch (ch) {
      case '\'':
        inQuote_ = true;
        return true;
      case '(':
      case '[':
        ++depth_;
        return true;
      case ')':
      case ']':
        --depth_;
        return true;
      default:
        break;
    }
    if (depth_ <= 0) return false;
    if (ch == '\0') return Unbalanced();
    return true;
  }

  bool InQuote() const { return inQuote_; }

 private:
  bool Unbalanced() {
    // The false result lets EndsArgument see the NUL, which stops the scan at the end of the text.
    ErrorFlag = ErrFailed;
    return false;
  }

  int depth_ = 0;
  bool inQuote_ = false;
};

// A display switch /N, /H, /O or /D ending the argument: followed by the end or ','.
bool AtDisplaySwitch(const char* p) {
  // strchr also finds the terminating NUL of its list, so the test of p[1] must come first. "/h,"
  // is a switch, while in "/D0" the third character rules it out.
  if (p[0] != '/' || p[1] == '\0' || std::strchr("NHOD", Upper(p + 1)) == nullptr) return false;
  return p[2] == '\0' || p[2] == ',';
}

bool EndsArgument(const char* p) {
  switch (*p) {
    case ',':
    case ';':
    case '\0':
    case ' ':
    case '\t':
      return true;
    default:
      return AtDisplaySwitch(p);
  }
}

// From a '<' to its matching '>'; stops early at any byte below 0x21.
char* SkipAngleGroup(char* p) {
  // In "<a<b>,c>" the depth goes 1, 2, 1, 0 and the scan stops on the last '>', so the comma does
  // not end the argument.
  int depth = 0;
  for (; Byte(p) >= 0x21; ++p) {
    if (*p == '<') ++depth;
    if (*p == '>' && --depth == 0) break;
  }
  return p;
}

}  // namespace

void SetNumberEvaluator(NumberEvaluator evaluator) {
  installedEvaluator = evaluator != nullptr ? evaluator : &ReadPlainNumber;
}

std::uint32_t EvaluateNumber(const char* text, const char** end) { return installedEvaluator(text, end); }

// ---------------------------------------------------------------------------

void SkipBlanks() { ParseCursor = SkipBlanksPtr(ParseCursor); }

char* SkipBlanksPtr(char* text) {
  while (Byte(text) >= 0x01 && Byte(text) <= 0x20) ++text;
  return text;
}

const char* SkipBlanksPtr(const char* text) { return SkipBlanksPtr(const_cast<char*>(text)); }

int MatchKeyword(const char* keyword) {
  // Only a prefix is compared: the keyword "ON" also matches "only" and leaves the cursor on "ly".
  // A caller that needs a whole word must check what follows.
  const char* end = MatchPrefixNoCase(keyword, ParseCursor);
  if (end == nullptr) return 1;
  ParseCursor += end - ParseCursor;
  return 0;
}

const char* MatchPrefixNoCase(const char* keyword, const char* text) {
  for (; *keyword != '\0'; ++keyword, ++text)
    if (Upper(text) != Byte(keyword)) return nullptr;
  return text;
}

int MatchNoCase(const char* name, const char* text) {
  const char* end = MatchPrefixNoCase(name, text);
  // An empty name gives 0 as well, the same as no match.
  return end == nullptr ? 0 : static_cast<int>(end - text);
}

int MatchName(const char* name, const char* text) { return name == nullptr ? 0 : MatchNoCase(name, text); }

int StrCmp(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return Byte(a) - Byte(b);
}

int StrCopy(char* destination, const char* source) {
  const std::size_t n = std::strlen(source) + 1;
  // The length is taken first and memmove allows overlap, so text can be shifted within its own
  // buffer.
  std::memmove(destination, source, n);
  return static_cast<int>(n);
}

int StrCopy2(char* destination, const char* source) { return StrCopy(destination, source); }

bool IsDigit(int character) { return character >= '0' && character <= '9'; }

int AtArgEnd() { return (*ParseCursor == '\0' || *ParseCursor == '.') ? 1 : 0; }

int AtArgEndOrDot() { return AtArgEnd(); }

void ParseSizeSuffix() {
  const int c = Upper(ParseCursor);
  // The test for 0 keeps the end of the text from matching the NUL that strchr also searches.
  if (c != 0 && std::strchr("BDLQSW", c) != nullptr) {
    SizeSuffix = static_cast<std::uint8_t>(c);
    ++ParseCursor;
  } else {
    SizeSuffix = 'B';
  }
}

// ---------------------------------------------------------------------------

std::uint32_t EvalArgExtent() {
  if (ErrorFlag) return 0;
  SkipBlanks();
  char* const start = ParseCursor;
  BracketTracker tracker;
  char* p = start;
  for (;; ++p) {
    // A quoted '<' is a character, not the start of an angle group.
    if (*p == '<' && !tracker.InQuote()) p = SkipAngleGroup(p);
    // In "(1,2),3" the first comma lies at depth 1 and is passed over; the second is at depth 0
    // and ends the argument.
    if (!tracker.Inside(*p) && EndsArgument(p)) break;
    // A double-byte character is one character: its second byte is never a bracket.
    if (IsLeadByte(Byte(p)) && p[1] != '\0') ++p;
  }
  if (ErrorFlag) {
    ParseCursor = p;
    return 0;
  }
  // The delimiter is put back after the evaluation, since the next reader has to find it, for
  // example the comma GetNextArg skips.
  const char saved = *p;
  *p = '\0';
  const char* stop = start;
  const std::uint32_t value = EvaluateNumber(start, &stop);
  *p = saved;
  // The cursor goes to where the evaluator stopped, which may be before the delimiter. If it
  // reports nothing, the cursor stays at the start.
  ParseCursor = start + (stop - start);
  return value;
}

std::uint32_t GetArgValue() { return EvalArgExtent(); }
std::uint32_t GetArg() { return EvalArgExtent(); }
std::uint32_t GetLongArg() { return EvalArgExtent(); }

std::uint32_t GetNextArg() {
  if (ErrorFlag) return 0;
  SkipBlanks();
  // The comma is optional, so "10 20" reads like "10,20".
  if (*ParseCursor == ',') ++ParseCursor;
  return GetArg();
}

std::uint32_t GetNextLongArg() { return GetNextArg(); }

std::uint32_t GetDecArg() {
  if (ErrorFlag) return 0;
  const std::uint16_t savedRadix = Radix;
  SkipBlanks();
  // strchr matches a NUL too, so the second test gives an empty argument radix 10 as well. With
  // Radix 16 and the plain reader, "10" yields 10 here and "$10" yields 16.
  if (std::strchr("!$@", *ParseCursor) == nullptr || *ParseCursor == '\0') Radix = 10;
  const std::uint32_t value = EvalArgExtent();
  Radix = savedRadix;
  return value;
}

void GetFloatArg(double& result) {
  if (ErrorFlag) return;
  SkipBlanks();
  if (*ParseCursor == '+') ++ParseCursor;
  char* p = ParseCursor;
  while (IsDigit(*p) || *p == 'E' || *p == 'e' || *p == '-' || *p == '+' || *p == '.') ++p;
  const bool closed = *p == '\0' || *p == ' ' || *p == '\t' || *p == ',' || *p == ')';
  // The text must be one whole number: "1-2" or an empty text is no number.
  char* converted = ParseCursor;
  // For "1.5x" the scan stops on 'x', which is no delimiter, so no conversion is tried and the
  // error branch follows.
  const double value = closed && p != ParseCursor ? std::strtod(ParseCursor, &converted) : 0.0;
  if (!closed || p == ParseCursor || converted != p) {
    ErrorFlag = ErrFailed;
    return;
  }
  result = value;
  ParseCursor = p;
}

void PrintHex8(std::uint32_t value) { Print("%08lx ", value); }

void NewLineHex8(std::uint32_t value) {
  ConsolePutc('\n');
  PrintHex8(value);
}

int CompareSegAddress(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t la = LinearAddress(a), lb = LinearAddress(b);
  // Compared rather than subtracted, because the difference of two 32-bit addresses may not fit in
  // an int.
  return la > lb ? 1 : (la < lb ? -1 : 0);
}

}  // namespace melotax
