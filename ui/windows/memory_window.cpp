/*
 * Shows a memory range as dump lines and moves a cursor over single units. The record view_ says
 * what is dumped, DumpForWindow formats a line from it, and columns_ is the matching column
 * layout, which has to be rebuilt whenever the record's units or width change. Painting leaves the
 * cursor's row and cell text behind, and the address and data texts are made from these. Menu
 * commands and plain letter keys meet in the same handlers, which check that the target is stopped
 * before they change the unit, radix, address or data.
 */
#include "ui/windows/memory_window.h"

#include <algorithm>
#include <cstdio>

#include "access/target_memory.h"
#include "kernel/services/error_report.h"
#include "kernel/task/core_call.h"
#include "resources/resource_ids.h"
#include "ui/console/command_core.h"
#include "ui/dialogs/memory_dialogs.h"

namespace melotax::ui {

namespace {
constexpr std::uint32_t kDefaultUnits = 16;
constexpr int kLineBytes = 1024;
constexpr MessageId kMsgMapError = 108;
// Row number for a caller that wants a line's text without showing it: GetLine then leaves out the
// sideways scrolling and returns 0.
constexpr std::uint16_t kReadOnlyRow = 0xFFFF;
constexpr char kMatchBeyondWindow[] = ">>>";

bool TargetStopped() { return !Core().TargetRunning(); }

// Commands and characters of the units and radixes.
struct UnitCommand {
  UINT id;
  int letterIndex;
};
constexpr UnitCommand kUnitCommands[] = {
    {CM_MEMBYTE, kUnitByte},
    {CM_MEMWORD, kUnitWord},
    {CM_MEMDOUBLEWORD, kUnitDoubleWord},
    {CM_MEMSHORTFLOAT, kUnitShortFloat},
    {CM_MEMLONGFLOAT, kUnitLongFloat},
    {CM_MEMEXTENDED, kUnitExtendedFloat},
    {CM_MEMASCII, kUnitAscii},
};
// Keys stand in upper case because the typed character is raised before it is compared. Two keys
// may name one command, as S and F do.
struct KeyCommand {
  char key;
  UINT id;
};
// clang-format off
constexpr KeyCommand kKeyCommands[] = {
    {'B', CM_MEMBYTE},       {'W', CM_MEMWORD},       {'D', CM_MEMDOUBLEWORD}, {'S', CM_MEMSHORTFLOAT},
    {'F', CM_MEMSHORTFLOAT}, {'L', CM_MEMLONGFLOAT},  {'C', CM_MEMASCII},      {'6', CM_MEMHEX},
    {'H', CM_MEMHEX},        {'1', CM_MEMDECIMAL},    {'A', CM_MEMADDRESS},    {'E', CM_MEMDATA},
};
// clang-format on
}  // namespace

// Built on the first call and then shared by the windows of this class. Find tries these entries
// before those of TSubWindow.
const win::ResponseTable<TMemoryWindow>& TMemoryWindow::Responses() {
  static const auto table = win::ResponseTable<TMemoryWindow>()
                                .On(WM_CHAR, &TMemoryWindow::EvCharMessage)
                                .OnCommand(CM_MEMBYTE, &TMemoryWindow::CmByte, &TMemoryWindow::CeUnit)
                                .OnCommand(CM_MEMWORD, &TMemoryWindow::CmWord, &TMemoryWindow::CeUnit)
                                .OnCommand(CM_MEMDOUBLEWORD, &TMemoryWindow::CmDoubleWord, &TMemoryWindow::CeUnit)
                                .OnCommand(CM_MEMSHORTFLOAT, &TMemoryWindow::CmShortFloat, &TMemoryWindow::CeUnit)
                                .OnCommand(CM_MEMLONGFLOAT, &TMemoryWindow::CmLongFloat, &TMemoryWindow::CeUnit)
                                .OnCommand(CM_MEMEXTENDED, &TMemoryWindow::CmExtendedFloat, &TMemoryWindow::CeUnit)
                                .OnCommand(CM_MEMASCII, &TMemoryWindow::CmAscii, &TMemoryWindow::CeUnit)
                                .OnCommand(CM_MEMHEX, &TMemoryWindow::CmHex, &TMemoryWindow::CeRadix)
                                .OnCommand(CM_MEMDECIMAL, &TMemoryWindow::CmDecimal, &TMemoryWindow::CeRadix)
                                .OnCommand(CM_MEMADDRESS, &TMemoryWindow::CmSetAddress, &TMemoryWindow::CeStopped)
                                .OnCommand(CM_MEMDATA, &TMemoryWindow::CmChangeData, &TMemoryWindow::CeChangeData);
  return table;
}

TMemoryWindow::TMemoryWindow(win::MdiClient& parent, const std::string& title) : TSubWindow(parent, title) {
  view_.radix = kDumpHex;
  view_.units = static_cast<int>(kDefaultUnits);
  view_.letterIndex = kUnitByte;
  view_.columnWidth = 2;
  // Makes the next GetLine rebuild columns_ from the record after its dump.
  view_.recompute = 1;
  columns_ = MemoryColumns::ForLine(kUnitByte, view_.units, view_.columnWidth);
  ColumnCount = static_cast<std::uint16_t>(view_.units);
  // The first range of the memory map (all of the 32-bit space without one).
  const std::optional<MapRange> range = FindMemoryRange(kFirstMapRange);
  view_.base = range ? range->start : 0;
  // The end address belongs to the range, hence the + 1: a range from 0 to 0xFFF has 0xFFF / 16 +
  // 1 = 256 lines.
  LineCount = range ? (range->end - range->start) / kDefaultUnits + 1 : 0;
  // Has to come before ApplySettings, which picks the settings record by Kind.
  Kind = kMemoryKind;
  ApplySettings(0);
}

bool TMemoryWindow::Find(win::Message& m) { return Responses().Dispatch(*this, m) || TSubWindow::Find(m); }
bool TMemoryWindow::FindEnabler(win::CommandEnabler& ce) {
  return Responses().Enable(*this, ce) || TSubWindow::FindEnabler(ce);
}

// --- lines -----------------------------------------------------------------

std::uint16_t TMemoryWindow::GetLine(int row, int line, std::string& text) {
  // The base class answers first. When it supplies a text of its own, nothing is dumped for this
  // row.
  if (TSubWindow::GetLine(row, line, text)) return kLineNormal;
  char buffer[kLineBytes] = {};
  // Noted before the call, since the flag may no longer be set once DumpForWindow has worked out
  // the units and width.
  const bool recompute = view_.recompute != 0;
  DumpForWindow(buffer, line, view_, ColumnScroll);
  if (recompute) {
    columns_ = MemoryColumns::ForLine(view_.letterIndex, view_.units, view_.columnWidth);
    ColumnCount = static_cast<std::uint16_t>(view_.units);
  }
  // An error raised while formatting shows instead of the line.
  if (TSubWindow::GetLine(row, line, text)) return kLineNormal;
  text = buffer;
  // The whole line goes back, so that columns found in it count from the unscrolled text, as
  // UnitOfMatch and PaintLine expect.
  if (row == kReadOnlyRow) return 0;
  text = columns_.ShownPart(text, ColumnScroll);
  return IsCursorRow(row) ? kLineCursor : kLineNormal;
}

// Replaces the attributes in AttrBuffer for the cursor row: the row is reset first, then the cells
// of one unit are marked. Both ends are clamped, so a unit beyond the buffer marks nothing.
int TMemoryWindow::LoadRow(int row) {
  const int length = TSubWindow::LoadRow(row);
  if (IsCursorRow(row)) {
    // A selection shows the cursor on its unit only, as the window does.
    std::fill(AttrBuffer, AttrBuffer + kRowBufferBytes, static_cast<std::uint8_t>(kLineNormal));
    const int from = std::clamp(CursorTextColumn(), 0, kRowBufferBytes);
    const int to = std::clamp(from + view_.columnWidth, 0, kRowBufferBytes);
    std::fill(AttrBuffer + from, AttrBuffer + to, static_cast<std::uint8_t>(kLineCursor));
  }
  return length;
}

// Paints a row in layers: the text in normal colours, the cursor's unit over it, and a found match
// on top. It paints nothing during a drag or where GetLine reports no line.
void TMemoryWindow::PaintLine(const win::Dc& dc, int row) {
  if (Dragging()) return;
  std::string text;
  const std::uint16_t attr = GetLine(row, static_cast<int>(TopLine) + row, text);
  if (attr == kNoSuchLine) return;
  const WindowSettings& s = *Settings;
  const int width = CellWidth(), height = CellHeight(), y = row * height;
  text.resize(std::min<size_t>(text.size(), Columns));
  win::Brush background(s.background);
  dc.Fill(RECT{0, y, Columns * width, y + height}, background.Get());
  dc.SetColours(s.text, s.background);
  dc.TextCells(0, y, text, width);
  if (attr == kLineCursor) {
    // Only the cursor's unit is inverted.
    CursorPaintRow = static_cast<std::uint16_t>(row + 1);
    // Kept for an inactive window too, because GetCursorAddressText reads it later. A unit right
    // of the window's edge leaves an empty text.
    const auto column = static_cast<std::size_t>(CursorTextColumn());
    CursorCellText = column < text.size() ? text.substr(column, static_cast<std::size_t>(view_.columnWidth)) : "";
    if (Active) {
      dc.SetColours(Complement(s.text), Complement(s.background));
      dc.TextCells(static_cast<int>(column) * width, y, CursorCellText, width);
    }
  } else if (CursorPaintRow == row + 1) {
    CursorPaintRow = 0;
  }
  if (FoundLine != static_cast<std::int32_t>(TopLine) + row + 1) return;
  dc.SetColours(Complement(s.background), Complement(s.text));
  // FoundColumn counts in the whole line, so the characters scrolled away are taken off. With
  // bytes scrolled to unit 8 these are 8 * 3 + 1 = 25, and a match at column 39 is painted at 14.
  const int column = FoundColumn - columns_.HiddenColumns(ColumnScroll);
  if (column >= 0 && column + 1 < Columns) {
    std::string_view match(text);
    match = match.substr(std::min<size_t>(match.size(), static_cast<size_t>(column)), FoundLength);
    dc.TextCells(column * width, y, match, width);
  } else {
    dc.TextCells(std::max(0, Columns - 3) * width, y, kMatchBeyondWindow, width);
  }
}

// --- columns ---------------------------------------------------------------

int TMemoryWindow::ScrollToCursorColumn(int force) {
  // A forced call counts the visible units anew and leaves the redraw to its caller. Without
  // force, a changed scroll redraws the lines here. The result is 1 only when the scroll position
  // changed.
  if (force) visibleUnits_ = columns_.VisibleUnits(Columns);
  const int scroll = columns_.ScrollFor(ListCursorColumn, ColumnScroll, visibleUnits_);
  if (scroll == ColumnScroll) return 0;
  ColumnScroll = static_cast<std::uint16_t>(scroll);
  if (!force) {
    TakeCurrentAsOld();
    ResetLines(0);
  }
  return 1;
}

// The column comes first, so that the match's unit is already scrolled into view when the base
// class shows the line.
void TMemoryWindow::ShowFoundLine() {
  ListCursorColumn = static_cast<std::uint16_t>(columns_.UnitOfMatch(FoundColumn));
  ScrollToCursorColumn(0);
  TSubWindow::ShowFoundLine();
}

void TMemoryWindow::EvLButtonUp(win::Message& m) {
  if (SelectState == kSelectArmed) {
    ListCursorColumn = static_cast<std::uint16_t>(columns_.UnitAtColumn(ClickColumn, ColumnScroll));
    // A click in the row that already has the cursor may still change the unit, so the row is
    // invalidated here.
    if (AnchorRow == ListCursorRow) {
      RECT area{0, AnchorRow * CellHeight(), ClientRect().right, (AnchorRow + 1) * CellHeight()};
      InvalidateRect(Handle(), &area, FALSE);
    }
  }
  TSubWindow::EvLButtonUp(m);
}

void TMemoryWindow::EvLButtonDblClk(WPARAM keys, POINT point) {
  TSubWindow::EvLButtonDblClk(keys, point);
  CmChangeData();
}

// A letter from the table becomes a WM_COMMAND that goes through Find like a menu choice. The
// enablers are not asked on this way, so the handlers have to test the target's state themselves.
// Other characters go to the base class.
void TMemoryWindow::EvCharMessage(win::Message& m) {
  if (Dragging()) return;
  const auto key = static_cast<wchar_t>(m.wParam);
  const char upper = key < 0x80 ? static_cast<char>(std::toupper(key)) : 0;
  for (const KeyCommand& k : kKeyCommands)
    if (upper && k.key == upper) {
      win::Message command{Handle(), WM_COMMAND, k.id, 0};
      Find(command);
      return;
    }
  TSubWindow::EvChar(m);
}

// --- unit, radix and address -----------------------------------------------

void TMemoryWindow::SetUnit(int letterIndex) {
  if (!Core().RequireTargetStopped() || view_.letterIndex == letterIndex) return;
  const std::uint32_t top = view_.base + TopLine * BytesPerLine();
  view_.letterIndex = letterIndex;
  KeepTopAddress(top);
}

void TMemoryWindow::SetRadix(int radix) {
  if (!Core().RequireTargetStopped() || view_.radix == radix) return;
  const std::uint32_t top = view_.base + TopLine * BytesPerLine();
  view_.radix = static_cast<std::uint8_t>(radix);
  KeepTopAddress(top);
}

void TMemoryWindow::KeepTopAddress(std::uint32_t topAddress) {
  // The format table gives the units per line of the new unit and radix.
  view_.units = 0;
  view_.recompute = 2;
  char scratch[kLineBytes];
  DumpForWindow(scratch, 0, view_, 0);
  columns_ = MemoryColumns::ForLine(view_.letterIndex, view_.units, view_.columnWidth);
  ColumnCount = static_cast<std::uint16_t>(view_.units);
  TopLine = OldTopLine = (topAddress - view_.base) / BytesPerLine();
  if (const std::optional<MapRange> range = FindMemoryRange(topAddress)) {
    LineCount = (range->end - range->start) / BytesPerLine() + 1;
  } else {
    LineCount = 0;
    SetError(kMsgMapError, ErrorKind::Message);
  }
  ListCursorColumn = 0;
  ColumnScroll = 0;
  ResetLines(0);
  ScrollToCursorColumn(1);
}

// Both refusals come before the view is touched, so a result of 0 leaves base, units and cursor as
// they were and only sets an error.
int TMemoryWindow::SetAddress(std::uint32_t address, std::uint32_t count) {
  const std::optional<MapRange> range = FindMemoryRange(address);
  if (!range) {
    SetError(kMsgMapError, ErrorKind::Message);
    return 0;
  }
  if (count != 0) {
    if (count > static_cast<std::uint32_t>(UnitLimit(view_.letterIndex))) {
      SetError(MsgDataError, ErrorKind::Message);
      return 0;
    }
    view_.units = static_cast<int>(count);
  }
  const AddressPlacement p = PlaceAddress(range->start, range->end, address, BytesPerLine(), Rows);
  view_.base = p.base;
  LineCount = p.lineCount;
  OldTopLine = p.topLine;
  OldListCursorRow = p.cursorRow;
  ListCursorColumn = 0;
  ColumnScroll = 0;
  view_.recompute = 1;
  ResetLines(0);
  ScrollToCursorColumn(1);
  return 1;
}

void TMemoryWindow::GetCursorAddressText(std::string& addressText, std::string& dataText) {
  dataText = CursorCellText.substr(0, static_cast<std::size_t>(view_.columnWidth));
  const std::uint32_t line = CursorPaintRow ? TopLine + CursorPaintRow - 1u : 0;
  CursorAddress = view_.base + line * BytesPerLine() +
                  static_cast<std::uint32_t>(ListCursorColumn) * static_cast<std::uint32_t>(view_.unitSize);
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(CursorAddress));
  addressText = text;
}

