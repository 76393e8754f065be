/*
 * Walks the call stack of a stopped target from its registers, one frame at a time towards the
 * callers. Each step names the function holding the PC, works out how its frame unwinds without
 * moving anything, builds the frame's text, and only then moves the registers, SP and PC on to the
 * caller. The walk's position lives in one shared state, which a fresh start resets, so two walks
 * cannot be interleaved. The finder of an active function uses the same steps but halts on the
 * frame it wants, leaving that frame's registers in force.
 */
#include "debug/stack/call_stack.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace melotax {

namespace {

constexpr unsigned kStackPointer = 29;
constexpr unsigned kFirstArgument = 4;
constexpr unsigned kArgumentRegisters = 4;
constexpr int kArgumentWordsShown = 10;
constexpr std::uint8_t kDwarfFormat = 1;
constexpr char kEscape = '\xFF';

// Toolchain kinds (the -X option) whose frame bases differ.
enum : std::uint16_t { kToolchainC = 1, kToolchainGnu = 4, kToolchainCw = 6, kToolchainV = 7 };

// A function type's descriptor: 'u', 128, optionally 131 and the return
// type (four bytes) or the byte of a void result, then optionally 'd' and
// the argument count.
std::uint32_t ArgumentCountOf(const TypeTable& types, TypeIndex type) {
  const std::string_view d = types.Descriptor(type);
  // A count of 0 covers a type that is no function, a descriptor without a count and a cut-off one
  // alike.
  if (d.size() < 2 || static_cast<std::uint8_t>(d[0]) != desc::kFunction) return 0;
  std::size_t at = 2;
  // Worked example: 'u', 128, 131, four type bytes, 'd', 3 moves the position from 2 to 7, where
  // 'd' is found, and the 3 after it is the result.
  if (at < d.size() && static_cast<std::uint8_t>(d[at]) == desc::kTypeRef)
    at += 5;
  else if (at < d.size() && static_cast<std::uint8_t>(d[at]) == desc::kReturnsVoid)
    at += 1;
  if (at + 1 < d.size() && d[at] == 'd') return static_cast<std::uint8_t>(d[at + 1]);
  return 0;
}

// Both forms put the colon before the address in the same column for file names of up to 12
// characters, so addresses line up. A longer name pushes it right, and the buffer cuts the whole
// prefix at 63 characters.
std::string LinePrefix(SymbolDb& db, std::uint32_t address) {
  char buffer[64];
  if (std::optional<AddressLine> line = db.modules.AddressToLineText(address))
    std::snprintf(buffer, sizeof buffer, "%-12s:%4u : %08X ", line->fileName.c_str(), unsigned(line->line),
                  unsigned(address));
  else
    std::snprintf(buffer, sizeof buffer, "                  : %08X ", unsigned(address));
  return buffer;
}

}  // namespace

void CallStack::Start() {
  state_ = {};
  for (unsigned n = 0; n < kBacktraceRegisterCount; ++n) state_.registers[n] = target_->Register(n);
  state_.framePc = state_.registers[kBacktracePcSlot];
  state_.frameSp = state_.startingSp = state_.registers[kStackPointer];
  lastAtEntry_ = false;
  overlay_.reset();
}

// The old overlay goes first, so a frame that fails the test below is left with none. The words
// come from the walk's registers, which are still the target's own here because only the innermost
// frame can be at its entry.
void CallStack::CoverArguments(const Unwind& u) {
  overlay_.reset();
  // Only where the program describes the frame base: there the argument
  // area is at the frame base, as the variables' offsets count it.
  if (!u.atEntry || !db_->frameBases.RuleAt(u.lookupPc)) return;
  ArgumentOverlay overlay;
  overlay.base = u.frameBase;
  for (unsigned i = 0; i < kArgumentRegisters; ++i) overlay.words[i] = state_.registers[kFirstArgument + i];
  overlay.pc = target_->Register(kBacktracePcSlot);
  overlay.sp = target_->Register(kStackPointer);
  overlay_ = overlay;
}

