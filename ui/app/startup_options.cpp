#include "ui/app/startup_options.h"

namespace melotax {

namespace {

bool IsCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Ends an unquoted value: the blank, control characters and (compared as a
// signed byte) every byte from 0x80 up.
bool EndsValue(char c) { return static_cast<signed char>(c) <= ' '; }

// Takes the value of the option found at `at` (its name `nameLength` long) and
// blanks the option and its value. False for an unclosed quote.
bool TakeOption(std::string& line, size_t at, size_t nameLength, std::string& value) {
  size_t start = at + nameLength;
  size_t end;
  if (start < line.size() && line[start] == '"') {
    size_t close = line.find('"', start + 1);
    if (close == std::string::npos) return false;
    value = line.substr(start + 1, close - start - 1);
    end = close + 1;
  } else {
    end = start;
    while (end < line.size() && !EndsValue(line[end])) ++end;
    value = line.substr(start, end - start);
  }
  line.replace(at, end - at, end - at, ' ');
  return true;
}

}  // namespace

StartupOptions ParseStartupOptions(std::string_view commandLine) {
  StartupOptions out;
  if (commandLine.empty()) return out;
  std::string line(commandLine);
  for (char& c : line)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  out.upperLine = line;

  if (size_t at = line.find("-D"); at != std::string::npos) {
    if (!TakeOption(line, at, 2, out.directory)) {
      out.valid = false;
      return out;
    }
  }
  if (size_t at = line.find('@'); at != std::string::npos) {
    std::string file;
    if (!TakeOption(line, at, 1, file)) {
      out.valid = false;
      return out;
    }
    out.optionFile = file;
  }
  out.optionLine = " " + line + " ";
  return out;
}

std::string_view CommandLineTail(std::string_view full) {
  size_t i = 0;
  if (!full.empty() && full[0] == '"') {
    size_t close = full.find('"', 1);
    i = close == std::string_view::npos ? full.size() : close + 1;
  } else {
    while (i < full.size() && full[i] != ' ' && full[i] != '\t') ++i;
  }
  while (i < full.size() && (full[i] == ' ' || full[i] == '\t')) ++i;
  return full.substr(i);
}

std::string ProgramDirectoryOf(std::string_view path) {
  size_t cut = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsCp932LeadByte(c)) {
      ++i;  // the trail byte is never a separator
      continue;
    }
    if (c == '\\' || c == ':' || c == '/') cut = i + 1;
  }
  return std::string(path.substr(0, cut));
}

std::string OptionFileText(std::string_view bytes) {
  if (!bytes.empty() && bytes.back() == '\x1A') bytes.remove_suffix(1);
  if (bytes.empty()) return {};
  std::string text(bytes);
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '\r' && text[i + 1] == '\n') text[i] = text[i + 1] = ' ';
  // The file's text ends at its first NUL, as a C string would.
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  return text + " ";
}

}  // namespace melotax
