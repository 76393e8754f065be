/*
 * Hands several trace and event commands to feature stubs together with the unparsed rest of the
 * line. NcCommand instead rebuilds the line and sends it through the monitor command, borrowing
 * the shared ParseCursor while it does so.
 */
#include "debug/trace/event_commands.h"

#include <string>
#include <vector>

#include "access/target_environment.h"
#include "debug/trace/trace_display.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/command_table.h"
#include "kernel/services/feature_stubs.h"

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
  // The cursor needs writable, NUL-terminated text, so the line is copied; a rest of " 5" becomes
  // "&nc 5".
  std::vector<char> line(text.begin(), text.end());
  line.push_back('\0');
  char* const saved = ParseCursor;
  ParseCursor = line.data();
  SendMonitorCommand();
  // Restored before the local buffer goes away, or the cursor would dangle.
  ParseCursor = saved;
}

}  // namespace melotax