// Looks among the globals and the statics and takes the candidate that starts higher; on a tie the
// global wins. With a global at 80010000 and a static at 80010100, address 80010120 belongs to the
// static. When neither fits, the frame fields keep their former values.
std::optional<std::string> CallStack::FindFunctionFrame(std::uint32_t address) {
  GlobalSymbolTable& globals = db_->globals;
  std::uint32_t globalRecord = 0, globalAddress = 0;
  if (const std::uint32_t position = globals.FindIndexByAddress(address)) {
    // Both the position and the record number count from 1, so that 0 can mean none; position 1 is
    // therefore rank 0.
    globalRecord = globals.RecordAtRank(position - 1) + 1;
    globalAddress = globals.Record(globalRecord).address;
    if (globalAddress > address || globalAddress == GlobalSymbolTable::kDeleted) globalRecord = 0;
  }
  const std::uint32_t staticIndex = db_->scopes.FindStaticByAddress(address, address);
  const bool useStatic = staticIndex != 0 && db_->scopes.Record(staticIndex).value <= address &&
                         (globalRecord == 0 || db_->scopes.Record(staticIndex).value > globalAddress);
  if (!useStatic && globalRecord == 0) return std::nullopt;
  TypeIndex type;
  std::string name;
  if (useStatic) {
    const ScopeRecord& r = db_->scopes.Record(staticIndex);
    state_.frame.functionStart = r.value;
    type = r.type;
    name = db_->scopes.RecordName(staticIndex);
  } else {
    state_.frame.functionStart = globalAddress;
    type = globals.Record(globalRecord).type;
    name = globals.Name(globalRecord);
  }
  // Without a usable type the argument count is 0 too, so such a frame is shown with empty
  // brackets.
  state_.frame.functionType = type >= kFirstDerivedType && !db_->settings.symbolAreaFull ? type : 0;
  state_.frame.argumentCount = state_.frame.functionType ? ArgumentCountOf(db_->types, type) : 0;
  return name;
}

bool CallStack::InProgramCode(std::uint32_t address) const {
  const SymbolSettings& s = db_->settings;
  // The unsigned difference wraps for an address below the start, so one comparison checks both
  // ends. With start 80010000 and length 2000 (hex), 8000FFFC gives FFFFFFFC and 80012000 gives
  // 2000; both are outside.
  return address - s.codeRangeStart < s.codeRangeLength;
}

// Relies on FindFunctionFrame having just set the function start. It changes no walk state, so the
// text can still be built from the frame's own registers before Commit.
CallStack::Unwind CallStack::Examine(std::uint32_t lookupPc) const {
  Unwind u;
  u.lookupPc = lookupPc;
  const std::uint32_t start = state_.frame.functionStart;
  // The scans stop before this PC, so only saves that have already run are counted. In a caller it
  // is the return address, which also takes in the delay slot of the call.
  const std::uint32_t pc = state_.framePc;
  auto read = [this](std::uint32_t address) { return target_->ReadWord(address); };

  // While the PC is still in the function's opening line the arguments are
  // where the caller put them: the prologue has not stored them yet.
  std::uint32_t entryEnd = start + 4;
  // The next line's address is believed only within 32 words of the start; otherwise the entry is
  // the first instruction alone. With start 80010000 and the next line at 80010014, a PC up to
  // 80010010 counts as at the entry.
  if (std::optional<std::uint32_t> next = db_->modules.NextLineAddress(start))
    if (*next > start && *next - start <= 4 * kPrologueWordLimit) entryEnd = *next;
  u.atEntry = state_.innermost && pc >= start && pc < entryEnd;

  const std::optional<FrameBaseRule> rule = db_->frameBases.RuleAt(lookupPc);
  u.prologue = ScanPrologue(start, pc, read);
  // A frame set up after some early work (an optimised function's early
  // exit): the description tells where the allocation happens.
  if (!u.prologue.allocationAddress && rule && rule->reg == kStackPointer && rule->offset > 0) {
    for (const FrameBaseRule& r : db_->frameBases.RulesOf(lookupPc)) {
      // A rule with the current offset begins just after the instruction that made it true, so the
      // allocation should be the word before r.low. The lower bound on r.low keeps that word
      // inside the function. Only the first fitting rule is tried.
      if (r.reg != kStackPointer || r.offset != rule->offset || r.low < start + 4) continue;
      if (prologue_words::IsFrameAllocation(read(r.low - 4))) u.prologue = ScanPrologue(r.low - 4, pc, read);
      break;
    }
  }
  // Where the program describes the frame, its description says whether the
  // frame exists at this instruction (an early exit never allocates it).
  const bool allocated = rule ? !(rule->reg == kStackPointer && rule->offset <= 0) && u.prologue.allocationAddress
                              : u.prologue.FrameAllocatedAt(pc);
  // With the slots cleared, the return address comes from the RA register and Commit restores
  // nothing from the stack.
  if (!allocated) u.prologue.saveOffset = {};
  if (rule)
    u.callerSp = (rule->reg == kStackPointer ? state_.frameSp : state_.registers[rule->reg]) +
                 static_cast<std::uint32_t>(rule->offset);
  else
    u.callerSp = allocated ? state_.frameSp + u.prologue.frameSize : state_.frameSp;
  // Counted down from the caller's SP, so the slots are right even when the rule uses another
  // register than SP. With a caller SP of 801FFF00 and a frame of 40 bytes this is 801FFED8, and
  // an RA saved at offset 36 is read from 801FFEFC.
  u.ownSp = allocated ? u.callerSp - u.prologue.frameSize : u.callerSp;

  if (const std::optional<std::int32_t> slot = u.prologue.saveOffset[kReturnAddressRegister]) {
    u.returnAddress = target_->ReadWord(u.ownSp + static_cast<std::uint32_t>(*slot));
    u.returnFromStack = true;
  } else {
    u.returnAddress = state_.registers[kReturnAddressRegister];
  }
  // Comes last because ToolchainFrameBase reads callerSp and ownSp.
  u.frameBase = rule ? u.callerSp : ToolchainFrameBase(u);
  return u;
}

