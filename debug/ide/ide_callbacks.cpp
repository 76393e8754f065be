#include "debug/ide/ide_callbacks.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "access/register_image.h"
#include "access/run_access.h"
#include "access/target_memory.h"
#include "kernel/services/error_report.h"
#include "kernel/task/command_task.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"
#include "symbols/bindings/kernel_binding.h"
#include "symbols/database/symbol_db.h"

namespace melotax {

IdeHostHooks IdeHooks;

namespace {

constexpr int kWakeLimit = 1000;
constexpr std::uint32_t kInterfaceLevel = 1;
constexpr int kRegisterCount = 32;

std::uint32_t OnOwnerThread(const std::function<std::uint32_t()>& work) { return IdeHooks.onOwnerThread(work); }

bool RequestPending() { return IdeRequest.code != IdeRequestNone; }

// The target runs, or the callback comes from inside the command task (a
// status notice, or a message that a command's Windows call dispatched):
// the task's own state of the target is then half-way, so nothing reaches
// the target and nothing is left for the task.
bool Busy() { return TargetBusy != 0 || InCmdTask != 0; }

// A request for the task, unless the target runs or an earlier request is
// still there: nothing is left then. A stop is taken during a run, the IDE's
// own too (the task serves it at the run's next poll), unless another
// request still waits.
std::uint32_t LeaveRequest(std::uint32_t code, std::uint32_t parameter = 0, const char* text = "") {
  const bool refused = code == IdeUserBreak ? InCmdTask || (RequestPending() && IdeRequest.code != IdeRequestInService)
                                            : Busy() || RequestPending();
  if (refused) return IdeBusy;
  LeaveIdeRequest(code, parameter, text);
  WaitGuiRequest();
  return IdeDone;
}

// A target access under its own error trap; false when it failed: an error
// was pending before (nothing is tried then), it unwound, or it left a link
// error or a deferred error.
bool AccessTarget(const std::function<void()>& access) {
  if (KeyEvent.deferredError != 0) return false;
  const std::uint16_t savedFlag = ErrorFlag;
  ErrorFlag = 0;
  const bool finished = RunUnderNestedErrorTrap(access);
  const bool ok = finished && ErrorFlag == 0 && KeyEvent.deferredError == 0;
  ErrorFlag = savedFlag;
  return ok;
}

// Every byte of the block lies in the memory map.
bool InMemoryMap(std::uint32_t address, std::uint16_t length) {
  return length == 0 || ClipToMemoryMap(address, length, false) == length;
}

// The register image's word for a callback register number.
std::uint32_t* RegisterWord(std::uint16_t number) {
  if (number < kRegisterCount || number == IdeRegisterPc) return &RegisterImage.low[number];
  // The image holds HI before LO.
  if (number == IdeRegisterLo) return &RegisterImage.low[kSlotLo];
  if (number == IdeRegisterHi) return &RegisterImage.low[kSlotHi];
  if (number >= IdeRegisterCp0First && number <= IdeRegisterCp0Last)
    return &RegisterImage.cp0Low[number - IdeRegisterCp0First];
  return nullptr;
}

// A text the library passed in, read up to its NUL or the size limit.
std::string_view InText(const char* text, std::uint32_t limit) { return {text, strnlen(text, limit)}; }

// A name into the library's buffer of `size` bytes, cut to fit.
void OutText(char* out, std::uint32_t size, std::string_view text) {
  const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

struct FoundSymbol {
  std::uint32_t address;
  std::string name;
};

// The last global symbol at or below the address.
std::optional<FoundSymbol> SymbolAtOrBelow(std::uint32_t address) {
  const GlobalSymbolTable& globals = Symbols().globals;
  const std::uint32_t position = globals.FindIndexByAddress(address);
  if (position == 0) return std::nullopt;
  const std::uint32_t record = globals.RecordAtRank(position - 1) + 1;
  const std::uint32_t at = globals.Record(record).address;
  if (at == GlobalSymbolTable::kDeleted || at > address) return std::nullopt;
  return FoundSymbol{at, globals.Name(record)};
}

// --- the slots -------------------------------------------------------------

std::uint32_t Done() { return IdeDone; }
std::uint32_t NotSupported() { return IdeNotSupported; }

std::uint32_t GetInterfaceLevel(std::uint32_t, std::uint32_t, std::uint32_t* out) {
  if (!out) return IdeNotSupported;
  *out = kInterfaceLevel;
  return IdeDone;
}

std::uint32_t ReadMemory(std::uint32_t address, std::uint16_t length, std::uint16_t* count, std::uint8_t* buffer) {
  return OnOwnerThread([=]() -> std::uint32_t {
    if (Busy()) return IdeBusy;
    if (!count) return IdeReadFailed;
    *count = 0;
    if ((!buffer && length) || !InMemoryMap(address, length)) return IdeReadFailed;
    // Nothing to read: the buffer may then be none at all.
    if (length == 0) return IdeDone;
    if (!AccessTarget([&] { ReadTargetMemory(buffer, address, length); })) return IdeReadFailed;
    *count = length;
    return IdeDone;
  });
}

std::uint32_t WriteMemory(std::uint32_t address, std::uint16_t length, const std::uint8_t* buffer,
                          std::uint16_t* count) {
  return OnOwnerThread([=]() -> std::uint32_t {
    if (Busy() || RequestPending()) return IdeBusy;
    if (!count) return IdeWriteFailed;
    *count = 0;
    if ((!buffer && length) || !InMemoryMap(address, length)) return IdeWriteFailed;
    if (length == 0) return IdeDone;
    if (!AccessTarget([&] { WriteTargetMemory(buffer, address, length); })) return IdeWriteFailed;
    *count = length;
    return LeaveRequest(IdeRefreshData);
  });
}

std::uint32_t ReadRegister(std::uint16_t number, std::uint32_t* value) {
  return OnOwnerThread([=]() -> std::uint32_t {
    if (TargetBusy) return IdeBusy;
    const std::uint32_t* word = RegisterWord(number);
    if (!word) return IdeNoSuchRegister;
    if (!value) return IdeRegisterReadFailed;
    *value = *word;
    return IdeDone;
  });
}

std::uint32_t WriteRegister(std::uint16_t number, std::uint32_t value) {
  return OnOwnerThread([=]() -> std::uint32_t {
    if (Busy() || RequestPending()) return IdeBusy;
    std::uint32_t* word = RegisterWord(number);
    if (!word) return IdeNoSuchRegister;
    *word = value;
    return LeaveRequest(number == IdeRegisterPc ? IdeRefreshAfterPc : IdeRefreshData);
  });
}

std::uint32_t SymbolAddress(const char* name, std::uint32_t* address) {
  return OnOwnerThread([=]() -> std::uint32_t {
    if (!name || !address) return IdeNoSymbol;
    std::uint32_t found = 0;
    if (!Symbols().globals.LookupAddress(InText(name, kIdeNameBytes), found)) return IdeNoSymbol;
    *address = found;
    return IdeDone;
  });
}

std::uint32_t AddressSymbol(std::uint32_t address, char* name, std::uint32_t* offset) {
  return OnOwnerThread([=]() -> std::uint32_t {
    if (!name || !offset) return IdeNoSymbol;
    const std::optional<FoundSymbol> symbol = SymbolAtOrBelow(address);
    if (!symbol) return IdeNoSymbol;
    OutText(name, kIdeNameBytes, symbol->name);
    *offset = address - symbol->address;
    return IdeDone;
  });
}

std::uint32_t IsBusy(std::uint16_t* busy) {
  return OnOwnerThread([=]() -> std::uint32_t {
    if (!busy) return IdeNotSupported;
    *busy = Busy() ? 1 : 0;
    return IdeDone;
  });
}

std::uint32_t ShowSourceLine(std::uint32_t address) {
  return OnOwnerThread([=]() -> std::uint32_t {
    if (Busy()) return IdeBusy;
    const std::optional<AddressLine> line = Symbols().modules.AddressToLineText(address);
    if (!line) return IdeNoSourceLine;
    return LeaveRequest(IdeShowSourceLine, line->line, line->fileName.c_str());
  });
}

std::uint32_t ShowCodeAddress(std::uint32_t address) {
  return OnOwnerThread([=] { return LeaveRequest(IdeShowCodeAddress, address); });
}

std::uint32_t ShowMemoryAddress(std::uint32_t address) {
  return OnOwnerThread([=] { return LeaveRequest(IdeShowMemoryAddress, address); });
}

std::uint32_t SourceOfAddress(std::uint32_t address, char* file, char* function, std::uint16_t* line) {
  return OnOwnerThread([=]() -> std::uint32_t {
    if (!file || !function || !line) return IdeNoSymbol;
    const std::optional<AddressLine> found = Symbols().modules.AddressToLine(address);
    if (!found) return IdeNoSymbol;
    OutText(file, kIdeFileNameBytes, found->fileName);
    *line = static_cast<std::uint16_t>(found->line);
    // The function's C name: a symbol's leading underscore is not part of it.
    std::string name;
    if (const std::optional<FoundSymbol> symbol = SymbolAtOrBelow(address))
      name = symbol->name.starts_with('_') ? symbol->name.substr(1) : symbol->name;
    OutText(function, kIdeNameBytes, name);
    return IdeDone;
  });
}

std::uint32_t Go() {
  return OnOwnerThread([] { return LeaveRequest(IdeRunGo); });
}

std::uint32_t Trace() {
  return OnOwnerThread([] { return LeaveRequest(IdeRunTrace); });
}

std::uint32_t Stop() {
  return OnOwnerThread([] { return LeaveRequest(IdeUserBreak); });
}

std::uint32_t Callback18(std::uint16_t* out) {
  if (!out) return IdeNotSupported;
  *out = 0;
  return IdeDone;
}

std::uint32_t SetBreak(std::uint32_t address) {
  return OnOwnerThread([=] { return LeaveRequest(IdeSetBreak, address); });
}

std::uint32_t ClearBreak(std::uint32_t address) {
  return OnOwnerThread([=] { return LeaveRequest(IdeClearBreak, address); });
}

}  // namespace

int WaitGuiRequest() {
  for (int wake = 0; wake < kWakeLimit; ++wake) {
    IdeHooks.wakeTask();
    if (IdeRequest.code == IdeRequestNone) return 0;
    // A run the request started goes on in the background: the IDE hears of
    // its stop and need not wait for it.
    if (IdeRequest.code == IdeRequestInService && CoreState == CoreBusy) return 0;
  }
  return 1;
}

// clang-format off
const IdeCallbackTableRecord IdeCallbackTable = {
    Done, Done, GetInterfaceLevel, ReadMemory, WriteMemory, ReadRegister, WriteRegister,
    SymbolAddress, AddressSymbol, IsBusy, ShowSourceLine, ShowCodeAddress, ShowMemoryAddress,
    SourceOfAddress, Go, Trace, Stop, NotSupported, Callback18, SetBreak, ClearBreak, Done,
    {NotSupported, NotSupported, NotSupported, NotSupported, NotSupported, NotSupported, NotSupported,
     NotSupported, NotSupported, NotSupported, NotSupported, NotSupported, NotSupported, NotSupported,
     NotSupported, NotSupported, NotSupported, NotSupported, NotSupported, NotSupported, NotSupported},
};
// clang-format on

}  // namespace melotax
