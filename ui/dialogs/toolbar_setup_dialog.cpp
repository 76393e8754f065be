/*
 * Edits the tool bar's button order in two owner-drawn lists: the palette of possible commands and
 * the current definition. Each row carries its command id as item data, and text, glyph and
 * description are all derived from that id. The buttons change only the definition list;
 * ToolBarButtons is read at set-up and written on OK, so leaving by Cancel drops the edits.
 * Selection and focus changes decide which buttons are enabled and whose description shows.
 */
#include "ui/dialogs/toolbar_setup_dialog.h"

#include <algorithm>
#include <array>
#include <vector>

#include "kernel/services/string_table.h"
#include "ui/dialogs/qv_dialog.h"
#include "ui/dialogs/qv_list_box.h"
#include "ui/framework/strings.h"
#include "ui/framework/text_codec.h"
#include "ui/project/layout_options.h"

namespace melotax::ui {

namespace {

constexpr UINT kTemplate = 112;
constexpr unsigned kHelpContext = 1015;
constexpr int kDescription = 100, kButtonList = 101, kDefinitionList = 102;
constexpr int kReset = 103, kAdd = 104, kDelete = 105, kUp = 106, kDown = 107;
// A row's text is the string resource this far above the command's id: command 406 uses string
// 1406, while string 406 is its description.
constexpr UINT kShortLabelOffset = 1000;
constexpr int kItemHeight = 30;
constexpr int kFaceSize = 25, kGlyphSize = 20;
constexpr int kSeparatorTextLeft = 15;
// The commands that may stand on the tool bar, a separator first.
// clang-format off
constexpr std::array<std::int32_t, 29> kToolBarPalette = {
    kToolBarSeparator, 406, 407, 411, 413, 414, 415, 416, 422, 423, 419, 420, 400, 403, 482, 483, 447, 424, 425, 426,
    24361, 24362, 409, 410, 402, 405, 445, 486, 24310};
// clang-format on
// A command not in the palette is drawn with the load command's glyph.
constexpr std::size_t kUnknownGlyph = 1;

// Gives the glyph's place in glyphs_, which runs parallel to the palette: 406 is at 1, 411 at 3,
// and an id not found falls back to 1.
std::size_t PaletteIndex(std::int32_t id) {
  const auto* at = std::find(kToolBarPalette.begin(), kToolBarPalette.end(), id);
  return at == kToolBarPalette.end() ? kUnknownGlyph : static_cast<std::size_t>(at - kToolBarPalette.begin());
}

std::string EntryText(std::int32_t id) {
  if (id == kToolBarSeparator) return JapaneseText ? "- \xbe\xca\xdf\xda\xb0\xc0 -" : "- Separator -";
  return win::LoadResourceString(static_cast<UINT>(id) + kShortLabelOffset);
}

std::string Description(std::int32_t id) {
  if (id == kToolBarSeparator) return JapaneseText ? "\xbe\xca\xdf\xda\xb0\xc0" : "Separator";
  return win::LoadResourceString(static_cast<UINT>(id));
}

class TCustomDialog final : public TDialog {
 public:
  explicit TCustomDialog(win::Window& parent) : TDialog(&parent, kTemplate, kHelpContext) {}

 private:
  static const win::ResponseTable<TCustomDialog>& Responses() {
    static const auto table = win::ResponseTable<TCustomDialog>()
                                  .On(WM_DRAWITEM, &TCustomDialog::EvDrawItem)
                                  .On(WM_COMMAND, &TCustomDialog::EvListNotify)
                                  .OnCommand(kAdd, &TCustomDialog::CmAdd)
                                  .OnCommand(kDelete, &TCustomDialog::CmDelete)
                                  .OnCommand(kUp, &TCustomDialog::CmUp)
                                  .OnCommand(kDown, &TCustomDialog::CmDown)
                                  .OnCommand(kReset, &TCustomDialog::CmReset);
    return table;
  }
  bool DialogFind(win::Message& m) override {
    // The glyphs are freed with the window; the message still goes on to the table.
    if (m.id == WM_DESTROY)
      for (HBITMAP glyph : glyphs_) DeleteObject(glyph);
    return Responses().Dispatch(*this, m);
  }