// The frame base of a function whose frame base the program does not
// describe, by the toolchain that built it.
std::uint32_t CallStack::ToolchainFrameBase(const Unwind& u) const {
  const bool dwarf = db_->settings.debugFormat & kDwarfFormat;
  const bool firstInstruction = state_.innermost && state_.framePc == state_.frame.functionStart;
  if (toolchain_ == kToolchainCw || toolchain_ == kToolchainV || (toolchain_ == kToolchainGnu && dwarf)) {
    // At the first instruction the allocation has not run, so its size is taken from a scan of the
    // whole prologue, regardless of the PC. SP 801FFF00 with a 40-byte frame gives 801FFED8, the
    // value ownSp has once the frame exists.
    if (!firstInstruction) return u.ownSp;
    const PrologueFacts whole =
        ScanPrologue(state_.frame.functionStart, state_.frame.functionStart + 4 * kPrologueWordLimit,
                     [this](std::uint32_t a) { return target_->ReadWord(a); });
    return state_.frameSp - whole.frameSize;
  }
  // The scan ignores the PC, so the base does not shift when the store of RA executes: a caller SP
  // of 801FFF00 gives 801FFEFC in a function that saves RA.
  if (toolchain_ == kToolchainC) {
    const PrologueFacts whole =
        ScanPrologue(state_.frame.functionStart, state_.frame.functionStart + 4 * kPrologueWordLimit,
                     [this](std::uint32_t a) { return target_->ReadWord(a); });
    return u.callerSp - (whole.saveOffset[kReturnAddressRegister] ? 4u : 0u);
  }
  return u.callerSp;
}

// Climbs from the innermost scope at the function start to the outermost one. The guard ends the
// climb if the scope links form a loop; 0 means no scope, and ArgumentText then falls back to
// plain words.
std::uint32_t CallStack::FunctionBlock() const {
  ScopeTable& scopes = db_->scopes;
  std::uint32_t block = scopes.InnermostScopeOf(state_.frame.functionStart);
  for (int guard = 0; block && guard < 1000; ++guard) {
    const std::uint32_t outer = scopes.OuterScope(block);
    if (!outer) break;
    block = outer;
  }
  return block;
}

