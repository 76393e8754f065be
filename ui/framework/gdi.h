#pragma once
// Device contexts and GDI objects with owned lifetimes.
#include <windows.h>

#include <string_view>

namespace melotax::win {

// A GDI object deleted with its wrapper.
template <class Handle>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(Handle h) : handle_(h) {}
  ~GdiObject() { Reset(); }
  GdiObject(GdiObject&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
  GdiObject& operator=(GdiObject&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = o.handle_;
      o.handle_ = nullptr;
    }
    return *this;
  }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void Reset() {
    if (handle_) DeleteObject(handle_);
    handle_ = nullptr;
  }

 private:
  Handle handle_ = nullptr;
};

class Brush : public GdiObject<HBRUSH> {
 public:
  explicit Brush(COLORREF colour) : GdiObject(CreateSolidBrush(colour)) {}
};

class Pen : public GdiObject<HPEN> {
 public:
  Pen(COLORREF colour, int width = 1) : GdiObject(CreatePen(PS_SOLID, width, colour)) {}
};

class Font : public GdiObject<HFONT> {
 public:
  Font() = default;
  explicit Font(const LOGFONTW& description) : GdiObject(CreateFontIndirectW(&description)) {}
  explicit Font(HFONT handle) : GdiObject(handle) {}
};

// A device context; selections made through it are undone when it goes, and
// contexts the wrapper obtained are given back.
class Dc {
 public:
  // A handle owned elsewhere (not released).
  explicit Dc(HDC dc) : Dc(dc, Release::None, nullptr, nullptr) {}
  ~Dc();
  Dc(const Dc&) = delete;
  Dc& operator=(const Dc&) = delete;
  HDC Get() const { return dc_; }

  void Select(HGDIOBJ object) const { SelectObject(dc_, object); }
  void SetColours(COLORREF text, COLORREF background) const {
    SetTextColor(dc_, text);
    SetBkColor(dc_, background);
  }
  void Fill(const RECT& r, HBRUSH brush) const { FillRect(dc_, &r, brush); }
  void Line(int x0, int y0, int x1, int y1) const {
    MoveToEx(dc_, x0, y0, nullptr);
    LineTo(dc_, x1, y1);
  }
  // Draws CP932 bytes so that each byte takes one cell of the given width;
  // a double-byte character takes two.
  void TextCells(int x, int y, std::string_view cp932, int cellWidth) const;

 protected:
  enum class Release { None, Window, Delete, EndPaint };
  Dc(HDC dc, Release release, HWND window, const PAINTSTRUCT* paint);

 private:
  HDC dc_;
  int saved_;
  Release release_;
  HWND window_;
  const PAINTSTRUCT* paint_;
};

class ClientDc : public Dc {
 public:
  explicit ClientDc(HWND window) : Dc(GetDC(window), Release::Window, window, nullptr) {}
};

struct PaintStruct {
  PAINTSTRUCT paint{};
};

// WM_PAINT's context (BeginPaint / EndPaint).
class PaintDc : private PaintStruct, public Dc {
 public:
  explicit PaintDc(HWND window) : Dc(BeginPaint(window, &paint), Release::EndPaint, window, &paint) {}
  const RECT& InvalidRect() const { return paint.rcPaint; }
  bool Erase() const { return paint.fErase; }
};

// An information context of the display, for measuring fonts.
class DisplayIc : public Dc {
 public:
  DisplayIc() : Dc(CreateICW(L"DISPLAY", nullptr, nullptr, nullptr), Release::Delete, nullptr, nullptr) {}
};

}  // namespace melotax::win
