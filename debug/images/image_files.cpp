/*
 * Moves target memory to and from host files, as S-records or as a plain binary image.
 * ReadFileCommand and WriteFileCommand parse their arguments at the shared ParseCursor, pick the
 * format, run a transfer loop and turn its outcome into one closing message. The loops work in
 * pieces and call TransferProgress between them, which shows the percentage, lets the windows run
 * and notices Esc. Faults travel through the globals ErrorFlag, MemoryErrorCode and DeadLinkFlag
 * as well as through return values, so the commands clear the first two before a transfer starts.
 */
#include "debug/images/image_files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "access/target_link.h"
#include "access/target_memory.h"
#include "debug/images/srecords.h"
#include "debug/memory/memory_edit.h"
#include "debug/memory/memory_messages.h"
#include "kernel/input/key_input.h"
#include "kernel/macro/arguments.h"
#include "kernel/screen/console.h"
#include "kernel/services/byte_primitives.h"
#include "kernel/services/error_report.h"
#include "kernel/services/file_services.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/handoff.h"
#include "symbols/bindings/load_binding.h"

namespace melotax {

namespace {

enum : MessageId {
  MsgReadFormat = 2,
  MsgChecksum = 3,
  MsgWriteFormat = 16,
  MsgBadFileFormat = 38,
};

constexpr std::size_t kPiece = 512;
constexpr std::size_t kReadBlock = 1024;
constexpr std::size_t kOutputBuffer = 4096;
constexpr const char* kCancelText = "\rCancel                         ";

// The comparison is with capitals alone, which suffices because ParseFileNameArg has already
// folded a to z.
bool IsSRecordExtension(const std::string& extension) { return extension == "S" || extension == "MX"; }

// The transfer's percentage in the command pane, with Esc to cancel.
class TransferProgress {
 public:
  // The cancel flag lives in a shared display object, so it is cleared both here and in the
  // destructor; otherwise an Esc from one transfer could end another.
  explicit TransferProgress(std::uint64_t total) : display_(TransferProgressDisplay()), total_(total) {
    display_.cancel = false;
    display_.ResetTransferCount();
  }
  ~TransferProgress() { display_.cancel = false; }

  // Shows the percentage of `done`, yields once and polls for Esc; true once cancelled.
  bool Show(std::uint64_t done) {
    // Small totals multiply first, since total / 100 would be a zero divisor: 25 of 50 bytes gives
    // 50. Larger totals divide first, and the rounded divisor can overshoot: 250 of 250 bytes
    // gives 250 / 2 = 125, hence the cap at 100 below. A total of 0 shows 100.
    const std::uint64_t percent = total_ == 0 ? 100 : total_ < 100 ? done * 100 / total_ : done / (total_ / 100);
    display_.PrintTransferPercent(static_cast<int>(std::min<std::uint64_t>(percent, 100)));
    YieldToGui();
    if (PollKey() == kKeyEsc) display_.cancel = true;
    return display_.cancel;
  }
  bool cancelled() const { return display_.cancel; }

 private:
  LoadProgressDisplay& display_;
  std::uint64_t total_;
};

// Measures by seeking to the end and leaves the position at the start, where the readers expect
// it. A failed seek counts as size 0, which affects just the percentage.
std::uint32_t FileSize(FileHandle file) {
  const std::int32_t size = SeekFile(file, 0, SeekFromEnd);
  SeekFile(file, 0, SeekFromStart);
  return size < 0 ? 0 : static_cast<std::uint32_t>(size);
}

class FileInput : public ImageInput {
 public:
  explicit FileInput(FileHandle file) : file_(file) {}
  std::int32_t Read(std::uint8_t* buffer, std::uint32_t count) override { return ReadFileBytes(file_, buffer, count); }

 private:
  FileHandle file_;
};

// Writes a piece of a file into target memory; false when it is outside the
// memory map or the link failed.
bool WriteTargetPiece(std::uint32_t address, const std::uint8_t* data, std::uint16_t length) {
  if (InMemoryMap(address) == 0) return false;
  WriteTargetMemory(data, address, length);
  // These indicators can outlast the call that set them, so a value left over from before the
  // transfer would make a good write look failed.
  return MemoryErrorCode == 0 && ErrorFlag == 0 && !DeadLinkFlag;
}

class TargetRecords : public SRecordTarget {
 public:
  explicit TargetRecords(TransferProgress& progress) : progress_(progress) {}
  bool Write(std::uint32_t address, const std::uint8_t* data, std::uint16_t length) override {
    return WriteTargetPiece(address, data, length);
  }
  bool Progress(std::uint32_t position) override { return progress_.Show(position); }