ActiveFrame CallStack::FrameOf(const Unwind& u) const {
  return ActiveFrame{u.lookupPc, u.frameBase, u.atEntry, state_.frame.argumentCount};
}

std::string CallStack::FrameText(const std::string& name, bool withLinePrefix) const {
  std::string text = withLinePrefix ? LinePrefix(*db_, state_.framePc) : std::string();
  text += db_->SymbolText(name, static_cast<std::int32_t>(state_.framePc - state_.frame.functionStart), false,
                          state_.framePc, highlight_);
  return text;
}

// Must run before Commit, while the registers are still this frame's. The listing flag and the
// overlay are in force only around the lister call, so later reads see plain memory again.
std::string CallStack::ArgumentText(const Unwind& u) {
  if (state_.frame.functionType) {
    if (const std::uint32_t block = FunctionBlock()) {
      state_.frame.flags |= kFrameListing;
      CoverArguments(u);
      std::string listed = arguments_ ? arguments_(block, FrameOf(u)) : std::string();
      overlay_.reset();
      state_.frame.flags &= static_cast<std::uint16_t>(~kFrameListing);
      return listed;
    }
  }
  std::string words;
  // Reached with a count above 0 only for a function whose type is known but which has no scope
  // block; at most ten words are shown.
  const std::uint32_t count = std::min<std::uint32_t>(state_.frame.argumentCount, kArgumentWordsShown);
  for (std::uint32_t i = 0; i < count; ++i) {
    char word[16];
    std::snprintf(word, sizeof word, "%s%08x", i ? "," : "", unsigned(target_->ReadWord(u.callerSp + 4 * i)));
    words += word;
  }
  return words;
}

// Registers without a slot keep their value, since the function had not saved them. A slot
// recorded by an inner frame is replaced when this frame saved the same register, because the
// caller's value now lies here.
void CallStack::Commit(const Unwind& u) {
  for (unsigned reg = 0; reg < 32; ++reg) {
    const std::optional<std::int32_t> slot = u.prologue.saveOffset[reg];
    if (!slot) continue;
    const std::uint32_t at = u.ownSp + static_cast<std::uint32_t>(*slot);
    state_.registers[reg] = target_->ReadWord(at);
    state_.saveLocations[reg] = at;
  }
  state_.frameSp = state_.registers[kStackPointer] = u.callerSp;
  state_.framePc = state_.registers[kBacktracePcSlot] = u.returnAddress;
  state_.frameBase = u.frameBase;
  state_.innermost = false;
  lastAtEntry_ = u.atEntry;
}

// Treats each word from the caller's SP upwards as a return address and leaves SP just above the
// one accepted: from 801FFF00, a hit at 801FFF08 leaves 801FFF0C. A misaligned SP is not read. A
// break or 32 misses stop the walk.
void CallStack::ScanForReturnAddress() {
  for (int i = 0; i < kReturnAddressScanWords; ++i) {
    if (target_->BreakRequested()) break;
    const std::uint32_t sp = state_.frameSp;
    const std::uint32_t word = (sp & 3u) != 0 ? 0xFFFFFFFCu : target_->ReadWord(sp);
    state_.frameSp = state_.registers[kStackPointer] = sp + 4;
    state_.framePc = state_.registers[kBacktracePcSlot] = word;
    if (InProgramCode(word)) return;
  }
  state_.stopped = true;
}

bool CallStack::NamesMain(std::string_view name) {
  // Only one underscore is dropped, so "__main" does not end the walk.
  if (!name.empty() && name.front() == '_') name.remove_prefix(1);
  if (name.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != "MAIN"[i]) return false;
  return true;
}

