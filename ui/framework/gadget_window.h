#pragma once
// A bar window of gadgets laid out in a row or a column: the tool bars
// (command buttons) and the status bar (text panes and the hint line).
#include <memory>
#include <string>
#include <vector>

#include "ui/framework/frame_window.h"
#include "ui/framework/gadgets.h"

namespace melotax::win {

class StatusBar;

enum class BarDirection { Horizontal, Vertical };
// When a bar shows a button's hint: while the button is pressed, or as soon
// as the pointer enters it.
enum class HintMode { PressHints = 1, EnterHints = 2 };

class GadgetWindow : public Window {
 public:
  // The bar keeps the font (a stock font too: deleting one does nothing).
  GadgetWindow(FrameWindow& frame, BarDirection direction, Font font);
  ~GadgetWindow() override;

  void Insert(std::unique_ptr<Gadget> gadget);
  void RemoveAll();
  Gadget* GadgetWithId(int id) const;
  const std::vector<std::unique_ptr<Gadget>>& Gadgets() const { return gadgets_; }
  // Places the gadgets again and fits the bar's thickness to them.
  void LayoutSession();
  BarDirection Direction() const { return direction_; }
  void SetDirection(BarDirection direction);
  void InvalidateGadget(const Gadget& gadget) const;

  // Where button hints go, and when they show.
  void SetHintTarget(StatusBar* target) { hintTarget_ = target; }
  HintMode GetHintMode() const { return hintMode_; }
  void SetHintMode(HintMode mode);

  // Buttons ask their commands' enablers along the frame's route.
  void IdleAction() override;
  bool Find(Message& m) override;

 protected:
  const wchar_t* ClassName() const override { return L"MelotaxGadgetWindow"; }
  HBRUSH ClassBackground() const override { return reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1); }
  void SetupWindow() override;
  HFONT BarFont() const { return font_.Get(); }
  // Paints the gadgets that meet the rectangle (the bar's own background is
  // already there).
  virtual void PaintGadgets(const Dc& dc, bool erase, const RECT& rect);
  // Room around the gadgets, and the edge drawn around the bar.
  virtual int Margin() const { return 2; }
  virtual void PaintEdge(const Dc& dc, const RECT& client);

 private:
  static const ResponseTable<GadgetWindow>& Responses();
  void EvPaint(Message& m);
  void EvSize(Message& m);
  void EvLButtonDown(Message& m);
  void EvLButtonUp(Message& m);
  void EvMouseMove(Message& m);
  void EvMouseLeave(Message& m);
  void EvCaptureChanged(Message& m);
  ButtonGadget* ButtonAt(POINT p) const;
  void ShowHint(const ButtonGadget* button);
  void PlaceGadgets();

  FrameWindow& frame_;
  BarDirection direction_;
  Font font_;
  std::vector<std::unique_ptr<Gadget>> gadgets_;
  StatusBar* hintTarget_ = nullptr;
  HintMode hintMode_ = HintMode::EnterHints;
  ButtonGadget* held_ = nullptr;          // the button the left button went down on
  const ButtonGadget* hinted_ = nullptr;  // the button whose hint shows
  bool trackingLeave_ = false;
};

// The frame's status bar: text panes, and a hint line that takes their place
// while a menu item or a button is pointed at.
class StatusBar : public GadgetWindow {
 public:
  StatusBar(FrameWindow& frame, Font font);
  const std::string& HintText() const { return hint_; }
  // Empty: the panes show again.
  virtual void SetHintText(const std::string& hint);

 protected:
  void PaintEdge(const Dc& dc, const RECT& client) override;

 private:
  std::string hint_;
};

}  // namespace melotax::win
