// The built-in statements of the command language that are not blocks.
#pragma once

#include <string>

namespace melotax {

void KillStatement();
void MlistStatement();
void BreakStatement();
void SymbolStatementByName();
void WaitStatement();
void SallStatement();
void LallStatement();
void PrintfStatement();
void CommentStatement();
void ListStatement();
void NlistStatement();
void BelStatement();
void HomeStatement();
void LocateStatement();
void ClsStatement();
void AppendOutputCopyStatement();
void NewOutputCopyStatement();
void StatementFileStatement();

// Turns the escapes of a PRINTF format (\b \n \r \t, octal \ddd, \x for any
// other x) into their bytes, in place.
void ExpandFormatEscapes(std::string& format);

}  // namespace melotax