  HWND List(int id) const { return Item(id); }
  int Count(int list) const { return static_cast<int>(SendMessageW(List(list), LB_GETCOUNT, 0, 0)); }
  int Selection(int list) const { return static_cast<int>(SendMessageW(List(list), LB_GETCURSEL, 0, 0)); }
  std::int32_t IdAt(int list, int index) const {
    return static_cast<std::int32_t>(SendMessageW(List(list), LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
  }
  void Select(int list, int index) const {
    // Setting the selection from code sends no LBN_SELCHANGE, so the buttons and the description
    // are brought up to date by hand.
    SendMessageW(List(list), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    UpdateMoveButtons();
    ShowDescription(list);
  }
  void InsertEntry(int list, int index, std::int32_t id) const {
    // An index of -1 appends, so the id must be attached at the position the list answers, not at
    // the one asked for.
    const LRESULT at = SendMessageW(List(list), LB_INSERTSTRING, static_cast<WPARAM>(index),
                                    reinterpret_cast<LPARAM>(win::Widen(EntryText(id)).c_str()));
    SendMessageW(List(list), LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(id));
  }
  // The ids must end with kToolBarEnd, which stops the loop and is not shown.
  void Fill(int list, const std::int32_t* ids) const {
    SendMessageW(List(list), LB_RESETCONTENT, 0, 0);
    for (; *ids != kToolBarEnd; ++ids) InsertEntry(list, -1, *ids);
  }

  void SetupDialog() override {
    // The palette has no end mark of its own, so Fill gets a copy with one added.
    std::vector<std::int32_t> palette(kToolBarPalette.begin(), kToolBarPalette.end());
    palette.push_back(kToolBarEnd);
    // The lists are made before the dialog object takes their measure.
    for (int list : {kButtonList, kDefinitionList}) SendMessageW(List(list), LB_SETITEMHEIGHT, 0, kItemHeight);
    MakeQvListBox(List(kButtonList));
    MakeEditingListBox(List(kDefinitionList), kDelete);
    Fill(kButtonList, palette.data());
    Fill(kDefinitionList, ToolBarButtons.data());
    // Entry 0 is the separator, which has no bitmap; its handle stays null.
    for (std::size_t i = 1; i < kToolBarPalette.size(); ++i)
      glyphs_[i] = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kToolBarPalette[i]));
    // The palette is selected last, so its first entry's description is the one left showing.
    Select(kDefinitionList, 0);
    Select(kButtonList, 0);
  }

  void ShowDescription(int list) const {
    const int s = Selection(list);
    SetItemText(kDescription, s < 0 ? std::string() : Description(IdAt(list, s)));
  }

  // Up and Down follow the definition list's selection.
  void UpdateMoveButtons() const {
    const int s = Selection(kDefinitionList);
    // The first entry cannot go up and the last cannot go down; with nothing selected both buttons
    // are off.
    EnableItem(kUp, s > 0);
    EnableItem(kDown, s >= 0 && s < Count(kDefinitionList) - 1);
  }

  void EvListNotify(win::Message& m) {
    const int list = LOWORD(m.wParam);
    if (list != kButtonList && list != kDefinitionList) return;
    const bool definition = list == kDefinitionList;
    switch (HIWORD(m.wParam)) {
      case LBN_SETFOCUS:
        // The list that has the focus decides: Add works from the palette, Delete and the move
        // buttons on the definition.
        EnableItem(kAdd, !definition);
        EnableItem(kDelete, definition && Selection(list) >= 0);
        if (definition) {
          UpdateMoveButtons();
        } else {
          EnableItem(kUp, false);
          EnableItem(kDown, false);
        }
        ShowDescription(list);
        break;
      case LBN_SELCHANGE:
        if (definition) UpdateMoveButtons();
        ShowDescription(list);
        break;
      default:
        break;
    }
  }

  void EvDrawItem(win::Message& m) {
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(m.lParam);
    m.result = TRUE;
    // An item of -1 means an empty list is being drawn for its focus, so there is no row to paint.
    if (item.itemID == static_cast<UINT>(-1)) return;
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    InflateRect(&r, -1, -1);
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    // The colours are set first because ETO_OPAQUE fills the rectangle with the current background
    // colour.
    SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    const auto id = static_cast<std::int32_t>(item.itemData);
    const std::wstring text = win::Widen(EntryText(id));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int textTop = (r.top + r.bottom - metrics.tmHeight) / 2;
    if (id == kToolBarSeparator) {
      TextOutW(dc, kSeparatorTextLeft, textTop, text.c_str(), static_cast<int>(text.size()));
    } else {
      // The face spans 2 to 27 across and the glyph 4 to 24, so a margin of the button shows
      // around the glyph; the text starts at 30.
      RECT face{2, r.top + 2, 2 + kFaceSize, r.top + 2 + kFaceSize};
      DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH);
      TextOutW(dc, kFaceSize + 5, textTop, text.c_str(), static_cast<int>(text.size()));
      if (HBITMAP glyph = glyphs_[PaletteIndex(id)]) {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, glyph);
        BitBlt(dc, 4, r.top + 4, kGlyphSize, kGlyphSize, source, 0, 0, SRCCOPY);
        // The glyph must leave the memory DC before that is deleted, as it is used again for the
        // next drawing.
        SelectObject(source, old);
        DeleteDC(source);
      }
    }
    if (selected) DrawFocusRect(dc, &r);
  }

