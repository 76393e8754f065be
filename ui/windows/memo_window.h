#pragma once
// The memo window (kind 7): a free-text note kept in "Memo.QV", edited in an
// edit control with WordStar caret keys, the debugger's function keys and
// its window-switch keys.
#include <memory>
#include <string>

#include "ui/framework/gdi.h"
#include "ui/windows/qv_window.h"

namespace melotax::ui {

class TMemoWindow;

class TEditMemo : public ZvEditFile {
 public:
  // No file name: the memo file could not be made, and nothing is saved.
  explicit TEditMemo(const std::string& fileName);
  bool Find(win::Message& m) override;
  bool FindEnabler(win::CommandEnabler& ce) override;
  // Saves a changed text without asking; the memo never stops a close.
  bool CanClose() override;

 private:
  static const win::ResponseTable<TEditMemo>& Responses();
  TMemoWindow& Memo() const;
  void EvKeyDown(win::Message& m);
  void EvSysKeyDown(win::Message& m);
  void EvChar(win::Message& m);
  void EvSetFocus(win::Message& m);
  void EvRButtonDown(win::Message& m);
  void CmPaste() { Paste(); }
  void CePaste(win::CommandEnabler& ce);
  void CmFind();
  void CmFindNext();
  void CeFindNext(win::CommandEnabler& ce);
  void CmFileSave() { Save(); }
  void Search();
  void MoveCaret(char key);

  std::string searchText_;  // at most kSearchTextMax bytes
  bool searchDown_ = true;
};

class TMemoWindow : public TQVWindow {
 public:
  TMemoWindow(win::MdiClient& parent, const std::string& caption, std::unique_ptr<TEditMemo> edit);
  bool Find(win::Message& m) override;
  TEditMemo& Edit() const { return *edit_; }

 protected:
  // Without a file the window keeps its title.
  void SetupWindow() override;

 private:
  static const win::ResponseTable<TMemoWindow>& Responses();
  void EvCtlColor(win::Message& m);

  std::unique_ptr<TEditMemo> edit_;
  win::GdiObject<HBRUSH> brush_;
  std::uint32_t brushColour_ = 0;
};

// The memo window on "Memo.QV" in the directory the program works in (or on
// no file when the memo file could not be made), ready to create.
std::unique_ptr<TMemoWindow> MakeMemoWindow(win::MdiClient& client);

}  // namespace melotax::ui
