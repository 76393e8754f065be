#pragma once
// The parts of a gadget window: rectangles that paint themselves inside one
// bar window (separators, text panes, command buttons).
#include <windows.h>

#include <string>

#include "ui/framework/gdi.h"

namespace melotax::win {

class Gadget {
 public:
  explicit Gadget(int id = 0) : id_(id) {}
  virtual ~Gadget() = default;
  Gadget(const Gadget&) = delete;
  Gadget& operator=(const Gadget&) = delete;

  int Id() const { return id_; }
  const RECT& Bounds() const { return bounds_; }
  void SetBounds(const RECT& bounds) { bounds_ = bounds; }
  // Takes the room left over in the bar's direction.
  bool WideAsPossible() const { return wide_; }
  void SetWideAsPossible(bool wide) { wide_ = wide; }

  // The size the gadget asks for, measured on a context with the bar's font.
  virtual SIZE DesiredSize(const Dc& dc) const = 0;
  virtual void Paint(const Dc& dc) const = 0;

 private:
  int id_;
  RECT bounds_{};
  bool wide_ = false;
};

// Blank room between groups of buttons.
class SeparatorGadget : public Gadget {
 public:
  explicit SeparatorGadget(int size) : size_(size) {}
  SIZE DesiredSize(const Dc&) const override { return {size_, size_}; }
  void Paint(const Dc&) const override {}

 private:
  int size_;
};

enum class GadgetBorder { None, Plain, Recessed };
enum class GadgetAlign { Left, Center, Right };

// A pane of text (CP932), sized for a number of characters of the bar's font.
class TextGadget : public Gadget {
 public:
  TextGadget(int id, GadgetBorder border, GadgetAlign align, int characters, std::string text = {})
      : Gadget(id), border_(border), align_(align), characters_(characters), text_(std::move(text)) {}
  const std::string& Text() const { return text_; }
  // True when the text changed (the caller repaints the gadget then).
  bool SetText(const std::string& text);
  void SetMargins(int left, int right) {
    marginLeft_ = left;
    marginRight_ = right;
  }
  // The width fixed to a measured number of pixels (0: by characters).
  void SetFixedWidth(int pixels) { fixedWidth_ = pixels; }
  SIZE DesiredSize(const Dc& dc) const override;
  void Paint(const Dc& dc) const override;

 protected:
  GadgetAlign Align() const { return align_; }
  // Paints the border; answers the rectangle inside it and its margins.
  RECT PaintBorder(const Dc& dc) const;

 private:
  int BorderWidth() const { return border_ == GadgetBorder::None ? 0 : 1; }
  GadgetBorder border_;
  GadgetAlign align_;
  int characters_;
  std::string text_;
  int marginLeft_ = 2, marginRight_ = 2;
  int fixedWidth_ = 0;
};

// A command button with a glyph bitmap: pressed while held, greyed when its
// command's enabler says so, sunk while its enabler ticks it.
class ButtonGadget : public Gadget {
 public:
  // The glyph is the bitmap resource of the given id (none when missing).
  ButtonGadget(UINT command, UINT glyphResource);
  ~ButtonGadget() override;
  UINT Command() const { return static_cast<UINT>(Id()); }
  bool Enabled() const { return enabled_; }
  bool Checked() const { return checked_; }
  bool Pressed() const { return pressed_; }
  // True when the look changed.
  bool SetEnabled(bool on);
  bool SetChecked(bool on);
  bool SetPressed(bool on);
  SIZE DesiredSize(const Dc& dc) const override;
  void Paint(const Dc& dc) const override;

 private:
  HBITMAP glyph_ = nullptr;
  HBITMAP greyed_ = nullptr;
  bool enabled_ = false;  // until the enabler says otherwise
  bool checked_ = false;
  bool pressed_ = false;
};

}  // namespace melotax::win