// Request words 0 to 2 carry the address, number base and unit to the core, and word 3 brings back
// the number of bytes written. A failed call or a count of 0 returns 1 with both texts unchanged.
int TMemoryWindow::ApplyDataEntry(std::uint32_t address, std::string& addressText, std::string& dataText) {
  CommandCore& core = Core();
  core.SetRequestWord(0, address);
  core.SetRequestWord(1, view_.radix == kDumpHex ? 16 : 10);
  core.SetRequestWord(2, static_cast<std::uint32_t>(view_.letterIndex));
  if (RunCoreCall(dataText.c_str(), CoreCallKind::EditMemoryWindow) != 0) return 1;
  const std::uint32_t advanced = core.RequestWord(3);
  if (advanced == 0) return 1;
  // The cursor must stand on the written address before it advances, so another address is shown
  // first. Four bytes written as words then move it 4 / 2 = 2 units right.
  if (address != CursorAddress && !SetAddress(address, 0)) return 1;
  for (std::uint32_t unit = 0; unit < advanced / static_cast<std::uint32_t>(view_.unitSize); ++unit) ColumnRight();
  GetCursorAddressText(addressText, dataText);
  return 0;
}

void TMemoryWindow::CmSetAddress() {
  if (Core().RequireTargetStopped()) MemAdrDialog(*this).Execute();
}

