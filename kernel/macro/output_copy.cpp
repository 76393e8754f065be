#include "kernel/macro/output_copy.h"

#include <cstdint>
#include <string>

#include "kernel/macro/arguments.h"
#include "kernel/macro/macro_error.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"

namespace melotax {

FileHandle OutputCopyFile = NoFile;

namespace {

constexpr char kCtrlZ = 0x1A;

// The lead byte of a double-byte character went out; its trail byte follows
// whatever it is.
bool leadWritten = false;
// Bytes written since the copy was opened: a BS never moves back into what
// the file held before (the text ">>" continues).
std::int32_t sessionBytes = 0;

void Forget() {
  OutputCopyFile = NoFile;
  leadWritten = false;
  sessionBytes = 0;
}

void FailWrite() {
  CloseFileHandle(OutputCopyFile);
  Forget();
  MacroError(MsgDiskFull);
}

void Put(char byte) {
  if (WriteFileBytes(OutputCopyFile, &byte, 1) != 1) FailWrite();
  ++sessionBytes;
}

// Continues a copy file over the Ctrl+Z that ends it; a file that does not
// end in one keeps all its bytes.
void PositionForAppend(FileHandle file) {
  const std::int32_t size = SeekFile(file, 0, SeekFromEnd);
  if (size <= 0) return;
  char last = 0;
  SeekFile(file, -1, SeekFromEnd);
  if (ReadFileBytes(file, &last, 1) == 1 && last == kCtrlZ)
    SeekFile(file, -1, SeekFromEnd);
  else
    SeekFile(file, 0, SeekFromEnd);
}

bool Exists(const char* name) {
  const FileHandle file = OpenExistingFile(name, OpenRead);
  if (file == NoFile) return false;
  CloseFileHandle(file);
  return true;
}

}  // namespace

bool OutputCopyActive() { return OutputCopyFile != NoFile; }

void OpenOutputCopy(bool append, const char* text) {
  CloseOutputCopy();
  std::string name = SkipBlanksPtr(text);
  while (!name.empty() && static_cast<unsigned char>(name.back()) <= 0x20) name.pop_back();
  if (name.empty()) return;
  // Relative names start at the working directory (the loaded program's).
  PrefixWorkDir(name);
  FileHandle file = NoFile;
  if (append) {
    file = OpenExistingFile(name.c_str(), OpenReadWrite);
    if (file != NoFile) PositionForAppend(file);
    // A file that exists but cannot be written is never replaced by an empty one.
    else if (Exists(name.c_str()))
      MacroError(MsgCannotCreate);
  }
  if (file == NoFile) file = CreateNewFile(name.c_str());
  if (file == NoFile) MacroError(MsgCannotCreate);
  Forget();
  OutputCopyFile = file;
}

void CloseOutputCopy() {
  if (!OutputCopyActive()) return;
  Put(kCtrlZ);
  const bool written = FlushFile(OutputCopyFile) == 0;
  CloseFileHandle(OutputCopyFile);
  Forget();
  if (!written) MacroError(MsgDiskFull);
}

void DropOutputCopy() {
  if (!OutputCopyActive()) return;
  CloseFileHandle(OutputCopyFile);
  Forget();
}

void WriteOutputCopy(char byte) {
  if (!OutputCopyActive()) return;
  if (byte != '\b') {
    Put(byte);
    return;
  }
  if (sessionBytes == 0) return;
  if (SeekFile(OutputCopyFile, -1, SeekFromCurrent) < 0) FailWrite();
  --sessionBytes;
}

void LogChar(char ch) {
  if (!OutputCopyActive()) return;
  const auto byte = static_cast<std::uint8_t>(ch);
  if (leadWritten) {
    leadWritten = false;
    WriteOutputCopy(ch);
    return;
  }
  if (ch == '\n') {
    WriteOutputCopy('\r');
    WriteOutputCopy('\n');
    // Each finished line reaches the disk, so a full disk shows at once.
    if (FlushFile(OutputCopyFile) != 0) FailWrite();
    return;
  }
  if (IsLeadByteClass(byte)) {
    leadWritten = true;
    WriteOutputCopy(ch);
    return;
  }
  if (byte < 0x20 && ch != '\t' && ch != '\b') return;
  WriteOutputCopy(ch);
}

void LogText(const char* text) {
  for (; *text != '\0'; ++text) LogChar(*text == '\r' ? '\n' : *text);
}

}  // namespace melotax
