// The symbol statement: ". name=value" (or "name=value" that names no
// register) defines or changes a user symbol, ". name=CAN" deletes it and
// ". name" asks for the value.
#pragma once

namespace melotax {

// Reads the statement's arguments (StatementBuffer). A full symbol area is
// MacroError 45; a missing name, an unknown symbol to delete or a bad value
// MacroError 1.
void SymbolStatement();

}  // namespace melotax
