// The statement file of "<": its characters reach the line editor as if
// typed, one statement file at a time.
#pragma once

#include "kernel/services/file_services.h"

namespace melotax {

// The file being read, NoFile when none.
extern FileHandle MacroInputFile;
bool StatementFileOpen();

// "<" with the statement's text: an open statement file is closed, then the
// named one is opened from its start (the file being read itself included).
// One that cannot be opened is MacroError 35, except while the built-in
// definitions load. Without a name nothing happens.
void OpenStatementFile(const char* text);
// The next character, or 0 at the file's end or its first Ctrl+Z, where the
// file is closed. A LF that does not follow a CR comes as CR, so files with
// either line end run alike; a last line without a line end still ends with CR.
int ReadStatementFileChar();
void CloseStatementFile();

}  // namespace melotax