void TMemoryWindow::CmChangeData() {
  if (!Core().RequireTargetStopped() || view_.letterIndex == kUnitAscii) return;
  std::string addressText, dataText;
  GetCursorAddressText(addressText, dataText);
  // Puts the cursor's address and value at the front of the histories before the dialog opens.
  AddressHistory.MakeCurrent(addressText);
  DataHistory.MakeCurrent(dataText);
  MemEnterDialog(*this).Execute();
}

// --- enablers --------------------------------------------------------------

void TMemoryWindow::CeUnit(win::CommandEnabler& ce) {
  ce.Enable(TargetStopped());
  for (const UnitCommand& u : kUnitCommands)
    if (u.id == ce.Id()) ce.SetCheck(u.letterIndex == view_.letterIndex);
}

void TMemoryWindow::CeRadix(win::CommandEnabler& ce) {
  // Relies on the order of MemoryUnit, where the three integer units come before the floats and
  // ASCII.
  ce.Enable(TargetStopped() && view_.letterIndex <= kUnitDoubleWord);
  ce.SetCheck(view_.radix == (ce.Id() == CM_MEMHEX ? kDumpHex : kDumpDecimal));
}

void TMemoryWindow::CeStopped(win::CommandEnabler& ce) { ce.Enable(TargetStopped()); }

void TMemoryWindow::CeChangeData(win::CommandEnabler& ce) {
  ce.Enable(TargetStopped() && view_.letterIndex != kUnitAscii);
}

}  // namespace melotax::ui
