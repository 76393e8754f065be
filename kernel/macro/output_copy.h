// The output copy of ">" and ">>": a file that receives what the console
// shows, with CR LF line ends, double-byte characters whole and a closing
// Ctrl+Z, so that ">>" can continue it later.
#pragma once

#include "kernel/services/file_services.h"

namespace melotax {

// The open copy file, NoFile when console output is not copied.
extern FileHandle OutputCopyFile;
bool OutputCopyActive();

// ">" (append false) and ">>" (append true) with the statement's text: any
// open copy is closed first (with its Ctrl+Z); with a name the file is
// created, or for ">>" continued over its closing Ctrl+Z. A file that cannot
// be created is MacroError 39.
void OpenOutputCopy(bool append, const char* text);
// Writes the closing Ctrl+Z and closes the copy.
void CloseOutputCopy();
// Closes the copy without writing anything more (after an error).
void DropOutputCopy();

// One byte into the copy: BS moves back over the last byte written. A
// failed write closes the copy and is MacroError 40.
void WriteOutputCopy(char byte);
// A console character as the copy keeps it: LF as CR LF, both bytes of a
// double-byte character, other control characters but TAB and BS dropped.
void LogChar(char ch);
// A text through LogChar, its CRs taken as line ends.
void LogText(const char* text);

}  // namespace melotax
