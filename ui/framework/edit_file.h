#pragma once
// A multi-line edit control on a text file (CP932): read when the control is
// made, written back on request through a temporary file.
#include <string>

#include "ui/framework/window.h"

namespace melotax::win {

class EditFile : public Window {
 public:
  // An empty file name: the text belongs to no file and is never saved.
  EditFile(Window* parent, int id, const std::string& fileName);
  const std::string& FileName() const { return fileName_; }
  bool IsModified() const { return Handle() && Send(EM_GETMODIFY) != 0; }
  // Writes the text to the file and clears the modified mark; false when it
  // has no file or the write failed (the previous file then stays).
  bool Save();
  // Searches from the caret (down from the selection's end, up from its
  // start), case-sensitive, wrapping once round the text; selects the match.
  bool Search(const std::string& cp932, bool down);
  void Paste() const { Send(WM_PASTE); }
  void SelectAll() const { Send(EM_SETSEL, 0, -1); }

 protected:
  const wchar_t* SystemClass() const override { return L"EDIT"; }
  // Reads the file and names the parent window after it. A file that cannot
  // be read is let go, so that nothing is written over it.
  void SetupWindow() override;

 private:
  std::string fileName_;
};

}  // namespace melotax::win
