/*
 * Lists user macros on the console, or writes them to a file in a form that can be read back as
 * statements. ListMacros upper-cases its text and picks the form: nothing lists the names, a name
 * lists its body, and > with a file name opens the output copy, writes and closes it. The name
 * list and the file share one walk that skips the built-ins.
 */
#include "kernel/macro/macro_listing.h"

#include <cctype>
#include <string>

#include "kernel/macro/arguments.h"
#include "kernel/macro/macro_store.h"
#include "kernel/macro/output_copy.h"
#include "kernel/screen/console.h"
#include "kernel/screen/console_paging.h"
#include "kernel/services/error_report.h"

namespace melotax {

namespace {

enum : MessageId { MsgNotDefined = 66 };

std::string UpperCase(const char* text) {
  std::string out;
  for (; *text != '\0'; ++text) out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*text))));
  while (!out.empty() && static_cast<unsigned char>(out.back()) <= 0x20) out.pop_back();
  return out;
}

// The user macros in ascending name order (the index keeps them descending).
template <typename Visit>
void ForEachUserMacro(Visit visit) {
  // Counting down turns the descending index into ascending names. A visitor returning false ends
  // the walk.
  for (int i = MacroCount - 1; i >= 0; --i) {
    const MacroEntryView entry = MacroEntryAt(i);
    if (!entry.builtin && !visit(entry)) return;
  }
}

void ListNames() {
  ForEachUserMacro([](const MacroEntryView& entry) {
    ConsolePuts(entry.name);
    return !PagePause();
  });
}

void ListBody(const std::string& name) {
  const int index = FindMacroExact(name.c_str());
  // A built-in's body is a code byte, not text, so it is reported like an unknown name.
  if (index < 0 || MacroEntryAt(index).builtin) {
    ReportMacroNotDefined(name.c_str());
    return;
  }
  for (const char* line = MacroEntryAt(index).body; *line != '\0';) {
    while (*line != '\0' && *line != '\r') ConsolePutc(*line++);
    // The test keeps a last line without CR from stepping past the NUL.
    if (*line == '\r') ++line;
    if (PagePause()) return;
  }
}

}  // namespace

void ListMacros(const char* text) {
  const std::string rest = UpperCase(SkipBlanksPtr(text));
  ConsolePager().Reset();
  if (rest.empty()) return ListNames();
  if (rest[0] != '>') return ListBody(rest);
  const std::string name = SkipBlanksPtr(rest.c_str() + 1);
  if (name.empty()) return ListNames();
  OpenOutputCopy(false, name.c_str());
  WriteMacroListFile(name.c_str());
  CloseOutputCopy();
}

void WriteMacroListFile(const char* name) {
  LogText("* loading ");
  LogText(name);
  LogText("\nnlist\n");
  ForEachUserMacro([](const MacroEntryView& entry) {
    LogText("{");
    LogText(entry.name);
    LogText("\n");
    LogText(entry.body);
    // Stored body lines end in CR, so the brace starts a line of its own.
    LogText("}\n");
    return true;
  });
  LogText("list\n* load end\n");
}

void ReportMacroNotDefined(const char* name) {
  ConsolePutc('\n');
  ConsolePuts(name);
  PrintMessage(MsgNotDefined);
}

}  // namespace melotax
