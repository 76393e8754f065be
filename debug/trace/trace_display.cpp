/*
 * Pages through recorded trace frames at a prompt and prints them in a dump or an instruction
 * form. TraceDisplayCommand stops recording, reads the range and loops over typed lines;
 * RunSubcommand turns a line into a new cursor position and ShowTracePage prints from there.
 * PrintTraceFrame prints the frame at TraceCursor.next and then advances it, so a caller picks a
 * frame by setting the cursor first. The form bits in TraceDisplayFlags persist between
 * subcommands, and kNoTraceFrame in the cursor means that the trace is used up.
 */
#include "debug/trace/trace_display.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "access/trace_access.h"
#include "isa/disassembler.h"
#include "kernel/input/key_input.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/command_table.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/console.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/task/handoff.h"
#include "kernel/task/startup_options.h"

namespace melotax {

TraceCursorRecord TraceCursor;
std::uint16_t TraceDisplayFlags = 0;
std::uint16_t HistoryFlags = 0;
std::uint8_t TraceRecordingState = TraceStateRecording;
std::uint16_t TraceDisplayActive = 0;

namespace {

constexpr MessageId kMsgOutsideTrace = 0;
constexpr MessageId kMsgNoTraceData = 65;

constexpr const char* kDumpHeader = "  Cycle Cnt 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F";
constexpr const char* kInstructionHeader = "  Cycle Address  Stat  EXT  Data/Code Instruction";

// The frame's first data byte counts what follows: data bytes (dump form)
// or instruction words of four bytes (instruction form).
constexpr std::size_t kFrameCountByte = 0;
constexpr std::size_t kFrameBody = 1;

// The form for which the range was last read; PrintTraceFrame reads the range again when it is
// asked for another one.
std::uint16_t shownForm = 0;
// Keeps the range message from being repeated once a page of this TD has been printed.
bool firstPageShown = false;

int PaneHeight() { return CmdRows; }
// A pane of 25 rows gives pages of 22 frames; a very low pane still gives one.
int PageLines() { return std::max(PaneHeight() - 3, 1); }

void PrintHeader(std::uint16_t flags) {
  const char* header = (flags & TraceFormInstructions) ? kInstructionHeader : kDumpHeader;
  if (ConsoleToTextBuffer) {
    Print("\n%s\n", header);
    for (int i = 0; i < 60; ++i) ConsolePutc('-');
  } else {
    Print("\n%s", header);
  }
}

bool ReadFrame(std::uint32_t number, TraceFrameRecord& record) {
  // The record must carry the number asked for, so a read that delivers some other frame counts as
  // unavailable.
  return number != kNoTraceFrame && ReadTraceFrame(number, 0, record) == 0 && record.frame == number;
}

void PrintDumpFrame(const TraceFrameRecord& record) {
  const int count = record.data[kFrameCountByte];
  Print("\n%7d  %02d ", record.frame, count);
  // The count is halved and rounded up, so 5 gives 3 bytes, and is then limited to what the record
  // can hold.
  const std::size_t bytes =
      std::min<std::size_t>(static_cast<std::size_t>(count + 1) / 2, record.data.size() - kFrameBody);
  for (std::size_t i = 0; i < bytes; ++i) {
    const std::uint8_t byte = record.data[kFrameBody + i];
    // The two halves of the byte are printed swapped: 0x4A appears as A4. The cast drops the bits
    // shifted above the byte.
    Print("%02X ", static_cast<std::uint8_t>(byte << 4 | byte >> 4));
  }
}

// Each instruction sub-record: the word in the target's byte order and its text.
void PrintInstructionFrame(const TraceFrameRecord& record) {
  // The count comes from the frame itself, so it is limited to the whole words that fit behind it.
  const std::size_t words = std::min<std::size_t>(record.data[kFrameCountByte], (record.data.size() - kFrameBody) / 4);
  for (std::size_t i = 0; i < words; ++i) {
    const std::uint8_t* b = &record.data[kFrameBody + 4 * i];
    // Bytes 12 34 56 78 are first joined as 0x78563412; for a big-endian target the swap makes
    // that 0x12345678.
    std::uint32_t word = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    if (!TargetLittleEndian) word = __builtin_bswap32(word);
    Print("\n%7d  %08lX  %s", record.frame, word, DisassembleToString(word, 0).c_str());
  }
}

// A frame number argument (decimal); `fallback` when none is given.
std::uint32_t FrameArgument(std::uint32_t fallback) {
  SkipBlanks();
  // A comma right away means that the first number was left out, so ",20" starts at the fallback.
  if (*ParseCursor == '\0' || *ParseCursor == ',') return fallback;
  return GetDecArg();
}

// The range of an L, U or D subcommand; false after message 0.
bool ShowFrameRange(std::uint16_t form) {
  // The form is stored before the arguments are checked, so it stays selected even when the range
  // is refused.
  TraceDisplayFlags = static_cast<std::uint16_t>((TraceDisplayFlags & ~TraceFormMask) | form);
  SkipBlanks();
  // Without arguments the subcommand only switches the form and prints nothing.
  if (*ParseCursor == '\0') return true;
  const std::uint32_t from = FrameArgument(TraceCursor.next);
  SkipBlanks();
  std::uint32_t to = TraceCursor.last;
  if (*ParseCursor == ',') {
    ++ParseCursor;
    to = FrameArgument(TraceCursor.last);
  }
  SkipBlanks();
  if (ErrorFlag || *ParseCursor != '\0' || from < TraceCursor.first || to < from || to > TraceCursor.last) {
    // Cleared here because the failure is reported as a message; the flag must not carry over to
    // later parsing.
    ErrorFlag = 0;
    CmdError(kMsgOutsideTrace);
    return false;
  }
  TraceCursor.next = from;
  // The header call returns before a frame is read, so the cursor still stands on the first frame
  // of the range.
  PrintTraceFrame(TraceDisplayFlags | TracePrintHeader);
  // Printing the last recorded frame sets the cursor to kNoTraceFrame, which has to be tested
  // apart from the upper bound.
  while (TraceCursor.next <= to && TraceCursor.next != kNoTraceFrame) {
    if (CheckBreakKey() || PrintTraceFrame(TraceDisplayFlags) != 0) break;
  }
  return true;
}

// Moves the cursor by pages: forward past n - 1 pages after the one shown,
// back past n pages before it. A move to or past the last frame stops one
// before it; none goes below the first.
void MovePages(int direction, std::uint32_t n) {
  const std::int64_t first = TraceCursor.first;
  const std::int64_t last = TraceCursor.last;
  // A used-up cursor counts as one past the last frame, so that moving back works from the end.
  // Signed 64-bit values let the result fall below zero before it is limited.
  const std::int64_t at = TraceCursor.next == kNoTraceFrame ? last + 1 : std::int64_t{TraceCursor.next};
  // The cursor already stands after the page shown, hence the - 1. With 25 rows and the cursor at
  // 100, three pages forward give 100 + 25 * 2 = 150 and one page back gives 100 - 25 * 2 = 50.
  const std::int64_t moved = at + std::int64_t{PaneHeight()} * (direction * std::int64_t{n} - 1);
  TraceCursor.next = static_cast<std::uint32_t>(moved >= last ? std::max(first, last - 1) : std::max(first, moved));
}

std::uint32_t PageCount() {
  SkipBlanks();
  if (*ParseCursor == '\0') return 1;
  const std::uint32_t n = GetDecArg();
  // 0 stands for a parse error, and a typed 0 ends the same way: the caller reports a command
  // error.
  return ErrorFlag ? 0 : n;
}

// One subcommand line; false when TD ends.
bool RunSubcommand() {
  ErrorFlag = 0;
  ParseCursor = CommandLine;
  SkipBlanks();
  // The cast to unsigned char is required, since toupper is undefined for negative values other
  // than EOF.
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*ParseCursor)));
  // The cursor must not step over the terminator of an empty line.
  if (c != '\0') ++ParseCursor;
  switch (c) {
    case '\0':
      // An empty line goes on with the next page and does nothing once the trace is used up.
      if (TraceCursor.next != kNoTraceFrame && TraceCursor.next <= TraceCursor.last) ShowTracePage(TraceDisplayFlags);
      return true;
    case 'Q':
    case '.':
      return false;
    case 'N': {
      const std::uint32_t n = FrameArgument(kNoTraceFrame);
      if (ErrorFlag || n < TraceCursor.first || n > TraceCursor.last) {
        ErrorFlag = 0;
        CmdError(kMsgOutsideTrace);
        return true;
      }
      TraceCursor.next = n;
      ShowTracePage(TraceDisplayFlags);
      return true;
    }
    case 'P':
    case '-': {
      int direction = c == 'P' ? 1 : -1;
      if (c == '-') {
        const char second = static_cast<char>(std::toupper(static_cast<unsigned char>(*ParseCursor)));
        if (second == 'B') {
          // The last page ends with the last frame.
          const std::uint32_t back = static_cast<std::uint32_t>(PageLines() - 1);
          // With pages of 22 frames and a last frame of 200 this starts at 179, which makes 179 to
          // 200 exactly one page. Comparing the distance first avoids an unsigned wrap in short
          // traces.
          TraceCursor.next = TraceCursor.last - TraceCursor.first > back ? TraceCursor.last - back : TraceCursor.first;
          ShowTracePage(static_cast<std::uint16_t>(TraceDisplayFlags | TraceSearchBackward));
          return true;
        }
        // The P after a minus is optional: "-P 2" and "-2" both go back two pages.
        if (second == 'P') ++ParseCursor;
      }
      const std::uint32_t n = PageCount();
      if (n == 0) {
        ErrorFlag = 0;
        CmdError(MsgCommandError);
        return true;
      }
      MovePages(direction, n);
      ShowTracePage(TraceDisplayFlags);
      return true;
    }
    case 'B':
      TraceCursor.next = TraceCursor.first;
      ShowTracePage(TraceDisplayFlags);
      return true;
    case 'L':
    case 'U':
      ShowFrameRange(TraceFormInstructions);
      return true;
    case 'D':
      ShowFrameRange(0);
      return true;
    default:
      CmdError(MsgCommandError);
      return true;
  }
}

}  // namespace

