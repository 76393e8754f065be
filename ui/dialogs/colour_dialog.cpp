/*
 * Edits window colours in a working copy of the settings table. The list selects a window kind and
 * one of its colours, which LoadColour splits into the three scroll bars. Each bar movement writes
 * the mixed colour back into the copy and repaints the owner-drawn sample from it. Only OK copies
 * the records back to the shared table and has open windows redraw.
 */
#include "ui/dialogs/colour_dialog.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "ui/dialogs/qv_dialog.h"
#include "ui/dialogs/qv_list_box.h"
#include "ui/framework/strings.h"
#include "ui/framework/text_codec.h"
#include "ui/windows/qv_window.h"

namespace melotax::ui {

namespace {

constexpr UINT kTemplate = 106;
constexpr unsigned kHelpContext = 1056;
constexpr int kRedBar = 100, kGreenBar = 101, kBlueBar = 102, kKindList = 103, kSample = 104;
constexpr UINT kSampleCaption = 550, kTextNames = 551, kLineNumberName = 563, kWindowNames = 600;
// Records 0 to 12 by kind and the frame's; the list's kinds stop at the code window.
constexpr int kWorkingRecords = 14;
constexpr int kLastListKind = kCodeKind;
enum Component : int { kBackground = 0, kText = 1, kLineNumbers = 2 };
constexpr int kPageStep = 16;
constexpr int kSampleRowText = 1024;
constexpr int kInvertedRow = 2;
// "%04d|" before each row of the code window's sample.
constexpr int kLineNumberColumns = 5;

// Complements the three colour bytes; the mask keeps the top byte zero, as a plain RGB value
// needs. 0x000080 becomes 0xFFFF7F.
COLORREF Inverted(COLORREF c) { return ~c & 0xFFFFFF; }

class SetupColorDialog final : public TDialog {
 public:
  explicit SetupColorDialog(win::Window& parent) : TDialog(&parent, kTemplate, kHelpContext) {}

 private:
  static const win::ResponseTable<SetupColorDialog>& Responses() {
    static const auto table = win::ResponseTable<SetupColorDialog>()
                                  .On(WM_COMMAND, &SetupColorDialog::EvListNotify)
                                  .On(WM_VSCROLL, &SetupColorDialog::EvVScroll)
                                  .On(WM_DRAWITEM, &SetupColorDialog::EvDrawItem);
    return table;
  }
  bool DialogFind(win::Message& m) override { return Responses().Dispatch(*this, m); }

  // Returns a reference into working_, so the scroll handler changes a setting by assigning to the
  // result. Line numbers have no field of their own: they use the record's highlight colour.
  std::uint32_t& Colour(int kind, int component) {
    WindowSettings& r = working_[static_cast<std::size_t>(kind)];
    return component == kBackground ? r.background : component == kText ? r.text : r.highlight;
  }

