// The key replay file of -KEY: any bytes, replayed key by key as the line
// editor and the busy polls take them (raw *CODE keys through the command
// line's evaluator), until the file ends or the replay has delivered enough.
#include <cstddef>
#include <cstdint>

#include "kernel/input/key_files.h"
#include "kernel/task/startup_options.h"
#include "tests/symbols/fuzz/fuzz_scratch.h"

namespace {
constexpr char kReplayName[] = "replay.key";
constexpr int kStepLimit = 4096;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  melotax::fuzz::WriteScratchFile(kReplayName, data, size);
  melotax::KeyFileName = kReplayName;
  melotax::KeyFileRequest = melotax::KeyFileMode::Replay;
  melotax::OpenKeyFiles();
  // A replay not done by then is closed when the next input opens its file.
  for (int step = 0; step < kStepLimit && melotax::KeyReplayActive(); ++step) {
    melotax::KeyStateRecord key;
    if (!melotax::ReplayNextKey(key)) melotax::ReplayPollTick();
  }
  return 0;
}
