/*
 * Runs the loops and conditionals of the macro language, in two different ways. A loop first
 * collects its whole body as text in a CollectedBlock and then runs that text once per pass in one
 * MacroFrame. An IF collects nothing: the chosen branch runs as ordinary lines, and
 * SkipToElseOrEnd reads past the branches not chosen. IfDepth counts the open IFs, and IfLevel
 * falls below it once an ELSE part is entered or passed over. Arguments must be copied out of
 * StatementBuffer before body lines are collected or run, since those lines reuse it.
 */
#include "kernel/macro/block_statements.h"

#include <string>
#include <vector>

#include "kernel/macro/arguments.h"
#include "kernel/macro/macro_calls.h"
#include "kernel/macro/macro_store.h"
#include "kernel/macro/statement.h"
#include "kernel/services/error_report.h"

namespace melotax {

namespace {

// The ELSE forms are listed because they close one block and open another; SkipToElseOrEnd counts
// them both ways.
const char* const kBlockOpeners[] = {"{", "WHILE{", "DO{", "IF{", "}ELSEIF{", "FOR{", "}ELSE{", "REPEAT{"};

void Fail() { ErrorFlag = ErrFailed; }

std::string Argument(int i) {
  const char* arg = StatementBuffer.argv[static_cast<std::size_t>(i)];
  return arg != nullptr ? SkipBlanksPtr(arg) : "";
}

// Evaluates a condition in the numeric syntax; errors, and text the
// evaluator leaves over, set ErrorFlag.
std::uint32_t Evaluate(const std::string& text) {
  const char* end = nullptr;
  const std::uint32_t value = EvaluateNumber(text.c_str(), &end);
  if (end != nullptr && *SkipBlanksPtr(end) != '\0') Fail();
  return value;
}

// The condition is evaluated afresh for each pass. An error in it ends the loop and leaves
// ErrorFlag set for the caller.
bool KeepLooping(const std::string& condition) {
  if (ErrorFlag || MacroAbortState != 0) return false;
  const std::uint32_t value = Evaluate(condition);
  return !ErrorFlag && value != 0;
}

// A one-line body "text\r" (an argument in square brackets without them).
std::string OneLineBody(std::string text) {
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  return text.empty() ? std::string() : text + '\r';
}

// Runs a collected block as a loop body and releases the block afterwards.
class CollectedBlock {
 public:
  CollectedBlock() : mark_(MacroTextMark()), body_(CollectBlockBody()) {}
  ~CollectedBlock() {
    ReleaseMacroText(mark_);
    // State 2 is kept so that enclosing loops stop too; any other state ends with this loop.
    if (MacroAbortState != 2) MacroAbortState = 0;
  }
  // A copy would release the same macro text twice.
  CollectedBlock(const CollectedBlock&) = delete;
  CollectedBlock& operator=(const CollectedBlock&) = delete;

  void Run(MacroFrame& frame) const { RunBodyInFrame(frame, body_); }

