// What every debug-format reader must have built from the gallery program:
// its globals, types with their sizes and members, line tables of both
// source files, and the locals visible at points of its code.
#pragma once

#include "symbols/database/symbol_db.h"

namespace melotax::testing::formats {

// Runs the checks as test expectations.
void CheckGalleryGlobals(SymbolDb& db);
void CheckGalleryTypes(SymbolDb& db);
void CheckGalleryLines(SymbolDb& db);
void CheckGalleryScopes(SymbolDb& db);
inline void CheckGallery(SymbolDb& db) {
  CheckGalleryGlobals(db);
  CheckGalleryTypes(db);
  CheckGalleryLines(db);
  CheckGalleryScopes(db);
}

}  // namespace melotax::testing::formats
