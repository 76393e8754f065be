// MLIST: the user macros listed on the console, or written into a macro list
// file that "<" reads back.
#pragma once

namespace melotax {

// The text after MLIST: a macro name (its body is listed), nothing (the
// names of all user macros), or '>' and a file name (the macro list file).
// Listings page through PagePause.
void ListMacros(const char* text);

// Writes the macro list file into the open output copy: "* loading " and
// the name, "nlist", each user macro in ascending name order as a "{name"
// line, its body lines and a "}" line, then "list" and "* load end".
void WriteMacroListFile(const char* name);

// The line feed, the name and message 66 of KILL and MLIST for a name that
// is no user macro.
void ReportMacroNotDefined(const char* name);

}  // namespace melotax
