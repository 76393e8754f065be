// The test build of the program: melotax.exe with a trace memory of made-up
// frames instead of the link's (which has none), for the GUI tests of the
// history window. MELOTAX_TEST_TRACE_FRAMES="first,last" gives the frame
// numbers; frame f holds f % 3 + 1 instruction words (addiu r2,r0,f), whose
// count byte is also the dump form's count of data nibbles.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "access/trace_access.h"
#include "kernel/task/startup_options.h"

namespace {

class InjectedFrames : public melotax::TraceFrameSource {
 public:
  bool Bounds(std::uint32_t& from, std::uint32_t& to) override {
    from = first;
    to = last;
    return true;
  }
  bool Frame(std::uint32_t number, melotax::TraceFrameRecord& record) override {
    if (number < first || number > last) return false;
    record.frame = number;
    const std::size_t words = number % 3 + 1;
    record.data[0] = static_cast<std::uint8_t>(words);
    const std::uint32_t addiu = 0x24020000u | (number & 0xFFFFu);
    // In the target's byte order, as the trace memory holds them.
    for (std::size_t w = 0; w < words; ++w)
      for (std::size_t b = 0; b < 4; ++b)
        record.data[1 + 4 * w + b] =
            static_cast<std::uint8_t>(addiu >> (8 * (melotax::TargetLittleEndian ? b : 3 - b)));
    return true;
  }
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

InjectedFrames frames;

struct Installer {
  Installer() {
    char text[64] = {};
    if (!GetEnvironmentVariableA("MELOTAX_TEST_TRACE_FRAMES", text, sizeof text)) return;
    unsigned first = 0, last = 0;
    if (std::sscanf(text, "%u,%u", &first, &last) != 2 || last < first) return;
    frames.first = first;
    frames.last = last;
    melotax::SetTraceFrameSource(&frames);
  }
} installer;

}  // namespace