void GetTraceRange(std::uint32_t& first, std::uint32_t& last) {
  // Both bounds are set first, so the early return leaves the caller with 0 and 0.
  first = 0;
  last = 0;
  if ((HistoryFlags & HistoryTraceOff) || OpenTraceWindow(0, TraceDisplayFlags & TraceFormMask) != 0) return;
  last = GetTraceBounds(first);
}

int ShowTraceRange() {
  std::uint32_t first = 0, last = 0;
  GetTraceRange(first, last);
  TraceFrameRecord record;
  // Bounds of 0 and 0 can also mean a single frame 0, so reading the first frame decides whether
  // there are any.
  const bool frames = ReadFrame(first, record);
  TraceCursor.first = first;
  TraceCursor.last = last;
  // Both ends are included: frames 5 to 9 count 5.
  TraceCursor.count = frames ? last - first + 1 : 0;
  shownForm = TraceDisplayFlags & TraceFormMask;
  if (!frames) {
    // Messages are held back while output goes to a text buffer, where they would mix with the
    // captured lines.
    if (InCmdTask && !ConsoleToTextBuffer) ConsolePuts("\n No Trace Data");
    return 0;
  }
  if (InCmdTask && !ConsoleToTextBuffer && CurrentScreenWindow == ScreenConsole && !firstPageShown)
    Print("\n Trace Data  = %d to %d", first, last);
  return 1;
}

