#pragma once
// The field dialog: a dialog template whose controls a field table fills
// from its variables and reads back on OK (the register, TLB and FPU edits).
// Installing it makes the field editor's dialogs open over the code window.
namespace melotax::ui {

void InstallFieldDialog();

}  // namespace melotax::ui
