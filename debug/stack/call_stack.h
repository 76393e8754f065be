// The call-stack walker: from the stopped target's registers, frame by
// frame to the callers. The function holding a frame's PC comes from the
// symbols; its prologue (debug/stack/prologue_scan.h) tells how big its frame
// is and where it saved the return address and the callee-saved registers;
// the program's own description of the frame base, where it gives one, says
// where the frame's caller left the stack pointer at every instruction.
//
// One walker serves the K command, the back-trace window, the stop report,
// the call trace, the ?n frame words, the "@" target of G and the look-up of
// local variables in any active frame. Every user starts it afresh.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "debug/stack/prologue_scan.h"
#include "symbols/database/scopes.h"
#include "symbols/database/symbol_db.h"

namespace melotax {

// What the walk reads of the target.
class CallStackTarget {
 public:
  virtual ~CallStackTarget() = default;
  // The register image: R0-R31, then PC, HI, LO.
  virtual std::uint32_t Register(unsigned n) = 0;
  // A word of target memory (all ones where there is none).
  virtual std::uint32_t ReadWord(std::uint32_t address) = 0;
  // The user asked to stop (the break key) while the walk looks for a return address.
  virtual bool BreakRequested() { return false; }
};

inline constexpr unsigned kBacktraceRegisterCount = 40;
inline constexpr unsigned kBacktracePcSlot = 32;
// Stack words tried for a return address that is not the program's code.
inline constexpr int kReturnAddressScanWords = 32;
// Frames a search for an active function walks at most.
inline constexpr int kActiveFrameSearchLimit = 100;

// Step modes.
enum BacktraceMode : int {
  kStepPrint = 0,        // print the frame line on the console
  kStepCallTrace = 1,    // the call trace's line (only at a function's first instruction)
  kStepQuiet = 2,        // no text; returns the argument count + 1
  kStepStopReport = 3,   // the stop line (only at a function's first instruction)
  kStepTextLine = 4,     // the frame line for a text buffer
  kStepFrameSearch = 5,  // no text; returns 1
};
inline constexpr int kStepLinePrefix = 0x1000;  // the line starts with file, line and address
inline constexpr int kStepModeMask = 0x0FFF;

// Frame flags.
inline constexpr std::uint16_t kFrameAtEntry = 0x0001;  // the arguments are still where the caller put them
inline constexpr std::uint16_t kFrameListing = 0x8000;  // the frame's parameters are being listed

struct BacktraceFrame {
  std::uint32_t functionStart = 0;
  std::uint16_t flags = 0;
  std::uint32_t argumentCount = 0;
  TypeIndex functionType = 0;  // 0 when unknown or below 512
};

struct BacktraceState {
  std::uint32_t framePc = 0;  // the frame being examined
  std::uint32_t frameSp = 0;
  std::uint32_t startingSp = 0;  // the SP at the start of the walk
  std::uint32_t frameBase = 0;   // where the last frame stepped counts its variables from
  bool stopped = false;          // main reached, no progress, or no return address found
  bool innermost = true;         // the frame is the one the target stopped in
  // The registers as seen from the frame being examined, and where inner
  // frames saved them (0: not saved; else the stack slot).
  std::array<std::uint32_t, kBacktraceRegisterCount> registers{};
  std::array<std::uint32_t, kBacktraceRegisterCount> saveLocations{};
  BacktraceFrame frame;
};

// While a frame is at its entry the caller's argument registers a0-a3 hold
// what the prologue will store in the first four words of the argument
// area: reads of those words see the registers (a structure passed by value,
// a long long in a register pair).
struct ArgumentOverlay {
  std::uint32_t base = 0;  // the argument area, at the frame's canonical frame address
  std::array<std::uint32_t, 4> words{};
  std::uint32_t pc = 0, sp = 0;  // the registers it was taken at, so it ends with the stop
};

// The parameters of a frame as the back-trace shows them ("name = value"
// pairs separated by ","), listed from the function's scope block with the
// frame's registers in force; empty when nothing could be listed.
using FrameArgumentLister = std::function<std::string(std::uint32_t functionBlock, const ActiveFrame& frame)>;

class CallStack {
 public:
  CallStack(SymbolDb& db, CallStackTarget& target, FrameArgumentLister arguments)
      : db_(&db), target_(&target), arguments_(std::move(arguments)) {}

