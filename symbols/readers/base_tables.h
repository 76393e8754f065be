// The base-table file: a prepared type table and string pool that programs
// built with DWARF 2 may refer to by type index.
#pragma once

#include <string>

#include "symbols/readers/load_context.h"
#include "symbols/readers/load_result.h"

namespace melotax {

inline constexpr const char* kBaseTableFileName = "__elfcom.elf";
inline constexpr const char* kBaseTableEnvironment = "GCC_ELF_TBL";

// The file's path: in the directory the setting names, else in the program's.
std::string BaseTablePath(const std::string& directorySetting, const std::string& programName);

// Reads the file into the type table and string pool; false when there is
// none. Throws on a short or inconsistent file, or when it does not fit.
bool LoadElfBaseTables(LoadContext& ctx, const std::string& programName);

}  // namespace melotax
