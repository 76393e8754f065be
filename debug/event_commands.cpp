/*
 * Command handlers that pass the rest of the command line, at ParseCursor, on to a feature stub or
 * to the monitor. EvCommand first checks that history tracing is not switched off.
 */
#include "event_commands.h"

#include <string>
#include <vector>

#include "kernel/arguments.h"
#include "kernel/command_table.h"
#include "kernel/feature_stubs.h"
#include "link/access/target_environment.h"
#include "trace_display.h"

namespace melotax {

namespace {

constexpr std::uint16_t kCommandMode = 3;

}  // namespace

void BhCommand() { BhFeatureStub(0, 0, kCommandMode, ParseCursor); }

void EvCommand() {
  if (HistoryFlags & HistoryTraceOff) {
    UnsupportedCommand();
    return;
  }
  EvFeatureStub(0, 0, kCommandMode, ParseCursor);
}

void EnvCommand() { EnvFeatureStub(0, 0, kCommandMode, ParseCursor); }

void Code232Command() { CodeE8FeatureStub(0, 0, kCommandMode, ParseCursor); }

void NcCommand() {
  const std::string text = std::string("&nc") + ParseCursor;
  // The monitor command reads through a writable, zero-ended ParseCursor, so the prefixed text
  // needs a buffer of its own.
  std::vector<char> line(text.begin(), text.end());
  line.push_back('\0');
  char* const saved = ParseCursor;
  ParseCursor = line.data();
  SendMonitorCommand();
  // Restored before the local buffer is destroyed, or the cursor would point into freed memory.
  ParseCursor = saved;
}

}  // namespace melotax
