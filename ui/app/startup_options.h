#pragma once
// The start-up command line: -D (change directory), @ (more options from a
// file) and the option text the command task parses later. Portable so that
// it is tested natively.
#include <optional>
#include <string>
#include <string_view>

namespace melotax {

struct StartupOptions {
  // False when a quoted -D or @ value lacks its closing quote.
  bool valid = true;
  // The upper-cased command line, shown when it is not valid.
  std::string upperLine;
  // The -D value; empty when none was given.
  std::string directory;
  // The @ value, when one was given.
  std::optional<std::string> optionFile;
  // Blank, the line with -D and @ blanked out, blank; empty for an empty line.
  std::string optionLine;
};

StartupOptions ParseStartupOptions(std::string_view commandLine);

// The text of a Windows command line after the program name and its blanks.
std::string_view CommandLineTail(std::string_view fullCommandLine);

// The directory part of the program path, up to and including its last
// backslash, colon or slash (never the trail byte of a double-byte character).
std::string ProgramDirectoryOf(std::string_view programPath);

// An option file's contribution: text up to a final Ctrl+Z, CR LF pairs as
// two blanks, and a closing blank; nothing for an empty file.
std::string OptionFileText(std::string_view fileBytes);

}  // namespace melotax
