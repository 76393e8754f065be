// Argument parsing: the shared parse cursor that every command handler advances,
// keyword and name matching, and the readers that cut one argument out of the
// text and hand it to the expression evaluator.
#pragma once

#include <cstdint>
#include <string>

namespace melotax {

// Points into the text being parsed (CommandLine, the start-up text, a statement
// buffer). Handlers may move it by hand. The text must be writable: an argument
// is NUL-terminated in place while it is evaluated.
extern char* ParseCursor;

// Operand size letter of the current command: 'B' (default), 'W', 'L', 'Q', 'S', 'D'.
extern std::uint8_t SizeSuffix;
// Radix of plain numbers (N command): 16 or 10.
extern std::uint16_t Radix;

// ---------------------------------------------------------------------------
// Number evaluation hook. The evaluator reads the NUL-terminated text at `text`,
// sets ErrorFlag on failure, and reports in *end where it stopped.

using NumberEvaluator = std::uint32_t (*)(const char* text, const char** end);
// Installs the expression evaluator; nullptr puts the plain reader back
// (ReadPlainNumber, number_reader.h).
void SetNumberEvaluator(NumberEvaluator evaluator);
// Runs the installed evaluator (the plain reader while none is installed).
std::uint32_t EvaluateNumber(const char* text, const char** end);
// The plain reader: an optional sign, a number in Radix (or after a '!' decimal,
// '$' hexadecimal, '@' octal prefix, or with a 0x prefix), and + / - chains of such.
std::uint32_t ReadPlainNumber(const char* text, const char** end);

// ---------------------------------------------------------------------------
// Cursor and keyword routines.

// Advances over bytes 0x01-0x20; a byte of 0x80 or above, or NUL, stops it.
void SkipBlanks();
char* SkipBlanksPtr(char* text);
const char* SkipBlanksPtr(const char* text);

// 0 when the text at the cursor begins with the upper-case keyword (text letters
// compared in upper case); the cursor then moves behind it. 1 otherwise.
int MatchKeyword(const char* keyword);
// The position after keyword when text begins with it (case ignored on the text), else null.
const char* MatchPrefixNoCase(const char* keyword, const char* text);
// The name's length when text begins with the upper-case name, else 0.
int MatchNoCase(const char* name, const char* text);
// As MatchNoCase; also 0 for a null name.
int MatchName(const char* name, const char* text);
// Difference of the first unequal bytes, 0 for equal texts.
int StrCmp(const char* a, const char* b);
// Bytes copied including the NUL.
int StrCopy(char* destination, const char* source);
int StrCopy2(char* destination, const char* source);
bool IsDigit(int character);

// 1 when the cursor stands on the end of the text or on '.', else 0.
int AtArgEnd();
int AtArgEndOrDot();

// Takes B, D, L, Q, S or W (either case) at the cursor into SizeSuffix; otherwise 'B'.
void ParseSizeSuffix();

// ---------------------------------------------------------------------------
// Argument readers. Once ErrorFlag is set they return 0 and leave the cursor.

// Cuts out one argument (brackets, quotes, <...> and the /N /H /O /D display
// switches respected) and evaluates it.
std::uint32_t EvalArgExtent();
std::uint32_t GetArgValue();
std::uint32_t GetArg();
std::uint32_t GetLongArg();
// Skip one ',' at the cursor, then GetArg.
std::uint32_t GetNextArg();
std::uint32_t GetNextLongArg();
// In radix 10 unless the argument begins with '!', '$' or '@'.
std::uint32_t GetDecArg();
// A decimal floating-point argument; a bad character sets ErrorFlag and leaves result.
void GetFloatArg(double& result);

// "%08lX " of the value; NewLineHex8 puts a line feed first.
void PrintHex8(std::uint32_t value);
void NewLineHex8(std::uint32_t value);

// 1, 0 or -1 as segmented address a (segment:offset) is above, equal to or below b.
int CompareSegAddress(std::uint32_t a, std::uint32_t b);

// ---------------------------------------------------------------------------
// Shell redirection (reached by no command).

struct ShellRedirection {
  std::string outputName;
  bool append = false;
  std::string inputName;
};
// Cuts "> name", ">> name" and "< name" (outside double quotes) out of line.
ShellRedirection ParseShellRedirection(std::string& line);
// Creates or opens the output file and opens the input file, closing both again.
// Message 39 when the output cannot be created, 35 when the input cannot be opened, else 0.
int OpenShellRedirection(const ShellRedirection& redirection);
// 1 when position lies between a double quote and a later closing one.
int IsInQuotes(const char* text, const char* position);

}  // namespace melotax
