// The one character sink of everything the command task prints, and the
// printing routines on top of it.
#pragma once

#include <cstdint>
#include <span>

#include "kernel/screen/format.h"

namespace melotax {

extern std::uint16_t ConsoleToTextBuffer;  // a GUI list window's line is being filled
extern std::uint8_t EchoOn;                // 0: console output is dropped
extern std::uint8_t LastOutChar;           // last character that reached the console
extern std::uint32_t ConsolePrintCount;    // characters printed to the console so far (wraps)

// Output capture into a caller's buffer (at most 199 characters are kept).
inline constexpr int kCaptureLimit = 199;
void BeginCaptureOutput(char* buffer);
// Ends the capture, NUL-terminates the buffer and returns the count.
int EndCaptureOutput();
bool ConsoleCaptureActive();

void ConsolePutc(char ch);
void ConsolePuts(const char* text);
// The console end of ConsolePutc: the command pane and the scroll-back ring.
void ConsoleOut(char ch);

void PrintV(const char* format, std::span<const FormatArg> args);
template <typename... Args>
void Print(const char* format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg()};
  PrintV(format, std::span(list, sizeof...(Args)));
}

// Prints text from its n-th character on; a double-byte pair counts as two
// characters and a start on its second byte prints a blank in its place.
void PrintField(const char* text, int n);
// Four blanks, a blank unless the text begins with '-', then the text.
void PrintIndented(const char* text);

}  // namespace melotax
