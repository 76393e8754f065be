#pragma once
// Inspect windows (kind 9): one C value in detail, a header line with the
// expression and its value, then one line per element or member. From a
// line a further inspect window opens on that element (a chain of nested
// windows); the chain closes when another window is activated.
#include <cstdint>
#include <string>

#include "ui/windows/inspect_layout.h"
#include "ui/windows/sub_window.h"

namespace melotax::ui {

class TInsWindow : public TSubWindow {
 public:
  // What the value shows: a scalar, what a pointer points at, members,
  // array elements.
  enum Mode : std::uint16_t { kScalar = 1, kPointerTarget = 2, kMembers = 3, kElements = 4 };

  TInsWindow(win::MdiClient& parent, const std::string& title, POINT at, const std::string& header,
             const std::string& expression);
  ~TInsWindow() override;

  bool Find(win::Message& m) override;
  bool FindEnabler(win::CommandEnabler& ce) override;
  std::uint16_t GetLine(int row, int line, std::string& text) override;
  // Every window of the chain formats its lines again.
  void Refresh() override;
  void EvLButtonDblClk(WPARAM keys, POINT point) override;
  void KeyF2() override {}
  void KeyF5() override { CmRadix(); }
  void KeyF6() override { SendChar('I'); }
  void KeyF7() override { SendChar('W'); }
  void KeyF8() override { SendChar('V'); }
  void KeyF9() override { SendChar('R'); }
  void KeyF10() override { SendChar('C'); }

  // The range dialog's text: "first,last" or one element number; 1 when
  // applied.
  int SetRange(const std::string& text);
  // The change dialog's value for the cursor item; 1 when it was valid.
  int ChangeValue(const std::string& text);
  Mode DisplayMode() const { return mode_; }

  // The window opened from this one, and the window active before this one.
  TInsWindow* InspectNext = nullptr;
  TQVWindow* InspectParent = nullptr;

 protected:
  const wchar_t* ClassName() const override { return L"InsWindow"; }
  void CleanupWindow() override;

 private:
  static const win::ResponseTable<TInsWindow>& Responses();
  // The cursor line's expression and text (the header's for the header row).
  void GetCursorItem(std::string& expression, std::string& text);
  bool IsCursorExpandable();
  // Line n under the header, in the inspect radix.
  std::string ElementLine(std::uint32_t line);
  void ReturnToParent();
  void EvCharMessage(win::Message& m);
  void EvMdiActivateMessage(win::Message& m);
  void EvSysCommandMessage(win::Message& m);
  void EvDestroyMessage(win::Message& m);
  void InspectCursorItem();
  void CmInspect() { SendChar('I'); }
  void CmWatch() { SendChar('W'); }
  void CmView() { SendChar('V'); }
  void CmRange() { SendChar('R'); }
  void CmChange() { SendChar('C'); }
  void CmRadix();
  void CeInspect(win::CommandEnabler& ce);
  void CeRange(win::CommandEnabler& ce);
  void CeChange(win::CommandEnabler& ce);

  Mode mode_ = kScalar;
  std::string HeaderText;
  std::string ExpressionText;
};

// Opens an inspect window at a point of the MDI client (at most 21 open; a
// beep beyond). The header is formatted anew when it is empty.
void OpenInspectWindow(POINT at, const std::string& header, const std::string& expression);
// The point under a window row, in the MDI client, where an inspect window
// opened from that row stands.
POINT InspectPointBelow(const TQVWindow& window, int row);

}  // namespace melotax::ui