 private:
  TransferProgress& progress_;
};

SRecordResult ReadSRecordFile(FileHandle file, std::uint32_t offset) {
  TransferProgress progress(FileSize(file));
  FileInput input(file);
  TargetRecords target(progress);
  return ReadSRecords(input, target, offset);
}

// A plain image from address on; its outcome in the S-record reader's terms.
SRecordResult ReadBinaryFile(FileHandle file, std::uint32_t address) {
  TransferProgress progress(FileSize(file));
  SRecordResult outcome{SRecordEnd::EndRecord, address, address};
  std::array<std::uint8_t, kPiece> piece{};
  std::uint32_t next = address;
  for (std::uint64_t done = 0;;) {
    // Progress is polled before the read, so an Esc seen on the first pass leaves target memory
    // untouched.
    if (progress.Show(done)) {
      outcome.end = SRecordEnd::Cancelled;
      break;
    }
    const std::int32_t n = ReadFileBytes(file, piece.data(), kPiece);
    if (n <= 0) break;
    if (!WriteTargetPiece(next, piece.data(), static_cast<std::uint16_t>(n))) {
      outcome.end = SRecordEnd::WriteFailed;
      break;
    }
    next += static_cast<std::uint32_t>(n);
    done += static_cast<std::uint64_t>(n);
  }
  // The last address is inclusive. A file of 1300 bytes read to 80010000 arrives as pieces of 512,
  // 512 and 276 bytes, next ends at 80010514 and last is 80010513.
  outcome.last = next - 1;
  return outcome;
}

// How writing a file ended.
struct WriteOutcome {
  bool cancelled = false;
  bool diskFull = false;    // a write to the file fell short
  bool linkFailed = false;  // target memory could not be read
};

// The output file behind a buffer.
class OutputFile {
 public:
  // There is no flush on destruction: the writer must call Flush after its last Put, or up to 4096
  // buffered bytes are lost.
  OutputFile(FileHandle file, WriteOutcome& outcome) : file_(file), outcome_(outcome) {}
  void Put(std::string_view text) {
    for (char c : text) {
      if (filled_ == buffer_.size()) Flush();
      buffer_[filled_++] = static_cast<std::uint8_t>(c);
    }
  }
  // Once a write has fallen short, diskFull stays set and later flushes drop their bytes, so
  // callers may go on calling Put and test the outcome afterwards.
  void Flush() {
    if (filled_ > 0 && !outcome_.diskFull &&
        WriteFileBytes(file_, buffer_.data(), static_cast<std::uint16_t>(filled_)) !=
            static_cast<std::int32_t>(filled_))
      outcome_.diskFull = true;
    filled_ = 0;
  }

