/*
 * Sends each printed character to one place, which ConsolePutc picks in a fixed order: the text
 * buffer, a running capture, another selected screen window, or the console. The string, format
 * and field helpers all go through it, so a redirect covers them too. ConsoleOut is the last stage
 * and feeds both the screen and the scroll-back hook.
 */
#include "kernel/screen/console.h"

#include "kernel/screen/text_buffer.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/handoff.h"

namespace melotax {

std::uint16_t ConsoleToTextBuffer = 0;
std::uint8_t EchoOn = 1;
std::uint8_t LastOutChar = 0;
std::uint32_t ConsolePrintCount = 0;

namespace {

char* captureBuffer = nullptr;
std::uint16_t captureCount = 0;

class ConsoleSink final : public FormatSink {
 public:
  void Put(char ch) override { ConsolePutc(ch); }
};

}  // namespace

void BeginCaptureOutput(char* buffer) {
  captureBuffer = buffer;
  captureCount = 0;
}

int EndCaptureOutput() {
  // MacroError calls this whether or not a capture runs; without one the count is 0.
  if (captureBuffer == nullptr) return 0;
  captureBuffer[captureCount] = '\0';
  const int count = captureCount;
  captureBuffer = nullptr;
  captureCount = 0;
  return count;
}

bool ConsoleCaptureActive() { return captureBuffer != nullptr; }

void ConsolePutc(char ch) {
  if (ConsoleToTextBuffer) {
    BufferPutc(ch);
    return;
  }
  if (captureBuffer != nullptr) {
    const bool screenEscape = ch == kAttrEscape || ch == kAttrReset;
    // Characters past the limit are dropped but still swallowed, so they never leak to the screen.
    // The NUL can land at index 199, so the caller's buffer needs 200 bytes.
    if (captureCount < kCaptureLimit && !(screenEscape && !InCmdTask)) captureBuffer[captureCount++] = ch;
    return;
  }
  if (CurrentScreenWindow != ScreenConsole) {
    ScreenPutc(ch);
    return;
  }
  if (!EchoOn) return;
  ConsoleOut(ch);
  const auto byte = static_cast<std::uint8_t>(ch);
  // Output of core code run for the GUI reaches neither the pane nor the copy.
  if (InCmdTask && byte >= 8 && byte < 0xFE) Hooks.LogChar(ch);
  LastOutChar = byte;
  ++ConsolePrintCount;
}

void ConsoleOut(char ch) {
  // Outside the task the console belongs to a GUI call, which keeps nothing.
  if (CurrentScreenWindow == ScreenConsole && !InCmdTask) return;
  ScreenPutc(ch);
  if (CurrentScreenWindow == ScreenConsole) Hooks.ScrollbackPutc(ch);
}

void ConsolePuts(const char* text) {
  while (*text != '\0') ConsolePutc(*text++);
}

void PrintV(const char* format, std::span<const FormatArg> args) {
  ConsoleSink sink;
  FormatOutput(sink, format, args);
}

void PrintField(const char* text, int n) {
  int i = 0;
  while (i < n && text[i] != '\0') {
    if (IsLeadByteClass(static_cast<std::uint8_t>(text[i])) && text[i + 1] != '\0') {
      // For "A", a pair and "B", n = 2 falls inside the pair and prints a blank and "B"; n = 3
      // prints "B".
      if (i + 1 == n) {
        // Starting on the second byte of a pair: a blank stands for it.
        ConsolePutc(' ');
        i += 2;
        ConsolePuts(text + i);
        return;
      }
      i += 2;
    } else {
      ++i;
    }
  }
  ConsolePuts(text + i);
}

void PrintIndented(const char* text) {
  ConsolePuts("    ");
  if (text[0] != '-') ConsolePutc(' ');
  ConsolePuts(text);
}

}  // namespace melotax
