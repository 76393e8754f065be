/*
 * Defines, replaces or deletes a global symbol. The statement's text is split at its first '='
 * into name and value, and the value is asked for at the console when there is no '='. A value of
 * CAN deletes the symbol; any other is evaluated to an address through the shared ParseCursor and
 * ErrorFlag.
 */
#include "symbols/bindings/symbol_statement.h"

#include <cstring>
#include <string>

#include "kernel/input/line_editor.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/macro_calls.h"
#include "kernel/macro/macro_error.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/console.h"
#include "kernel/services/error_report.h"
#include "symbols/bindings/kernel_binding.h"

namespace melotax {

namespace {

enum : MessageId { MsgSymbolStatement = 1, MsgSymbolDefined = 18, MsgSymbolAreaFull = 45 };

// Control characters count as blanks too. The cast keeps bytes from 0x80 up from comparing as
// negative.
bool IsBlank(char ch) { return static_cast<unsigned char>(ch) <= 0x20; }

// The statement's text: its arguments joined again, so that a value such as
// F(1,2) arrives whole.
std::string StatementArguments() {
  std::string text;
  for (int i = 0; i < StatementBuffer.argc; ++i) {
    if (i > 0) text += ',';
    text += StatementBuffer.argv[static_cast<std::size_t>(i)];
  }
  return text;
}

std::string Trimmed(std::string text) {
  // The length before skipping less the length after it is the number of leading blanks to erase.
  text.erase(0, std::strlen(text.c_str()) - std::strlen(SkipBlanksPtr(text.c_str())));
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  return text;
}

// "CAN" alone, or followed by a blank.
bool IsCancel(const std::string& value) {
  return value.rfind("CAN", 0) == 0 && (value.size() == 3 || IsBlank(value[3]));
}

std::string AskValue() {
  ConsolePutc('\n');
  char line[kEditLineMax + 1] = {};
  EditLine(line, kEditLineMax);
  return line;
}

}  // namespace

void SymbolStatement() {
  const std::string text = Trimmed(StatementArguments());
  if (text.empty()) MacroError(MsgSymbolStatement);
  const std::size_t equals = text.find('=');
  std::string name = Trimmed(text.substr(0, equals));
  // Only the first word before the '=' is the name.
  name = name.substr(0, name.find_first_of(" \t"));
  if (name.empty()) MacroError(MsgSymbolStatement);
  const std::string value = Trimmed(equals == std::string::npos ? AskValue() : text.substr(equals + 1));

  GlobalSymbolTable& globals = Symbols().globals;
  if (IsCancel(value)) {
    if (globals.Delete(name) != 0) MacroError(MsgSymbolStatement);
    return;
  }
  if (value.empty()) MacroError(MsgSymbolStatement);
  std::string expression = value;
  char* const savedCursor = ParseCursor;
  ParseCursor = expression.data();
  ErrorFlag = 0;
  const std::uint32_t address = GetLongArg();
  // Restored before the error test, so the cursor does not go on pointing into the local string.
  ParseCursor = savedCursor;
  if (ErrorFlag) MacroError(MsgSymbolStatement);
  // Done only after the value has been evaluated, so a bad expression leaves the old definition in
  // place. The result is ignored because the name may be new.
  globals.Delete(name);
  if (globals.Insert(name, address, 0) != 0) MacroError(MsgSymbolAreaFull);
  // Confirmed only outside macros.
  if (MacroDepth == 0) PrintMessage(MsgSymbolDefined);
}

}  // namespace melotax