  // The toolchain kind (the -X option): picks the frame base of functions
  // whose frame base the program does not describe.
  void SetToolchain(std::uint16_t kind) { toolchain_ = kind; }
  // Whether frame texts enclose the function name in the console's attribute escapes.
  void SetHighlight(bool highlight) { highlight_ = highlight; }

  // A fresh walk from the register image.
  void Start();
  // The name of the function holding the address, or none; sets the frame's
  // function start, type and argument count.
  std::optional<std::string> FindFunctionFrame(std::uint32_t address);
  // Moves the walk to the caller; see BacktraceMode for the result. The
  // frame's text goes to *line in the printing modes.
  int Step(int mode, std::string* line = nullptr);
  // The frame of the function holding the address on the current call chain,
  // its registers and frame base in force for variable look-ups; none when
  // the function is not on the chain within kActiveFrameSearchLimit frames.
  std::optional<ActiveFrame> FindActiveFrame(std::uint32_t codeAddress);
  // One step from the PC: the argument count + 1 of the function there, 0
  // when none holds the PC. The caller's return address is then FramePc().
  int FindCallerReturn();
  // Argument word n of the function the last FindCallerReturn stepped out of.
  std::uint32_t ReadFrameWord(unsigned n);

  std::uint32_t FramePc() const { return state_.framePc; }
  const BacktraceState& State() const { return state_; }
  // A register as seen from the frame being examined; the slot an inner
  // frame saved it in.
  std::uint32_t FrameRegister(unsigned n) const { return n < kBacktraceRegisterCount ? state_.registers[n] : 0; }
  std::optional<std::uint32_t> SavedRegisterSlot(unsigned n) const;
  // The argument registers in force for the frame being examined, if it is at its entry.
  const std::optional<ArgumentOverlay>& Overlay() const { return overlay_; }

  // Whether an address lies in the program's code.
  bool InProgramCode(std::uint32_t address) const;

  // Whether a function name is main (or _main, in any case): the walk ends after it.
  static bool NamesMain(std::string_view name);

 private:
  // How the frame being examined unwinds, found before the state moves.
  struct Unwind {
    std::uint32_t lookupPc = 0;   // names the frame's code: the PC, or the call site in a caller
    std::uint32_t callerSp = 0;   // the frame's canonical frame address
    std::uint32_t ownSp = 0;      // the SP after the frame's allocation
    std::uint32_t frameBase = 0;  // where its variables are counted from
    std::uint32_t returnAddress = 0;
    bool returnFromStack = false;  // read from the frame's save slot (else the RA register)
    bool atEntry = false;
    PrologueFacts prologue;
  };

  Unwind Examine(std::uint32_t lookupPc) const;
  std::uint32_t ToolchainFrameBase(const Unwind& u) const;
  std::string FrameText(const std::string& name, bool withLinePrefix) const;
  std::string ArgumentText(const Unwind& u);
  void Commit(const Unwind& u);
  // A return address outside the program's code: the stack words above are
  // tried in its place.
  void ScanForReturnAddress();
  ActiveFrame FrameOf(const Unwind& u) const;
  // The frame's argument registers over its argument area, while it is at its entry.
  void CoverArguments(const Unwind& u);
  std::uint32_t FunctionBlock() const;

  SymbolDb* db_;
  CallStackTarget* target_;
  FrameArgumentLister arguments_;
  std::uint16_t toolchain_ = 16;
  bool highlight_ = false;
  BacktraceState state_;
  bool lastAtEntry_ = false;  // of the frame the last step left
  std::optional<ArgumentOverlay> overlay_;
};

}  // namespace melotax
