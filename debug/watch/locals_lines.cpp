/*
 * Builds the rows of the local variables at the PC and keeps a short history of how the list
 * looked in other scopes. BuildLocalsList clears the tree, finds the active frame, lets
 * SwitchScope swap expansions and window position, and then has the symbol lister call back once
 * per variable to add a root row. The switch has to come before the first row, because AddRoot
 * consults the expansion set while it adds. GetLocalsLine and LocalsNodeExpand then work on the
 * rows of the latest build. The tree, the current block and the history are shared by these
 * functions.
 */
#include "debug/watch/locals_lines.h"

#include <cstdio>
#include <deque>
#include <iterator>
#include <set>

#include "debug/registers/register_table.h"
#include "debug/stack/stack_lines.h"
#include "debug/watch/tree_list.h"
#include "debug/watch/value_lines.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"
#include "symbols/bindings/kernel_binding.h"
#include "symbols/bindings/symbol_listing.h"
#include "symbols/eval/value_format.h"

namespace melotax {

namespace {

constexpr int kExpressionRequest = 0x8000;
constexpr std::uint16_t kTargetRunning = 1;
constexpr unsigned kPcRegister = 32;
constexpr unsigned kFirstFpuRegister = 32;
constexpr std::size_t kRememberedScopes = 5;
constexpr std::size_t kRememberedExpansions = 10;

// What the window showed in one scope.
struct ScopeView {
  std::uint32_t block = 0;
  int topLine = 0;
  int cursorLine = 0;
  std::set<std::string> expanded;
};

TreeList localsTree;
// Zero means no scope has been shown yet, so the first switch has nothing to save.
std::uint32_t currentBlock = 0;
std::deque<ScopeView> memory;  // most recent first

// Moves to the scope of `block`: the one left is remembered, a remembered
// one comes back with its expansions and position.
void SwitchScope(std::uint32_t block, int& topLine, int& cursorLine) {
  // Within one scope the caller's position and the open nodes stay untouched, as after a step
  // inside the same block.
  if (block == currentBlock) return;
  if (currentBlock != 0) {
    ScopeView left{currentBlock, topLine, cursorLine, {}};
    // The keys come in the sorted order of the set, so with more than ten nodes open the first ten
    // in text order are kept, not the latest ones.
    for (const std::string& key : localsTree.Expanded()) {
      if (left.expanded.size() == kRememberedExpansions) break;
      left.expanded.insert(key);
    }
    // Dropping an older view of the same block first keeps one entry per block, so a scope visited
    // repeatedly cannot push out the others.
    std::erase_if(memory, [&](const ScopeView& v) { return v.block == currentBlock; });
    memory.push_front(std::move(left));
    if (memory.size() > kRememberedScopes) memory.pop_back();
  }
  currentBlock = block;
  localsTree.ForgetExpansions();
  // A scope with no remembered view starts at the top with everything closed; the loop below
  // overwrites this when it finds one.
  topLine = cursorLine = 0;
  for (auto it = memory.begin(); it != memory.end(); ++it) {
    if (it->block != block) continue;
    topLine = it->topLine;
    cursorLine = it->cursorLine;
    localsTree.SetExpanded(it->expanded);
    // The view leaves the history while its scope is current and is saved afresh when that scope
    // is left.
    memory.erase(it);
    break;
  }
}

// "[FP-0010] ", "[     R16] " or "[8001    ] " before the name, by the window's option.
std::string LocationColumn(const ValueRecord& v) {
  char text[32];
  if (v.locationKind == kFrameLocation) {
    const auto offset = static_cast<std::int32_t>(v.location);
    // An offset of -16 prints as "[FP-0010] " and 16 as "[FP+0010] ". Widening to 64 bits before
    // negating keeps the lowest 32-bit offset from overflowing.
    std::snprintf(text, sizeof text, offset < 0 ? "[FP-%04lx] " : "[FP+%04lx] ",
                  static_cast<unsigned long>(offset < 0 ? -static_cast<std::int64_t>(offset) : offset));
  } else if (v.locationKind == kRegisterLocation) {
    char name[16];
    // Locations from 32 up are floating point registers, so 35 shows as FR3; lower ones take their
    // name from the register table.
    if (v.location >= kFirstFpuRegister)
      std::snprintf(name, sizeof name, "FR%u", unsigned(v.location - kFirstFpuRegister));
    else
      std::snprintf(name, sizeof name, "%s", RegisterRowAt(static_cast<int>(v.location)).name);
    std::snprintf(text, sizeof text, "[%7s] ", name);
  } else {
    std::snprintf(text, sizeof text, "[%04x   ] ", unsigned(v.location & 0xFFFF));
  }
  return text;
}

}  // namespace

int BuildLocalsList(int& topLine, int& cursorLine) {
  localsTree.Begin();
  // The rows are already cleared here, but expansions and history survive until the target stops
  // again.
  if (TargetRunState & kTargetRunning) return 0;
  const std::uint32_t pc = EvaluatorEnvironment().ReadRegister(kPcRegister);
  RunUnderNestedErrorTrap([&] {
    const std::optional<ActiveFrame> frame = EvaluatorEnvironment().FindActiveFrame(pc);
    if (!frame) return;
    SwitchScope(Symbols().scopes.InnermostScopeOf(frame->pc), topLine, cursorLine);
    Evaluator& evaluator = ExpressionEvaluator();
    StringTextSink unused;
    ValueFormatter formatter(Symbols(), EvaluatorEnvironment(), evaluator.Access(), unused);
    SymbolLister lister(Symbols(), EvaluatorEnvironment(), evaluator.Access(), formatter, unused, [] { return false; });
    int root = 0;
    lister.blockVisitor = [&](const BlockVariable& variable) {
      if (localsTree.Full()) return ListLineResult::Stop;
      std::string line = "  ";
      if (ListViewOptions.locals & kLocalsOffsetColumn) line += LocationColumn(variable.value);
      line += variable.name + " = ";
      std::optional<ValueRecord> value;
      if (variable.valid) value = variable.value;
      std::string valueText = "????";
      RunUnderNestedErrorTrap([&] {
        if (value) valueText = ValueText(*value);
        localsTree.AddRoot(root, line + valueText, 0, variable.name, value);
      });
      // The number advances for an invalid variable too. It is part of the expansion key, so two
      // variables of the same name in nested blocks open independently.
      ++root;
      return ListLineResult::Listed;
    };
    lister.ListBlockSymbols(pc, "");
  });
  return localsTree.Count();
}

std::string GetLocalsLine(int n) {
  // A request for 0x8003 returns the expression of node 3; a node number out of range gives an
  // empty string.
  if (n & kExpressionRequest) {
    const TreeNode* node = localsTree.Node(n & ~kExpressionRequest);
    return node ? node->expression : std::string();
  }
  return localsTree.Line(n);
}

int LocalsNodeExpand(bool set, int n) { return localsTree.NodeFlags(n, set); }

void ForgetLocalsMemory() {
  memory.clear();
  // With the block back at zero, the next build does not store the old program's scope in the
  // history.
  currentBlock = 0;
  localsTree.Begin();
  localsTree.ForgetExpansions();
}

}  // namespace melotax
