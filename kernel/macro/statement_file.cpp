#include "kernel/macro/statement_file.h"

#include <string>

#include "kernel/macro/arguments.h"
#include "kernel/macro/builtin_definitions.h"
#include "kernel/macro/macro_error.h"
#include "kernel/services/error_report.h"

namespace melotax {

FileHandle MacroInputFile = NoFile;

namespace {

constexpr char kCtrlZ = 0x1A;

struct ReadState {
  char buffer[512] = {};
  std::int32_t filled = 0;
  std::int32_t next = 0;
  char previous = '\r';  // the last byte taken; none yet counts as a finished line
  bool ended = false;    // the end or a Ctrl+Z was met: nothing after it is read
};
ReadState reading;

constexpr int kEnd = -1;

// The next byte of the file; kEnd at its end or its first Ctrl+Z.
int NextByte() {
  if (reading.ended) return kEnd;
  if (reading.next == reading.filled) {
    reading.filled = ReadFileBytes(MacroInputFile, reading.buffer, sizeof reading.buffer);
    reading.next = 0;
  }
  const int byte = reading.next < reading.filled ? static_cast<unsigned char>(reading.buffer[reading.next++]) : kEnd;
  if (byte == kEnd || byte == kCtrlZ) {
    reading.ended = true;
    return kEnd;
  }
  return byte;
}

}  // namespace

bool StatementFileOpen() { return MacroInputFile != NoFile; }

void OpenStatementFile(const char* text) {
  std::string name = SkipBlanksPtr(text);
  while (!name.empty() && static_cast<unsigned char>(name.back()) <= 0x20) name.pop_back();
  if (name.empty()) return;
  CloseStatementFile();
  // Relative names start at the working directory, which is the process's own.
  const FileHandle file = OpenExistingFile(name.c_str(), OpenRead);
  if (file == NoFile) {
    if (!BuiltinLoadingActive()) MacroError(MsgFileNotFound);
    return;
  }
  reading = ReadState{};
  MacroInputFile = file;
}

int ReadStatementFileChar() {
  if (!StatementFileOpen()) return 0;
  int ch = NextByte();
  while (ch == 0) ch = NextByte();  // a NUL byte is no input
  if (ch == kEnd) {
    // The file ends; a last line without its line end still runs, the
    // file closing at the next call.
    if (reading.previous == '\r' || reading.previous == '\n') {
      CloseStatementFile();
      return 0;
    }
    reading.previous = '\r';
    return '\r';
  }
  const char before = reading.previous;
  reading.previous = static_cast<char>(ch);
  return ch == '\n' && before != '\r' ? '\r' : ch;
}

void CloseStatementFile() {
  if (!StatementFileOpen()) return;
  CloseFileHandle(MacroInputFile);
  MacroInputFile = NoFile;
}

}  // namespace melotax
