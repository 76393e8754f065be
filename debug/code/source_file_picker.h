// Choosing the source file the code window shows: the next module's file,
// or one picked from the module dialog in the order of the file names.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace melotax {

// Sorts the entries with the comb sort of the symbol index (NextCombGap);
// before(a, b) true when a comes first.
void CombSort(std::vector<std::uint16_t>& entries, const std::function<bool(std::uint16_t, std::uint16_t)>& before);

// The module file (1-based) in source view, at the PC's line when the PC lies
// in it, else where the file was left; nothing when it is the file shown.
// False when the file cannot be shown.
bool ShowSourceFileByIndex(std::uint32_t module);
// In source view, the file of the next module that can be shown (after the
// last, the first).
void NextSourceFile();
// The module dialog (GUI request 2) over the modules in the order of their
// file names, the shown file preselected; the chosen file is shown.
void SelectSourceFile();

}  // namespace melotax