 private:
  FileHandle file_;
  WriteOutcome& outcome_;
  std::array<std::uint8_t, kOutputBuffer> buffer_{};
  std::size_t filled_ = 0;
};

// Reads a piece of target memory; false when the link failed. Block reads go
// where they are told: a piece that runs out of the memory map leaves the
// memory error for the command to report.
bool ReadTargetPiece(std::uint8_t* data, std::uint32_t address, std::uint16_t length) {
  if (ClipToMemoryMap(address, length, true) < length) MemoryErrorCode = kMemoryErrorOutsideMap;
  ReadTargetMemory(data, address, length);
  return ErrorFlag == 0;
}

WriteOutcome WriteSRecordFile(FileHandle file, std::uint32_t start, std::uint32_t end, std::uint32_t offset) {
  ConsolePutc('\n');
  YieldToGui();
  WriteOutcome outcome;
  // The end address is inclusive and the sum is done in 64 bits, so 00000000 to FFFFFFFF gives
  // 2^32 rather than wrapping to 0.
  const std::uint64_t total = std::uint64_t{end} - start + 1;
  TransferProgress progress(total);
  OutputFile out(file, outcome);
  std::array<std::uint8_t, kReadBlock> block{};
  for (std::uint64_t done = 0; done < total && !outcome.diskFull;) {
    if (progress.Show(done)) {
      outcome.cancelled = true;
      break;
    }
    const auto length = static_cast<std::uint16_t>(std::min<std::uint64_t>(kReadBlock, total - done));
    const auto address = static_cast<std::uint32_t>(start + done);
    if (!ReadTargetPiece(block.data(), address, length)) {
      outcome.linkFailed = true;
      break;
    }
    // The last record holds only the bytes left, so reading the file back
    // writes nothing beyond the range.
    for (std::size_t at = 0; at < length; at += kS3DataBytes) {
      const std::size_t n = std::min<std::size_t>(kS3DataBytes, length - at);
      // The offset is taken off the recorded address, modulo 2^32: memory at 80010000 with offset
      // 80000000 is recorded as 00010000.
      out.Put(S3Record(address + static_cast<std::uint32_t>(at) - offset, {block.data() + at, n}));
    }
    done += length;
  }
  // A cancelled or failed transfer gets no end record, so the partial file is not closed off like
  // a complete one. What is already buffered is still written.
  if (!outcome.cancelled && !outcome.linkFailed) out.Put(kS7EndRecord);
  out.Flush();
  return outcome;
}

WriteOutcome WriteBinaryFile(FileHandle file, std::uint32_t start, std::uint32_t end) {
  WriteOutcome outcome;
  const std::uint64_t total = std::uint64_t{end} - start + 1;
  if (total == std::uint64_t{1} << 32) return outcome;
  ConsolePutc('\n');
  YieldToGui();
  TransferProgress progress(total);
  std::array<std::uint8_t, kPiece> piece{};
  for (std::uint64_t done = 0; done < total;) {
    if (progress.Show(done)) {
      outcome.cancelled = true;
      break;
    }
    const auto length = static_cast<std::uint16_t>(std::min<std::uint64_t>(kPiece, total - done));
    if (!ReadTargetPiece(piece.data(), static_cast<std::uint32_t>(start + done), length)) {
      outcome.linkFailed = true;
      break;
    }
    if (WriteFileBytes(file, piece.data(), length) != length) {
      outcome.diskFull = true;
      break;
    }
    done += length;
  }
  return outcome;
}

// A ',' and an argument, when the cursor stands on a ','.
bool OptionalArgument(std::uint32_t& value) {
  SkipBlanks();
  if (*ParseCursor != ',') return false;
  value = GetNextLongArg();
  return true;
}

// An argument that failed to parse has set ErrorFlag, so this one test rejects both bad arguments
// and trailing text.
bool AtEndOfArguments() {
  SkipBlanks();
  return ErrorFlag == 0 && *ParseCursor == '\0';
}

void PrintComplete(std::uint32_t first, std::uint32_t last) { Print("\rComplete: %08lx-%08lx", first, last); }

// Memory the transfer could not reach: the link's text or the map error.
void ReportTransferFault(bool linkFailed) {
  // Callers must evaluate linkFailed before the call, as ErrorFlag is cleared here. A link failure
  // takes precedence over the map error.
  ErrorFlag = 0;
  if (linkFailed || DeadLinkFlag) {
    CmdError(MsgLinkErrorText);
    return;
  }
  ConsolePutc('\n');
  CmdError(MsgMapError);
}

}  // namespace

FileNameArgument ParseFileNameArg() {
  SkipBlanks();
  FileNameArgument argument;
  while (*ParseCursor != '\0' && *ParseCursor != ',') {
    const auto c = static_cast<std::uint8_t>(*ParseCursor++);
    // A double-byte character is copied whole: its second byte may have the value of a lower-case
    // letter, and folding it would change the character.
    if (IsLeadByte(c) && *ParseCursor != '\0') {
      argument.name += static_cast<char>(c);
      argument.name += *ParseCursor++;
      continue;
    }
    argument.name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  while (!argument.name.empty() && static_cast<std::uint8_t>(argument.name.back()) <= ' ') argument.name.pop_back();
  // For "game.mx ,80010000" the name is GAME.MX and the extension MX, with the blank before the
  // comma already trimmed. Without a dot the extension stays empty.
  const std::size_t dot = argument.name.rfind('.');
  if (dot != std::string::npos) argument.extension = argument.name.substr(dot + 1);
  return argument;
}

void ReadFileCommand() {
  Hooks.CloseSourceFile();
  ErrorFlag = 0;
  const FileNameArgument file = ParseFileNameArg();
  if (file.name.empty()) {
    CmdError(MsgReadFormat);
    return;
  }
  bool records = IsSRecordExtension(file.extension);
  const FileHandle handle = OpenExistingFile(file.name.c_str(), OpenRead);
  if (handle == NoFile) {
    CmdError(MsgFileNotFound);
    return;
  }
  // With any other extension the content decides: up to 512 bytes are examined, then the file is
  // rewound so that the transfer sees them again.
  if (!records) {
    std::array<std::uint8_t, kPiece> head{};
    const std::int32_t n = ReadFileBytes(handle, head.data(), kPiece);
    SeekFile(handle, 0, SeekFromStart);
    records = n > 0 && LooksLikeSRecords({head.data(), static_cast<std::size_t>(n)});
  }
  std::uint32_t where = 0;
  const bool given = OptionalArgument(where);
  // A plain image carries no addresses, so it needs one on the command line; for S-records the
  // argument is an offset and may be left out.
  if ((!records && !given) || !AtEndOfArguments()) {
    CloseFileHandle(handle);
    ErrorFlag = 0;
    CmdError(MsgReadFormat);
    return;
  }
  Print("\nRead %s\n", file.name.c_str());
  YieldToGui();
  MemoryErrorCode = 0;
  const SRecordResult outcome = records ? ReadSRecordFile(handle, where) : ReadBinaryFile(handle, where);
  // Done for every outcome, because a cancelled or failed read may already have changed part of
  // memory.
  RefreshDataWindowsAfterWrite();
  CloseFileHandle(handle);
  switch (outcome.end) {
    case SRecordEnd::EndRecord:
      PrintComplete(outcome.first, outcome.last);
      break;
    case SRecordEnd::Cancelled:
      ConsolePuts(kCancelText);
      break;
    case SRecordEnd::FileEnded:
      CmdError(MsgBadFileFormat);
      break;
    case SRecordEnd::BadRecord:
      CmdError(MsgChecksum);
      break;
    case SRecordEnd::WriteFailed:
      ReportTransferFault(ErrorFlag != 0);
      break;
  }
  MemoryErrorCode = 0;
}

void WriteFileCommand() {
  ErrorFlag = 0;
  const FileNameArgument file = ParseFileNameArg();
  SkipBlanks();
  if (file.name.empty() || *ParseCursor != ',') {
    CmdError(MsgWriteFormat);
    return;
  }
  ++ParseCursor;
  const std::uint32_t start = GetArg();
  const std::uint32_t end = GetNextLongArg();
  std::uint32_t offset = 0;
  OptionalArgument(offset);
  // Requiring end above start keeps the byte count in the writers from underflowing. The check
  // comes before the file is created, so a mistyped command creates none.
  if (!AtEndOfArguments() || end <= start) {
    ErrorFlag = 0;
    CmdError(MsgWriteFormat);
    return;
  }
  Print("\nWrite %s", file.name.c_str());
  YieldToGui();
  const FileHandle handle = CreateNewFile(file.name.c_str());
  if (handle == NoFile) {
    CmdError(MsgWriteFormat);
    return;
  }
  MemoryErrorCode = 0;
  const WriteOutcome outcome = IsSRecordExtension(file.extension) ? WriteSRecordFile(handle, start, end, offset)
                                                                  : WriteBinaryFile(handle, start, end);
  CloseFileHandle(handle);
  // The order sets which message wins. A range that leaves the memory map does not stop the
  // writing, so its error is found here, and it is reported even when the transfer was cancelled.
  if (outcome.diskFull)
    CmdError(MsgDiskFull);
  else if (outcome.linkFailed || MemoryErrorCode != 0)
    ReportTransferFault(outcome.linkFailed);
  else if (outcome.cancelled)
    ConsolePuts(kCancelText);
  else
    PrintComplete(start, end);
  MemoryErrorCode = 0;
}

}  // namespace melotax