 private:
  // Must stay declared before body_: members are initialised in this order, and the mark has to be
  // taken before the body is stored.
  std::size_t mark_;
  const char* body_;
};

bool StartsWithNoCase(const char* text, const char* prefix) { return MatchNoCase(prefix, text) != 0; }

}  // namespace

bool IsBlockOpener(const char* text) {
  for (const char* opener : kBlockOpeners)
    if (StartsWithNoCase(text, opener)) return true;
  return false;
}

void WhileForStatement(int mode) {
  // WHILE has its condition as argument 0. FOR has the start text as 0, the condition as 1 and the
  // step as 2.
  const int conditionArg = mode == BlockWhile ? 0 : 1;
  const int maxArgs = mode == BlockWhile ? 1 : 3;
  const std::string condition = Argument(conditionArg);
  if (condition.empty() || StatementBuffer.argc > maxArgs) return Fail();
  const std::string init = mode == BlockFor ? OneLineBody(Argument(0)) : std::string();
  const std::string step = mode == BlockFor ? OneLineBody(Argument(2)) : std::string();

  CollectedBlock block;
  MacroFrame frame;
  if (!init.empty()) RunBodyInFrame(frame, init.c_str());
  while (KeepLooping(condition)) {
    block.Run(frame);
    if (!step.empty() && MacroAbortState == 0) RunBodyInFrame(frame, step.c_str());
    // An error inside the body does not end the loop; only the condition or an abort does.
    ErrorFlag = 0;
  }
}

void DoWhileStatement() {
  if (StatementBuffer.argc > 1 || !Argument(0).empty()) return Fail();
  CollectedBlock block;
  // Collecting the block leaves its closing line in StatementBuffer. The condition is copied from
  // there before the first pass, which would overwrite it; 6 is the length of "}WHILE".
  const char* closing = StatementBuffer.argv[0];
  if (closing == nullptr || !StartsWithNoCase(closing, "}WHILE") || StatementBuffer.argc != 1) return Fail();
  const std::string condition = SkipBlanksPtr(closing + 6);
  if (condition.empty()) return Fail();
  MacroFrame frame;
  do {
    block.Run(frame);
    ErrorFlag = 0;
  } while (KeepLooping(condition));
}

void RepeatStatement() {
  if (StatementBuffer.argc < 1 || Argument(0).empty()) return Fail();
  MacroFrame frame;
  frame.TakeStatementArguments();
  // Every argument of the statement is a pass, not only the ten a frame keeps;
  // they are copied before the block's lines overwrite the statement buffer.
  std::vector<std::string> items;
  for (int i = 0; i < StatementBuffer.argc && i < kMaxArguments; ++i)
    items.emplace_back(i == 0 ? Argument(0) : StatementBuffer.argv[static_cast<std::size_t>(i)]);
  CollectedBlock block;
  for (const std::string& item : items) {
    if (MacroAbortState != 0) break;
    // "REPEAT{ a,b,c" makes three passes, with args[0] as a, b and then c; the other frame
    // arguments stay as taken.
    frame.args[0] = item;
    frame.present[0] = true;
    block.Run(frame);
    ErrorFlag = 0;
  }
}

void IfStatement() {
  const std::string condition = Argument(0);
  if (condition.empty()) return Fail();
  const std::uint32_t value = Evaluate(condition);
  if (ErrorFlag) return;
  // Counted only after the condition has been evaluated, so a bad condition leaves both counters
  // as they were.
  ++IfDepth;
  IfLevel = IfDepth;
  if (value == 0) SkipToElseOrEnd();
}

// count is the number of blocks open in the skipped text. A nested "IF{" raises it to 2, its
// "}ELSE{" goes to 3 and back to 2 and is ignored, and its "}" returns it to 1. Only then does a
// "}ELSE" belong to the IF being skipped, and a "}" brings 0 and ends it.
void SkipToElseOrEnd() {
  int count = 1;
  while (FetchBlockLine()) {
    ErrorFlag = 0;
    TokenizeStatement();
    const char* first = StatementBuffer.argv[0];
    if (first == nullptr) continue;
    if (IsBlockOpener(first)) ++count;
    if (first[0] == '}') --count;
    if (count == 0) {
      // The closing line is used up here and EndBlockStatement does not see it, so the IF is
      // closed here.
      --IfDepth;
      IfLevel = IfDepth;
      return;
    }
    if (count == 1 && StartsWithNoCase(first, "}ELSE")) {
      if (IfDepth != IfLevel) {
        Fail();
        continue;
      }
      --IfLevel;
      if (StartsWithNoCase(first, "}ELSEIF{")) {
        // IfStatement counts the IF again, so the chain keeps one level however many "}ELSEIF{"
        // parts it has.
        --IfDepth;
        // The condition is the text after the name; run it as a new IF.
        StatementBuffer.argv[0] += 8;
        IfStatement();
      }
      return;
    }
  }
}

void ElseStatement() {
  // Reached when a chosen branch has run to its end: the remaining parts are then skipped.
  if (StatementBuffer.argc > 1 || IfDepth == 0 || IfDepth != IfLevel) return Fail();
  --IfLevel;
  SkipToElseOrEnd();
}

void SkipElsePart() { ElseStatement(); }

void EndBlockStatement() {
  if (StatementBuffer.argc > 1 || IfDepth == 0) return Fail();
  --IfDepth;
  IfLevel = IfDepth;
}

}  // namespace melotax