void StopTraceRecording() {
  SetTraceRecording(false);
  TraceRecordingState = TraceStateStopped;
}

void StartTraceRecording() {
  SetTraceRecording(true);
  TraceRecordingState = TraceStateRecording;
}

int PrintTraceFrame(std::uint16_t flags) {
  if ((flags & TraceFormMask) != shownForm && !ShowTraceRange()) return 1;
  if (flags & TracePrintHeader) {
    PrintHeader(flags);
    return 0;
  }
  std::uint32_t number = TraceCursor.next;
  if (number == kNoTraceFrame) return 1;
  TraceFrameRecord record;
  // The backward search goes down one frame at a time and gives up at the first: with 12 and 11
  // unavailable, a request for 12 prints 10.
  while (!ReadFrame(number, record)) {
    // Without the backward search an unavailable frame ends the page.
    if (!(flags & TraceSearchBackward) || number <= TraceCursor.first) return 1;
    --number;
  }
  if (flags & TraceFormInstructions)
    PrintInstructionFrame(record);
  else
    PrintDumpFrame(record);
  // Taken from the frame really printed, not the one asked for, so after a backward search the
  // display continues behind the printed frame.
  TraceCursor.next = record.frame < TraceCursor.last ? record.frame + 1 : kNoTraceFrame;
  return 0;
}

void ShowTracePage(std::uint16_t flags) {
  TraceDisplayActive = 1;
  firstPageShown = true;
  // Saved before printing, because printing a frame moves the cursor.
  TraceCursor.pageFirst = TraceCursor.next;
  PrintTraceFrame(static_cast<std::uint16_t>(flags | TracePrintHeader));
  for (int line = 0; line < PageLines(); ++line)
    if (CheckBreakKey() || PrintTraceFrame(flags) != 0) break;
}

void ContinueTraceDisplay() {
  if (PrintTraceFrame(TraceDisplayFlags) != 0) TraceDisplayActive = 0;
}

void TraceDisplayCommand() {
  if (HistoryFlags & HistoryTraceOff) {
    UnsupportedCommand();
    return;
  }
  // Recording stops before the bounds are read, and leaving TD does not start it again.
  StopTraceRecording();
  TraceDisplayActive = 0;
  // Reset before the range is read, so that the range message can appear for this TD.
  firstPageShown = false;
  if (!ShowTraceRange()) {
    CmdError(kMsgNoTraceData);
    return;
  }
  TraceCursor.next = TraceCursor.first;
  // No page is shown until a subcommand asks for one; an empty first line starts at the first
  // frame.
  do {
    ConsolePuts("\n*");
    FetchCommandLine();
  } while (RunSubcommand());
  TraceDisplayActive = 0;
}

}  // namespace melotax