  void CmAdd() {
    const int from = Selection(kButtonList);
    // The bar keeps room for its end mark.
    if (from < 0 || Count(kDefinitionList) >= kToolBarEntries - 1) return;
    const int s = Selection(kDefinitionList);
    // The new entry goes below the selected one, or to the end when none is selected.
    const int at = s >= 0 ? s + 1 : Count(kDefinitionList);
    InsertEntry(kDefinitionList, at, IdAt(kButtonList, from));
    Select(kDefinitionList, at);
  }

  void CmDelete() {
    const int s = Selection(kDefinitionList);
    const int n = Count(kDefinitionList);
    // The last remaining entry cannot be deleted, so the definition never becomes empty here.
    if (n <= 1 || s < 0) return;
    SendMessageW(List(kDefinitionList), LB_DELETESTRING, static_cast<WPARAM>(s), 0);
    // The selection stays at its place, now the following entry, unless the last one went: of 4
    // entries, deleting index 3 selects 2, deleting 1 selects 1.
    Select(kDefinitionList, s == n - 1 ? s - 1 : s);
    if (Selection(kDefinitionList) < 0) EnableItem(kDelete, false);
  }

  void CmUp() {
    const int s = Selection(kDefinitionList);
    if (s <= 0) return;
    // The copy goes in before the old row is removed, which has moved down by one. With A B C and
    // B selected the list becomes B A B C, then B A C.
    InsertEntry(kDefinitionList, s - 1, IdAt(kDefinitionList, s));
    SendMessageW(List(kDefinitionList), LB_DELETESTRING, static_cast<WPARAM>(s + 1), 0);
    Select(kDefinitionList, s - 1);
  }

  void CmDown() {
    const int s = Selection(kDefinitionList);
    if (s < 0 || s >= Count(kDefinitionList) - 1) return;
    // The copy goes in two places down because the old row still counts. With A B C and A selected
    // the list becomes A B A C, then B A C.
    InsertEntry(kDefinitionList, s + 2, IdAt(kDefinitionList, s));
    SendMessageW(List(kDefinitionList), LB_DELETESTRING, static_cast<WPARAM>(s), 0);
    Select(kDefinitionList, s + 1);
  }

  void CmReset() {
    // Only the list returns to the defaults; the tool bar's own table waits for OK.
    Fill(kDefinitionList, DefaultToolBarButtons.data());
    Select(kDefinitionList, 0);
  }

  void CmOk() override {
    // One place is held back for the end mark, which is written right after the last entry.
    const int n = std::min(Count(kDefinitionList), kToolBarEntries - 1);
    for (int i = 0; i < n; ++i) ToolBarButtons[static_cast<std::size_t>(i)] = IdAt(kDefinitionList, i);
    ToolBarButtons[static_cast<std::size_t>(n)] = kToolBarEnd;
    CloseDialog(IDOK);
  }

  // One bitmap for each palette entry, loaded in SetupDialog; a null handle, as after a failed
  // load, draws the button without a glyph.
  std::array<HBITMAP, kToolBarPalette.size()> glyphs_{};
};

}  // namespace

bool RunToolBarSetupDialog(win::Window& parent) { return TCustomDialog(parent).Execute() == IDOK; }

}  // namespace melotax::ui
