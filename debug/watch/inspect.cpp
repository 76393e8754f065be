/*
 * Evaluates an expression within a scope address and shows it on the console or in an inspect
 * window, then supplies that window's lines. The commands choose a scope, put the text into
 * OptionLine and call EvaluateAndShow, which stores the scope in InspectScope. The line functions
 * evaluate their expression again in that scope at each call, so they keep no values between
 * calls, and an expression that fails gives an empty or zero result.
 */
#include "debug/watch/inspect.h"

#include <cstring>

#include "debug/stack/backtrace.h"
#include "debug/watch/expression_text.h"
#include "debug/watch/value_lines.h"
#include "kernel/codeview/code_view.h"
#include "kernel/codeview/core_commands.h"
#include "kernel/input/key_hooks.h"
#include "kernel/macro/arguments.h"
#include "kernel/screen/console.h"
#include "kernel/services/error_report.h"
#include "kernel/services/shared_buffers.h"
#include "kernel/task/handoff.h"
#include "symbols/bindings/kernel_binding.h"
#include "symbols/bindings/query_text.h"

namespace melotax {

// The address whose scope names are looked up in. EvaluateAndShow replaces it, which affects later
// line queries for a window opened earlier.
std::uint32_t InspectScope = 0;

namespace {

constexpr MessageId kMsgBadData = 1;
constexpr std::uint16_t kHintCannotInspect = 2;
constexpr std::uint16_t kTargetRunning = 1;
constexpr unsigned kPcRegister = 32;

std::uint32_t Pc() { return EvaluatorEnvironment().ReadRegister(kPcRegister); }

std::string HeaderLine(std::string_view expression, std::uint32_t scope) {
  const std::optional<ValueRecord> value = EvaluateInScope(expression, scope);
  // An empty string means that evaluation failed; a valid header is never empty because it starts
  // with a blank.
  if (!value) return {};
  return std::string(" ").append(TypeCastText(*value)).append(expression).append(" = ").append(ValueText(*value));
}

// The code address of the code cursor's source line; none off a line.
std::optional<std::uint32_t> CursorLineAddress() {
  if (CodeFileName.empty()) return std::nullopt;
  // The row table gives the source line shown in the cursor's screen row, which the module table
  // then maps to code.
  const std::uint32_t line = CodeRowTable.entry[CodeCursor.screenRow];
  const LineAddress found = Symbols().modules.LineToAddress(CodeFileName, line);
  if (found.status != LineAddress::Found) return std::nullopt;
  return found.address;
}

}  // namespace

void EvaluateAndShow(InspectShow show, std::uint32_t scope) {
  // Works on its own copy of the shared option text, which the caller must have filled in before.
  const std::string expression = OptionLine;
  // Stored before the evaluation, so the new scope remains even if the expression is refused.
  InspectScope = scope;
  const std::string header = HeaderLine(expression, scope);
  if (header.empty()) {
    // Not an expression: perhaps a function, whose heading the code window shows.
    const std::optional<SourceLocation> heading = ExpressionEvaluator().ParseSourceLocation(expression);
    if (heading && ShowSourceFile(heading->file, heading->line, true) == 0) return;
    SetError(kHintCannotInspect, ErrorKind::Hint);
    return;
  }
  if (show == InspectShow::Console) {
    ConsolePutc('\n');
    for (char c : header) ConsolePutc(c);
    return;
  }
  // The request carries bare pointers to these texts and is handled after this function returns,
  // so they must outlive the call. The next inspect overwrites them.
  static std::string shownHeader, shownExpression;
  shownHeader = header;
  shownExpression = expression;
  // The list windows' evaluate names the place of the window itself.
  if (CoreCommandBeingServed() != CoreEvaluate) {
    GuiRequest.params.w[0] = CodeCursor.screenColumn;
    GuiRequest.params.w[1] = CodeCursor.screenRow;
  }
  GuiRequest.params.exprText = shownExpression.c_str();
  GuiRequest.params.optionText = shownHeader.c_str();
  PostGuiRequest(GuiRequestCode::OpenInspect);
}

void InspectAtCommand() {
  std::string text(SkipBlanksPtr(ParseCursor));
  std::uint32_t scope = Pc();
  if (const std::optional<std::size_t> comma = FindScopeComma(text)) {
    const std::string scopeText = text.substr(*comma + 1);
    // For "count,main" this leaves "count" as the expression, and "main" is evaluated as the scope
    // address. Without a comma the scope stays at the PC.
    text.resize(*comma);
    const NumberResult result = ExpressionEvaluator().EvaluateNumberArgument(scopeText);
    if (result.error) return CmdError(kMsgBadData);
    scope = result.value;
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  // Tested before the option text is replaced, so a bad expression leaves OptionLine untouched and
  // gets a message instead of the function-heading fallback.
  if (text.empty() || !EvaluateInScope(text, scope)) return CmdError(kMsgBadData);
  SetOptionLine(text);
  EvaluateAndShow(InspectShow::Window, scope);
}

void InspectCommand(bool keepText) {
  if (TargetRunState & kTargetRunning) return;
  std::uint32_t scope = Pc();
  // When the cursor's line belongs to a function with a frame on the stack, that function's start
  // becomes the scope, so names resolve there rather than at the PC. The lookup also updates the
  // backtrace's current frame, which is read right after it.
  if (const std::optional<std::uint32_t> address = CursorLineAddress())
    if (Backtrace().FindFunctionFrame(*address)) scope = Backtrace().State().frame.functionStart;
  // With keepText the expression already in OptionLine is used; otherwise the word under the code
  // cursor replaces it.
  if (!keepText) {
    const std::string word = KeyHooks.WordAtCodeCursor();
    if (word.empty()) return SetError(kHintCannotInspect, ErrorKind::Hint);
    SetOptionLine(word);
  }
  const std::uint16_t radix = Radix;
  EvaluateAndShow(InspectShow::Window, scope);
  // If evaluating has changed the number base, it is put back and the screen is redrawn.
  if (Radix != radix) {
    Radix = radix;
    RequestRepaint();
  }
}

std::string InspectHeaderLine(std::string_view expression) { return HeaderLine(expression, InspectScope); }

std::uint32_t InspectLineCount(std::string_view expression) {
  const std::optional<ValueRecord> value = EvaluateInScope(expression, InspectScope);
  // An expression that cannot be evaluated has no lines, just like a value without children.
  return value ? ChildCount(*value) : 0;
}

std::string InspectLine(std::string_view expression, std::uint32_t n) {
  const std::optional<ValueRecord> value = EvaluateInScope(expression, InspectScope);
  if (!value) return {};
  const std::optional<ChildLine> child = ChildOf(expression, *value, n);
  return child ? child->text : std::string();
}

std::string InspectLineExpression(std::string_view expression, std::uint32_t n) {
  const std::optional<ValueRecord> value = EvaluateInScope(expression, InspectScope);
  if (!value) return {};
  // Uses the same child numbering as InspectLine, so line n and the expression returned for it
  // belong together.
  const std::optional<ChildLine> child = ChildOf(expression, *value, n);
  return child ? child->expression : std::string();
}

bool IsExpandableExpression(std::string_view expression) {
  const std::optional<ValueRecord> value = EvaluateInScope(expression, InspectScope);
  return value && OpeningOf(*value) != ValueOpening::None;
}

ValueOpening InspectValueOpening(std::string_view expression) {
  const std::optional<ValueRecord> value = EvaluateInScope(expression, InspectScope);
  return value ? OpeningOf(*value) : ValueOpening::None;
}

std::string InspectPointerElementLine(std::string_view expression, std::int32_t n) {
  // For "p" and 2 this evaluates "*(p+2)" and the line starts with "  [2] = ". Negative indexes
  // reach elements before the pointer.
  const std::optional<ValueRecord> value = EvaluateInScope(PointerElementText(expression, n), InspectScope);
  if (!value) return {};
  return std::string("  [").append(std::to_string(n)).append("] = ").append(ValueText(*value));
}

std::string InspectPointerElementExpression(std::string_view expression, std::int32_t n) {
  return PointerElementText(expression, n);
}

bool ValidateExpression(std::string_view expression) {
  ValueRecord value;
  if (ExpressionEvaluator().EvaluateExpression(value, InspectScope, expression, true) == kEvalOk) return true;
  SetError(kMsgBadData, ErrorKind::Message);
  return false;
}

std::optional<std::pair<std::int32_t, std::int32_t>> ParseIndexRange(std::string_view text) {
  std::string first(text), second;
  const std::optional<std::size_t> comma = FindScopeComma(text);
  if (comma) {
    first = std::string(text.substr(0, *comma));
    second = std::string(text.substr(*comma + 1));
  }
  auto pure = [](const std::string& part) -> std::optional<std::int32_t> {
    ValueRecord value;
    // Located values are refused as bounds, so an index has to be a pure number.
    if (ExpressionEvaluator().EvaluateExpression(value, InspectScope, part, false) != kEvalOk || value.IsLocated())
      return std::nullopt;
    return static_cast<std::int32_t>(value.value);
  };
  const std::optional<std::int32_t> a = pure(first);
  // A single index serves as both bounds, so the order check below passes for it.
  const std::optional<std::int32_t> b = comma ? pure(second) : a;
  if (!a || !b || *b < *a) {
    SetError(kMsgBadData, ErrorKind::Message);
    return std::nullopt;
  }
  // With a comma the end is exclusive: "2,5" gives 2 and 6, and "2,2" gives 2 and 3. A single "3"
  // gives 3 and 3, so callers can tell the two forms apart.
  return std::make_pair(*a, comma ? *b + 1 : *a);
}

}  // namespace melotax
