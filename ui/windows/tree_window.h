#pragma once
// Base of the watch and local windows: a tree of C values whose nodes open
// and close with Enter or a double click, whose lines can be inspected (Tab)
// or added as watches (Ctrl+W) through the command task.
#include <cstdint>
#include <string>

#include "ui/windows/sub_window.h"

namespace melotax::ui {

class TTreeWindow : public TSubWindow {
 public:
  using TSubWindow::TSubWindow;

  bool Find(win::Message& m) override;
  std::uint16_t GetLine(int row, int line, std::string& text) override;
  // Opens or closes the cursor line's node.
  void EvLButtonDblClk(WPARAM keys, POINT point) override;
  void KeyF6() override { SendChar(kInspectKey); }
  void KeyF7() override { SendChar(kWatchKey); }

 protected:
  static constexpr wchar_t kInspectKey = 9;  // Tab (Ctrl+I)
  static constexpr wchar_t kWatchKey = 23;   // Ctrl+W

  // The provider: line n's text, the expression of line n's node, and the
  // toggle of its node (1 when it opened or closed).
  virtual std::string NodeLine(int line) = 0;
  virtual std::string NodeExpression(int line) = 0;
  virtual int ToggleNode(int line) = 0;
  // Whether the window's inspect and watch keys may act now (a beep when not).
  virtual bool CanInspect() { return true; }
  virtual bool CanWatch() { return true; }
  // The column from which a line's first non-blank character is its mark.
  virtual std::size_t MarkColumn() const { return 0; }

  // The line last painted under the cursor (empty before).
  std::string CursorLineText;
  // The cursor line's node opens into lines.
  bool CursorNodeOpens() const;
  void CmInspect() { SendChar(kInspectKey); }
  void CmWatch() { SendChar(kWatchKey); }
  void CmShowElement() { SendChar('\r'); }

 private:
  static const win::ResponseTable<TTreeWindow>& Responses();
  void EvCharMessage(win::Message& m);
  void InspectCursorLine();
  void WatchCursorLine();
};

}  // namespace melotax::ui