  void SetupDialog() override {
    std::copy_n(WindowSettingsTable().begin(), kWorkingRecords, working_.begin());
    component_ = kBackground;
    // The active window may be of a kind past the list's last one; it then starts on the code
    // window's entry.
    kind_ = std::min<int>(ActiveKind, kLastListKind);
    // Needed here because the LB_SETCURSEL messages below send no selection notification that
    // would load the bars.
    LoadColour();
    HWND list = Item(kKindList);
    MakeQvListBox(list);
    auto add = [list](UINT id) {
      SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win::Widen(win::LoadResourceString(id)).c_str()));
    };
    // The order fixes the index arithmetic used elsewhere: entry 2 * kind is a kind's background,
    // 2 * kind + 1 its text, and the single line-number entry follows the last pair.
    for (int kind = 0; kind <= kLastListKind; ++kind) {
      add(kWindowNames + static_cast<UINT>(kind));
      add(kTextNames + static_cast<UINT>(kind));
    }
    add(kLineNumberName);
    // The first selection scrolls both entries of the kind into view.
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(2 * kind_ + 2), 0);
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(2 * kind_), 0);
  }

  // Sets the bars to the range 0 to 255, so that a bar's position is the channel value itself.
  void LoadColour() {
    const COLORREF c = Colour(kind_, component_);
    rgb_ = {GetRValue(c), GetGValue(c), GetBValue(c)};
    for (int i = 0; i < 3; ++i) {
      HWND bar = Item(kRedBar + i);
      SetScrollRange(bar, SB_CTL, 0, 255, FALSE);
      SetScrollPos(bar, SB_CTL, rgb_[static_cast<std::size_t>(i)], TRUE);
    }
  }

  // No background erase is asked for, since PaintSample covers the whole item; erasing first would
  // only make it flicker while a bar is dragged.
  void DrawSample() const { InvalidateRect(Item(kSample), nullptr, FALSE); }

  void EvListNotify(win::Message& m) {
    if (LOWORD(m.wParam) != kKindList) {
      m.result = 0;
      return;
    }
    const LRESULT index = SendMessageW(Item(kKindList), LB_GETCURSEL, 0, 0);
    // Index 5 gives kind 2 and component 1, that kind's text. The line-number entry divides to one
    // kind past the last, and a missing selection is given the same value; the test below turns
    // both into the code window's line-number colour.
    kind_ = index == LB_ERR ? kLastListKind + 1 : static_cast<int>(index / 2);
    component_ = index == LB_ERR ? kLineNumbers : static_cast<int>(index % 2);
    if (kind_ > kLastListKind) {
      kind_ = kLastListKind;
      component_ = kLineNumbers;
    }
    LoadColour();
    DrawSample();
  }

  void EvVScroll(win::Message& m) {
    HWND bar = reinterpret_cast<HWND>(m.lParam);
    const int which = GetDlgCtrlID(bar) - kRedBar;
    // Only the three colour bars may go on, as the number indexes rgb_.
    if (which < 0 || which > 2) return;
    int value = rgb_[static_cast<std::size_t>(which)];
    switch (LOWORD(m.wParam)) {
      case SB_LINEUP:
        value -= 1;
        break;
      case SB_LINEDOWN:
        value += 1;
        break;
      case SB_PAGEUP:
        value -= kPageStep;
        break;
      case SB_PAGEDOWN:
        value += kPageStep;
        break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK:
        // The message carries the position in 16 bits, which is ample for a range ending at 255.
        value = HIWORD(m.wParam);
        break;
      case SB_TOP:
        value = 0;
        break;
      case SB_BOTTOM:
        value = 255;
        break;
      default:
        // Other codes, such as the end of a scroll, keep the value and merely write it again.
        break;
    }
    // Steps can leave the channel's range: a page down from 250 gives 266, which becomes 255.
    value = std::clamp(value, 0, 255);
    rgb_[static_cast<std::size_t>(which)] = value;
    SetScrollPos(bar, SB_CTL, value, TRUE);
    Colour(kind_, component_) = RGB(rgb_[0], rgb_[1], rgb_[2]);
    DrawSample();
  }

  void EvDrawItem(win::Message& m) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(m.lParam);
    if (item->CtlID != kSample) return;
    PaintSample(item->hDC, item->rcItem);
    m.result = TRUE;
  }

  // A caption bar, then rows of the window's text in its colours, each one
  // character further right, the third inverted as a highlighted line.
  void PaintSample(HDC dc, const RECT& r) {
    // The drawing context belongs to the sender of WM_DRAWITEM, so its font, colours, alignment
    // and clipping are put back by RestoreDC at the end.
    const int saved = SaveDC(dc);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // One and a half text heights: a 16-pixel font gives a 24-pixel bar.
    const int captionHeight = metrics.tmHeight * 15 / 10;
    RECT caption{r.left, r.top, r.right, r.top + captionHeight};
    HBRUSH captionBrush = GetSysColorBrush(COLOR_ACTIVECAPTION);
    FillRect(dc, &caption, captionBrush);
    const std::wstring name = win::Widen(win::LoadResourceString(kSampleCaption));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    TextOutW(dc, r.left + (r.right - r.left) / 2, captionHeight / 6, name.c_str(), static_cast<int>(name.size()));

    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetBkMode(dc, OPAQUE);
    SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
    // Measured again because the caption used the context's own font, while the rows use the fixed
    // one.
    GetTextMetricsW(dc, &metrics);
    const int h = metrics.tmHeight, w = metrics.tmAveCharWidth;
    // Leaves one pixel free at the left, right and bottom for the frame, which is drawn after the
    // clipping is lifted.
    HRGN clip = CreateRectRgn(r.left + 1, r.top, r.right - 1, r.bottom - 1);
    SelectClipRgn(dc, clip);
    // Appended to each row so that the opaque text background fills it to the right edge; the clip
    // region cuts off the excess.
    const std::wstring blanks(kSampleRowText, L' ');
    const bool code = kind_ == kLastListKind;
    const WindowSettings& s = working_[static_cast<std::size_t>(kind_)];
    const int textLeft = r.left + (code ? kLineNumberColumns * w : 0);
    int y = r.top + captionHeight;
    // Draws only rows that fit whole. With the item from 0 to 100, a 24-pixel caption and 16-pixel
    // rows, they start at 24, 40, 56 and 72; the loop ends at 88.
    for (int row = 0; y < r.bottom - 1 - h; ++row, y += h) {
      const bool inverted = row == kInvertedRow;
      if (code) {
        wchar_t number[16];
        std::swprintf(number, 16, L"%04d|", row + 1);
        SetTextColor(dc, inverted ? Inverted(s.text) : s.highlight);
        SetBkColor(dc, inverted ? Inverted(s.background) : s.background);
        TextOutW(dc, r.left, y, number, kLineNumberColumns);
      }
      SetTextColor(dc, inverted ? Inverted(s.text) : s.text);
      SetBkColor(dc, inverted ? Inverted(s.background) : s.background);
      const std::wstring text = std::wstring(static_cast<std::size_t>(row), L' ') + name + blanks;
      TextOutW(dc, textLeft, y, text.c_str(), static_cast<int>(text.size()));
    }
    // One blank row in the normal colours covers the strip left below the last whole row,
    // including the line-number columns.
    SetTextColor(dc, s.text);
    SetBkColor(dc, s.background);
    TextOutW(dc, r.left, y, blanks.c_str(), static_cast<int>(blanks.size()));
    // The black frame around it.
    SelectClipRgn(dc, nullptr);
    // SelectClipRgn works on a copy of the region, so this one remains ours to delete.
    DeleteObject(clip);
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RestoreDC(dc, saved);
  }

  void CmOk() override {
    if (kind_ == kLastListKind) {
      WindowSettings& code = working_[kCodeKind];
      // The second code window has no entries in the list, so it takes its background and text
      // from the first.
      working_[kCode1Kind].background = code.background;
      working_[kCode1Kind].text = code.text;
      // The line-number colour has a single list entry; its value is handed on to the other
      // records that keep one.
      for (int kind : {kHistoryKind, kCommandKind, kCode1Kind})
        working_[static_cast<std::size_t>(kind)].highlight = code.highlight;
    }
    std::copy_n(working_.begin(), kWorkingRecords, WindowSettingsTable().begin());
    // The table slot may be empty, or its window may have no handle at the moment; both are
    // checked before redrawing.
    if (TQVWindow* w = WindowTable[static_cast<std::size_t>(kind_)]; w && w->Handle()) w->Refresh();
    if (kind_ == kLastListKind)
      if (TQVWindow* command = WindowTable[kCommandKind]; command && command->Handle()) command->InvalidateAll();
    CloseDialog(IDOK);
  }

  // Holds all edits until OK; dropping the dialog object discards them.
  std::array<WindowSettings, kWorkingRecords> working_{};
  int kind_ = 0;
  int component_ = kBackground;
  // The channels of the colour being edited, in bar order; LoadColour must refresh them whenever
  // kind_ or component_ changes, or the next scroll would mix in the old colour.
  std::array<int, 3> rgb_{};
};

}  // namespace

void RunColourDialog(win::Window& parent) { SetupColorDialog(parent).Execute(); }

}  // namespace melotax::ui
