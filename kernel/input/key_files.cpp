#include "kernel/input/key_files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/macro/arguments.h"
#include "kernel/services/error_report.h"
#include "kernel/services/file_services.h"
#include "kernel/task/startup_options.h"

namespace melotax {

namespace {

FileHandle recordFile = NoFile;
FileHandle replayFile = NoFile;

struct ReplayState {
  std::string line;      // the line being delivered
  std::size_t next = 0;  // its next character
  bool delivering = false;
  std::int32_t pacing = 0;  // advances once per tick while input is held back
  std::int32_t wait = 0;    // *TM_MAX: ticks before each typed line
  std::int32_t step = 0;    // *TM_KEY: what each typed character costs
};
ReplayState replay;
std::uint32_t pacingChanges = 0;

void SetPacing(std::int32_t value) {
  if (value != replay.pacing) ++pacingChanges;
  replay.pacing = value;
}

// The next line of the replay file without its CR (LF ignored); false at
// the end of the file.
bool ReadReplayLine(std::string& line) {
  line.clear();
  char ch = 0;
  bool any = false;
  while (ReadFileBytes(replayFile, &ch, 1) == 1) {
    any = true;
    if (ch == '\r') return true;
    if (ch == '\n') continue;
    if (line.size() < kReplayLineMax) line.push_back(ch);
  }
  return any;
}

void EndReplay() {
  CloseFileHandle(replayFile);
  replayFile = NoFile;
  replay = {};
}

// What a pacing directive may ask for: a replay never holds the keyboard
// back for ever, and its pacing counter stays far from overflowing.
constexpr long kPacingLimit = 0xFFFF;

// A decimal number after a directive, blanks skipped, within the pacing limits.
std::int32_t DirectiveNumber(const std::string& line, std::size_t from) {
  return static_cast<std::int32_t>(std::clamp(std::strtol(line.c_str() + from, nullptr, 10), 0L, kPacingLimit));
}

// "*CODE m,k,c": one raw key event of three expressions, decimal unless
// they say otherwise (107 is F10).
KeyStateRecord CodeLineKey(const std::string& line) {
  std::string text = line.substr(6);
  char* saved = ParseCursor;
  ParseCursor = text.data();
  const std::uint16_t savedError = ErrorFlag;
  ErrorFlag = 0;
  KeyStateRecord key;
  key.modifiers = static_cast<std::uint8_t>(GetDecArg());
  if (*ParseCursor == ',') ++ParseCursor;
  key.keyCode = static_cast<std::uint8_t>(GetDecArg());
  if (*ParseCursor == ',') ++ParseCursor;
  key.character = static_cast<std::uint8_t>(GetDecArg());
  ErrorFlag = savedError;
  ParseCursor = saved;
  return key;
}

}  // namespace

void CloseKeyFiles() {
  CloseKeyRecordFile();
  if (replayFile != NoFile) EndReplay();
}

void OpenKeyFiles() {
  // The files of an earlier start go first: each start opens its own.
  CloseKeyFiles();
  if (KeyFileRequest == KeyFileMode::Record) recordFile = CreateNewFile(KeyFileName.c_str());
  if (KeyFileRequest == KeyFileMode::Replay) {
    replayFile = OpenExistingFile(KeyFileName.c_str(), OpenRead);
    replay = {};
  }
}

void CloseKeyRecordFile() {
  CloseFileHandle(recordFile);
  recordFile = NoFile;
}

void RecordKey(const KeyStateRecord& key) {
  if (recordFile == NoFile) return;
  const std::uint8_t bytes[3] = {key.modifiers, key.keyCode, key.character};
  WriteFileBytes(recordFile, bytes, 3);
}

bool KeyReplayActive() { return replayFile != NoFile; }

bool ReplayNextKey(KeyStateRecord& key) {
  if (replayFile == NoFile) return false;
  if (replay.pacing < replay.wait) {
    SetPacing(replay.pacing + 1);
    return false;
  }
  key = {};
  if (replay.delivering) {
    if (replay.next < replay.line.size()) {
      key.character = static_cast<std::uint8_t>(replay.line[replay.next++]);
      SetPacing(replay.pacing - replay.step);
    } else {
      key.character = '\r';
      replay.delivering = false;
      SetPacing(0);
    }
    return true;
  }
  for (;;) {
    std::string line;
    if (!ReadReplayLine(line)) {
      EndReplay();
      return false;
    }
    if (line.rfind("*TM_MAX", 0) == 0) {
      replay.wait = DirectiveNumber(line, 7);
      continue;
    }
    if (line.rfind("*TM_KEY", 0) == 0) {
      replay.step = DirectiveNumber(line, 7);
      continue;
    }
    if (line.rfind("*CODE ", 0) == 0) {
      key = CodeLineKey(line);
      return true;
    }
    replay.line = line;
    replay.next = 0;
    replay.delivering = true;
    if (replay.pacing < replay.wait) return false;
    return ReplayNextKey(key);
  }
}

bool ReplayPollTick() {
  SetPacing(replay.pacing + 1);
  if (replay.pacing < 15) return false;
  SetPacing(0);
  return true;
}

std::uint32_t ReplayPacingChanges() { return pacingChanges; }

}  // namespace melotax