// A result of 0 means no function was found, or the mode wants a first instruction and this is not
// one; the walk has not moved then. A step that sets the stopped flag still returns its normal
// result, so callers must test both.
int CallStack::Step(int mode, std::string* line) {
  const int m = mode & kStepModeMask;
  const bool withLinePrefix = mode & kStepLinePrefix;
  // A caller's PC is its return address, which may lie beyond the function when the call is its
  // last code. Four bytes back is the call's delay slot, still inside it.
  const std::uint32_t lookupPc = state_.innermost ? state_.framePc : state_.framePc - 4;
  const std::optional<std::string> name = FindFunctionFrame(lookupPc);
  if (!name) return 0;
  const bool firstInstruction = state_.innermost && state_.framePc == state_.frame.functionStart;
  state_.frame.flags = firstInstruction ? kFrameAtEntry : 0;
  if ((m == kStepCallTrace || m == kStepStopReport) && !firstInstruction) return 0;

  const Unwind u = Examine(lookupPc);
  if (u.atEntry) state_.frame.flags |= kFrameAtEntry;
  const std::string text = FrameText(*name, withLinePrefix);
  if (line != nullptr && m != kStepQuiet && m != kStepFrameSearch) {
    std::string shown = text;
    if (shown.size() > 1 && shown[0] == kEscape && shown[1] == '_') shown.erase(1, 1);
    *line = (m == kStepStopReport ? "\n" : m == kStepTextLine ? " " : "") + shown + "(" + ArgumentText(u) + ")";
    if (m == kStepCallTrace) *line += '\r';
  }
  const std::uint32_t argumentCount = state_.frame.argumentCount;
  // Taken before Commit overwrites them, for the progress test below.
  const std::uint32_t previousPc = state_.framePc, previousSp = state_.frameSp;
  Commit(u);
  // No progress ends the walk; a recursive call returns to the same PC on a
  // deeper stack, which is progress.
  if (NamesMain(*name) || (state_.framePc == previousPc && state_.frameSp == previousSp)) state_.stopped = true;
  // A return address that is not the program's code: one read from the
  // frame was overwritten, and the words above are tried in its place; a
  // function without a frame whose RA register names no code (the start
  // file) has no caller to look for.
  if (!state_.stopped && !InProgramCode(state_.framePc)) {
    if (u.returnFromStack)
      ScanForReturnAddress();
    else
      state_.stopped = true;
  }
  if (m == kStepFrameSearch) return 1;
  // The added 1 tells a function without arguments (1) from no function at all (0).
  if (m == kStepQuiet) return static_cast<int>(argumentCount) + 1;
  return 1;
}

std::optional<ActiveFrame> CallStack::FindActiveFrame(std::uint32_t codeAddress) {
  if (!FindFunctionFrame(codeAddress)) return std::nullopt;
  // Copied now because Start clears the frame found above.
  const std::uint32_t wanted = state_.frame.functionStart;
  Start();
  for (int frames = 0; frames < kActiveFrameSearchLimit; ++frames) {
    const std::uint32_t lookupPc = state_.innermost ? state_.framePc : state_.framePc - 4;
    const std::optional<std::string> name = FindFunctionFrame(lookupPc);
    if (!name) return std::nullopt;
    // Tested before stepping, so main itself can be found, and a recursive function gives its
    // innermost call. The walk stays on this frame, which keeps its registers in force.
    if (state_.frame.functionStart == wanted) {
      const Unwind u = Examine(lookupPc);
      state_.frameBase = u.frameBase;
      state_.frame.flags = u.atEntry ? kFrameAtEntry : 0;
      CoverArguments(u);
      return FrameOf(u);
    }
    if (Step(kStepFrameSearch) == 0 || state_.stopped) return std::nullopt;
  }
  return std::nullopt;
}

int CallStack::FindCallerReturn() {
  Start();
  return Step(kStepQuiet);
}

// Valid only right after FindCallerReturn, which leaves SP at the caller's value. Commit restores
// callee-saved registers only, so a0-a3 still hold the entry values. Word 4 is read at SP + 16.
std::uint32_t CallStack::ReadFrameWord(unsigned n) {
  // Still at the entry, the first four argument words are in a0-a3.
  if (lastAtEntry_ && n < kArgumentRegisters) return state_.registers[kFirstArgument + n];
  return target_->ReadWord(state_.frameSp + 4 * n);
}

std::optional<std::uint32_t> CallStack::SavedRegisterSlot(unsigned n) const {
  // Commit records slots for registers 0 to 31 only, so the PC slot and those above it give none.
  if (n >= kBacktraceRegisterCount || state_.saveLocations[n] == 0) return std::nullopt;
  return state_.saveLocations[n];
}

}  // namespace melotax
