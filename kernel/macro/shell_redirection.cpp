// Redirections of a shell line: "> name", ">> name" and "< name".
#include <cstring>
#include <string>

#include "kernel/macro/arguments.h"
#include "kernel/services/error_report.h"
#include "kernel/services/file_services.h"

namespace melotax {

// A position counts as quoted when an odd number of double quotes precede it and another follows,
// so an unclosed quote does not hide a redirection behind it.
int IsInQuotes(const char* text, const char* position) {
  bool open = false;
  for (const char* p = text; p < position && *p != '\0'; ++p)
    if (*p == '"') open = !open;
  return open && std::strchr(position, '"') != nullptr ? 1 : 0;
}

// Cuts redirections outside quotes from line and keeps their names; a later one of the same
// direction replaces the earlier. "dir >> out <in" leaves "dir" and two blanks, with append true.
ShellRedirection ParseShellRedirection(std::string& line) {
  ShellRedirection result;
  std::size_t i = 0;
  while (i < line.size()) {
    const char ch = line[i];
    if ((ch != '>' && ch != '<') || IsInQuotes(line.c_str(), line.c_str() + i)) {
      ++i;
      continue;
    }
    const bool append = ch == '>' && i + 1 < line.size() && line[i + 1] == '>';
    std::size_t nameStart = i + (append ? 2 : 1);
    while (nameStart < line.size() && (line[nameStart] == ' ' || line[nameStart] == '\t')) ++nameStart;
    std::size_t nameEnd = nameStart;
    while (nameEnd < line.size() && static_cast<unsigned char>(line[nameEnd]) > 0x20) ++nameEnd;
    std::string name = line.substr(nameStart, nameEnd - nameStart);
    if (ch == '<') {
      result.inputName = std::move(name);
    } else {
      result.outputName = std::move(name);
      result.append = append;
    }
    // i stays where it is, as the text behind the name has moved up to it.
    line.erase(i, nameEnd - i);
  }
  return result;
}

// A trial of the names: the files are opened and closed again, output first, and the result is 0
// or a message code. With append, an existing file is opened rather than created anew.
int OpenShellRedirection(const ShellRedirection& redirection) {
  if (!redirection.outputName.empty()) {
    const char* name = redirection.outputName.c_str();
    FileHandle output = redirection.append ? OpenExistingFile(name, OpenWrite) : NoFile;
    if (output == NoFile) output = CreateNewFile(name);
    if (output == NoFile) return MsgCannotCreate;
    CloseFileHandle(output);
  }
  if (!redirection.inputName.empty()) {
    const FileHandle input = OpenExistingFile(redirection.inputName.c_str(), OpenRead);
    if (input == NoFile) return MsgFileNotFound;
    CloseFileHandle(input);
  }
  return 0;
}

}  // namespace melotax
