/*
 * Runs the ? / VAL and X commands on the text at ParseCursor. QueryCommand cuts off a scope
 * address, then tries the rest as a C expression; text that does not evaluate, and is not a lone
 * name, becomes the pattern of a variable listing. XCommand passes its argument to the symbol
 * dumper. Both write through a ConsoleSink, and the listings take their line breaks from
 * ListingNewLine, whose true return stops them.
 */
#include "symbols/bindings/query_binding.h"

#include <cstring>
#include <string>

#include "kernel/macro/arguments.h"
#include "kernel/macro/command_table.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/console.h"
#include "kernel/screen/console_paging.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "symbols/bindings/kernel_binding.h"
#include "symbols/bindings/query_text.h"
#include "symbols/bindings/symbol_dump.h"
#include "symbols/bindings/symbol_listing.h"
#include "symbols/eval/value_format.h"

namespace melotax {

namespace {

constexpr unsigned kPcRegister = 32;

enum : MessageId {
  MsgBadAddress = 0,
  MsgNoDebugInformation = 43,
  MsgSymbolAreaFull = 45,
  MsgCExpressionError = 49,
  MsgSideEffect = 73,
  MsgNoCVariable = 74,
};

// The console; a captured line (a window's line) is full at the capture limit.
class ConsoleSink : public ValueTextSink {
 public:
  void Put(std::string_view text) override {
    for (char c : text) {
      ConsolePutc(c);
      column_ = c == '\n' ? 0 : column_ + 1;
    }
  }
  // During a capture the count of characters since the last newline decides. Otherwise the screen
  // cursor does: with 80 columns the row is full from column 79, and a width of 0 is never full.
  bool RowFull() const override {
    if (ConsoleCaptureActive()) return column_ >= kCaptureLimit;
    return WindowColumns != 0 && CursorColumn + 1u >= WindowColumns;
  }

 private:
  int column_ = 0;
};

// The line break before a listing line: paged in the command pane, plain elsewhere.
bool ListingNewLine() {
  if (CurrentScreenWindow == ScreenConsole) return PagePause();
  ConsolePutc('\n');
  return false;
}

// The text after the command name, without surrounding blanks.
std::string ArgumentText(const char* from) {
  std::string text(SkipBlanksPtr(from));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// Splits a scope address off the argument; without one the scope is the PC.
bool ParseScopeSuffix(uint32_t& scope, bool& isPc) {
  std::string_view rest(ParseCursor);
  std::optional<size_t> comma = FindScopeComma(rest);
  isPc = !comma;
  if (!comma) {
    scope = EvaluatorEnvironment().ReadRegister(kPcRegister);
    return true;
  }
  // The comma is overwritten with a terminator, so "a+b,1000" leaves "a+b" for the caller while
  // GetLongArg reads "1000".
  char* at = ParseCursor + *comma;
  *at = '\0';
  char* saved = ParseCursor;
  ParseCursor = at + 1;
  // Cleared first, so that an earlier error is not taken for a bad scope address.
  ErrorFlag = 0;
  scope = GetLongArg();
  // Put back before the error test, so the cursor is at the expression again on both outcomes.
  ParseCursor = saved;
  if (ErrorFlag) {
    CmdError(MsgBadAddress);
    return false;
  }
  return true;
}

bool InvokedAsVal() {
  // Both names reach the same handler, so the typed line itself has to tell them apart.
  const char* name = SkipBlanksPtr(static_cast<const char*>(CommandLine));
  return *name != '?';
}

}  // namespace

void QueryCommand() {
  bool allowAssignment = InvokedAsVal();
  uint32_t scope = 0;
  bool scopeIsPc = true;
  if (!ParseScopeSuffix(scope, scopeIsPc)) return;
  std::string text = ArgumentText(ParseCursor);
  ConsolePager().Reset();

  Evaluator& evaluator = ExpressionEvaluator();
  ConsoleSink console;
  ValueFormatter formatter(Symbols(), EvaluatorEnvironment(), evaluator.Access(), console);
  if (!text.empty()) {
    ValueRecord value;
    uint16_t result = evaluator.EvaluateExpression(value, scope, text, allowAssignment);
    if (result == kEvalOk) {
      // A bare number has no type to show in the cast, so it is printed as an int.
      if (value.type == kPlainNumber || value.type == kNoType) value.type = BasicType(kInt);
      ConsolePutc('\n');
      console.Put(Symbols().types.TypeCast(value.type));
      console.Put(" ");
      formatter.PrintValue(value, kListingNormal);
      return;
    }
    if (result == kEvalTableFull) return CmdError(MsgSymbolAreaFull);
    if (result == kEvalSideEffect) return CmdError(MsgSideEffect);
    // A lone name that fails is reported as an error; text such as "ab*" that fails goes on to the
    // listing.
    if (IsPlainName(text)) return CmdError(MsgCExpressionError);
  }
  SymbolLister lister(Symbols(), EvaluatorEnvironment(), evaluator.Access(), formatter, console, &ListingNewLine);
  if (lister.ListSymbolsByPattern(text, scope, scopeIsPc) == 0) CmdError(MsgNoCVariable);
}

void XCommand() {
  SymbolDb& db = Symbols();
  // The message does not end the command: the scope, type and line dumps do not depend on globals.
  if (db.globals.Count() == 0) PrintMessage(MsgNoDebugInformation);
  ConsolePager().Reset();
  ConsoleSink console;
  SymbolDumper dumper(db, console, &ListingNewLine);
  dumper.Dump(ArgumentText(ParseCursor));
}

void InstallQueryCommands() {
  SetCommandHandler(CommandCode::Query, &QueryCommand);
  SetCommandHandler(CommandCode::X, &XCommand);
}

}  // namespace melotax
