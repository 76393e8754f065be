#pragma once
// The frame's status bar: the PC pane and the status text pane, coloured by
// what the text is (an error, a quiet message), and the hint line of menu
// items and bar buttons across the whole bar.
#include <cstdint>
#include <string>

#include "ui/framework/gadget_window.h"

namespace melotax::ui {

// How the status text pane is coloured.
enum StatusColour : std::uint32_t {
  kStatusNormal = 0,  // button text on the button face
  kStatusError = 1,   // white on red
  kStatusQuiet = 2,   // blue on yellow
};

enum StatusPane : int { kStatusTextPane = 0, kPcPane = 1 };

class TQVText : public win::TextGadget {
 public:
  TQVText(int id, win::GadgetBorder border, win::GadgetAlign align, int characters, std::string text = {})
      : TextGadget(id, border, align, characters, std::move(text)) {}
  void Paint(const win::Dc& dc) const override;
};

class TQVStatusBar : public win::StatusBar {
 public:
  explicit TQVStatusBar(win::FrameWindow& parent);

  std::uint32_t StatusColourMode = kStatusNormal;
  std::uint32_t HintShown = 0;

  void SetStatusText(const std::string& text, std::uint32_t mode);
  // The PC pane's text ("%08lX" of the PC).
  void SetPcText(const std::string& text);
  const std::string& StatusText() const;
  const std::string& PcText() const;
  void SetHintText(const std::string& hint) override;

 protected:
  void PaintGadgets(const win::Dc& dc, bool erase, const RECT& rect) override;

 private:
  TQVText& Pane(StatusPane pane) const;
};

// The frame's status bar once the application has made it.
extern TQVStatusBar* StatusBar;

}  // namespace melotax::ui
