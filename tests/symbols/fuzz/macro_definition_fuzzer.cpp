// Macro definitions as a statement file brings them back (the form MLIST
// writes): any bytes run as the statement file of a headless command task,
// Esc for whatever keeps it busy, then the macros listed into a file and the
// task ended.
#include <cstddef>
#include <cstdint>

#include "kernel/task/command_task.h"
#include "kernel/task/handoff.h"
#include "tests/kernel/kernel_session.h"
#include "tests/symbols/fuzz/fuzz_scratch.h"

namespace {
constexpr int kBusyTicks = 200;
constexpr int kEscapes = 3;
constexpr std::uint16_t kEsc = 27;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  melotax::fuzz::WriteScratchFile("fuzz.mcr", data, size);
  melotax::KernelSession session;
  session.Start();
  for (const char ch : std::string("<fuzz.mcr\n")) session.Key(ch == '\n' ? 13 : std::uint8_t(ch), 0, kBusyTicks);
  for (int i = 0; i < kEscapes && melotax::CmdTaskExists() && melotax::CoreState == melotax::CoreBusy; ++i)
    session.Key(kEsc, 0, kBusyTicks);
  if (melotax::CmdTaskExists() && melotax::CoreState == melotax::CoreWaitingForKey) session.Type("MLIST >list.mcr\n");
  if (melotax::CmdTaskExists()) session.Key(0, melotax::KeyEndTask, kBusyTicks);
  return 0;
}
