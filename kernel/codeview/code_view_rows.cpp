// Drawing single code-pane rows and the bars laid over them.
#include <algorithm>
#include <cstdio>

#include "kernel/codeview/code_navigation.h"
#include "kernel/codeview/code_view.h"
#include "kernel/codeview/code_view_internal.h"
#include "kernel/services/error_report.h"
#include "kernel/services/string_table.h"
#include "kernel/task/command_task.h"

namespace melotax {

std::uint16_t PcBarRow = 0;
std::uint16_t MarkerRow = 0;

namespace {

std::array<std::uint8_t, kScreenColumnsMax> savedPcRowAttrs{};
std::array<std::uint8_t, kScreenColumnsMax> savedMarkerRowAttrs{};

// Bars show at once: the GUI repaints the row at the yield.
void YieldForRepaint() {
  if (InCmdTask) YieldToGui();
}

void FillRowAttr(int row, std::uint8_t attribute, int columns) {
  for (int column = 0; column < columns; ++column) SetCellAttr(column, row, attribute);
  MarkRowDirty(0, row);
  MarkRowDirty(columns - 1, row);
}

void SaveRowAttrs(int row, std::array<std::uint8_t, kScreenColumnsMax>& saved) {
  for (int column = 0; column < kScreenColumnsMax; ++column)
    saved[static_cast<std::size_t>(column)] = GetCellAttr(column, row);
}

// Puts a bar row's saved attributes back when the bar is still there.
void RestoreBarRow(std::uint16_t& barRow, std::uint8_t barAttr, std::array<std::uint8_t, kScreenColumnsMax>& saved) {
  const int row = barRow;
  // Cleared before the test, so a second call finds 0 and returns. If the first cell has lost the
  // bar's attribute, the row was redrawn since, and the saved attributes would spoil what it shows
  // now.
  barRow = 0;
  if (row == 0 || GetCellAttr(0, row) != barAttr) return;
  if (CodeViewMode == ViewSource) {
    // Cursor or focus may have moved while the bar was up, so the four number cells get the colour
    // that fits now, not the saved one.
    const std::uint8_t number =
        CodeWindowFocus && CodeCursor.screenRow == row ? AttrCurrentLineNumber : AttrLineNumbers;
    std::fill_n(saved.begin(), 4, number);
  }
  for (int column = 0; column < WindowColumns; ++column)
    SetCellAttr(column, row, saved[static_cast<std::size_t>(column)]);
  MarkRowDirty(0, row);
  MarkRowDirty(WindowColumns - 1, row);
}

// Screen control bytes in a file's text must not steer the screen writer.
char Printable(char ch) { return (CharClassTable[static_cast<std::uint8_t>(ch)] & 0x80) ? ' ' : ch; }

}  // namespace

void PutRowText(std::string_view text, std::uint8_t attribute) {
  const std::uint16_t saved = TextAttr;
  TextAttr = attribute;
  for (char ch : text) ScreenPutc(Printable(ch));
  TextAttr = saved;
}

void FinishRow(int row) {
  // A row cut off after the first byte of a double-byte character must not pair that byte with the
  // next row's text. Nothing is left to clear when the text has filled the row.
  DbcsLeadPending = 0;
  if (CursorColumn < WindowColumns) ClearToEndOfRow(CursorColumn, row);
}

// Source text from the horizontal scroll column on, never starting on the
// second byte of a double-byte character.
std::string_view ScrolledText(std::string_view text, std::uint16_t hscroll, bool& splitCharacter) {
  splitCharacter = false;
  if (text.size() <= hscroll) return {};
  // With hscroll 3 and two double-byte characters in front, i goes 0, 2, 4: the column falls
  // inside the second character, so splitCharacter is set and the text starts at byte 4. The
  // caller prints a blank for the half character, which keeps the columns aligned.
  std::size_t i = 0;
  while (i < hscroll) i += (JapaneseText == 1 && IsLeadByteClass(static_cast<std::uint8_t>(text[i]))) ? 2 : 1;
  splitCharacter = i > hscroll;
  return i < text.size() ? text.substr(i) : std::string_view{};
}

void PrintSourceRowText(std::uint32_t line, const CodeSourceLine& source) {
  char number[16];
  std::snprintf(number, sizeof number, "%04u|", static_cast<unsigned>(line % 10000));
  PutRowText(number, AttrLineNumbers);
  bool split = false;
  const std::string_view text = ScrolledText(source.text, CodeHScroll, split);
  if (split) PutRowText(" ", AttrNormal);
  PutRowText(text, AttrNormal);
  if (source.endsFile) PutRowText("[EOF]", AttrLineNumbers);
}

// Attributes are saved before the fill, and the row is noted for the matching restore. Take an old
// bar off first, since there is one buffer for each of the two bars.
void HighlightRow(int row, std::uint8_t attribute) {
  if (row <= 0) return;
  if (attribute == AttrPcBar) {
    SaveRowAttrs(row, savedPcRowAttrs);
    PcBarRow = static_cast<std::uint16_t>(row);
  } else if (attribute == AttrMarkerBar) {
    SaveRowAttrs(row, savedMarkerRowAttrs);
    MarkerRow = static_cast<std::uint16_t>(row);
  }
  YieldForRepaint();
  FillRowAttr(row, attribute, WindowColumns);
  YieldForRepaint();
}

void RestorePcRow() { RestoreBarRow(PcBarRow, AttrPcBar, savedPcRowAttrs); }
void RestoreMarkerRow() { RestoreBarRow(MarkerRow, AttrMarkerBar, savedMarkerRowAttrs); }

void MarkBreakpointRow(int row) {
  for (int column = 0; column < kFirstTextColumn; ++column) SetCellAttr(column, row, AttrLineNumbers);
}

namespace {

void DrawCurrentLineBar(bool on) {
  if (!CodeWindowFocus || CodeViewMode == ViewDisassembly) return;
  const int row = CodeCursor.screenRow;
  const std::uint8_t from = on ? AttrLineNumbers : AttrCurrentLineNumber;
  // The first cell must show the opposite state, so a repeated call changes nothing and a row
  // under the PC bar is left alone.
  if (GetCellAttr(0, row) != from) return;
  for (int column = 0; column < 4; ++column) SetCellAttr(column, row, on ? AttrCurrentLineNumber : AttrLineNumbers);
  MarkRectDirty(0, row, 4, row + 1);
}

}  // namespace

void ShowCurrentLineBar() {
  // A waiting key code stops showing but not hiding, so KeyEvent.keyCode must be cleared before
  // the bar can come back.
  if ((CodeScrollFlags & kScrollFlagGuiLineScroll) || KeyEvent.keyCode != 0) return;
  DrawCurrentLineBar(true);
}

void HideCurrentLineBar() {
  if (CodeScrollFlags & kScrollFlagGuiLineScroll) return;
  DrawCurrentLineBar(false);
}

void DrawSourceRow(int row) {
  const std::uint32_t line = CodeRowTable.entry[static_cast<std::size_t>(row)];
  SetScreenCursor(0, row);
  CodeViewServices* services = CodeViewServicesInstalled();
  const std::optional<CodeSourceLine> source = services ? services->SourceLine(CodeFileName, line) : std::nullopt;
  if (source) PrintSourceRowText(line, *source);
  FinishRow(row);
  // The colours go on in layers: break colour, number cells, current-line bar, and the PC bar
  // last, so that what HighlightRow saves already includes the others. A source with a value
  // implies that services is not null.
  if (source && services->BreakAtLine(CodeModule, line)) {
    FillRowAttr(row, AttrBreakRow, WindowColumns);
    MarkBreakpointRow(row);
    ShowCurrentLineBar();
  }
  if (source && line == PcLine) HighlightRow(row, AttrPcBar);
  // Set even when this line had no source. Rows must be drawn from the top down, and the table
  // needs one entry past the last row.
  CodeRowTable.entry[static_cast<std::size_t>(row) + 1] = line + 1;
}

DisassemblyRowContent ReadDisassemblyRow(std::uint32_t address, std::uint8_t above) {
  DisassemblyRowContent row;
  row.next = address;
  CodeViewServices* services = CodeViewServicesInstalled();
  if (services == nullptr) return row;
  // One address can take up to three rows, and the kind of the row above tells which is due. With
  // a label and a source line at 0x100, an instruction is followed by the label, then the source
  // line, then the instruction. The first two leave next at 0x100; the instruction moves it to
  // 0x104.
  if (above == RowInstruction) row.label = services->LabelAt(address);
  if (!row.label && above != RowSourceLine) {
    if (const std::optional<CodeLinePosition> source = services->LineStartingAt(address)) {
      if (std::optional<CodeSourceLine> text = services->SourceLine(source->file, source->line)) {
        row.line = source->line;
        row.source = std::move(*text);
      }
    }
  }
  if (row.label) {
    row.kind = RowLabel;
  } else if (row.source) {
    row.kind = RowSourceLine;
  } else {
    row.instruction = services->InstructionText(address);
    row.next = address + 4;
  }
  return row;
}

std::string DisassemblyRowText(const DisassemblyRowContent& row) {
  if (row.label) return *row.label + ":";
  if (row.source) return SourceRowText(row.line, *row.source);
  return row.instruction;
}

std::string SourceRowText(std::uint32_t line, const CodeSourceLine& source) {
  char number[16];
  std::snprintf(number, sizeof number, "%04u|", static_cast<unsigned>(line % 10000));
  return number + source.text + (source.endsFile ? "[EOF]" : "");
}

void DrawDisassemblyRow(int row) {
  // A row that failed to read keeps the caller's error state, except while
  // a key file plays back (the replay then sees what the row left).
  const std::uint16_t savedError = ErrorFlag;
  const auto at = static_cast<std::size_t>(row);
  const std::uint32_t address = CodeRowTable.entry[at];
  CodeViewAddress = address;
  SetScreenCursor(0, row);
  // Needs row to be at least 1, because the kind is looked up in the row above.
  const DisassemblyRowContent content = ReadDisassemblyRow(address, CodeRowTable.kind[at - 1]);
  CodeRowTable.kind[at] = content.kind;
  if (content.label) {
    PutRowText(*content.label + ":", AttrNormal);
    FinishRow(row);
  } else if (content.source) {
    PrintSourceRowText(content.line, *content.source);
    FinishRow(row);
  } else {
    PutRowText(content.instruction, AttrNormal);
    // Moves on after an instruction alone. Below a label or source row the next row reads the same
    // address again, with a different kind above it.
    CodeViewAddress = content.next;
    FinishRow(row);
    CodeViewServices* services = CodeViewServicesInstalled();
    if (services && services->BreakAtAddress(address)) FillRowAttr(row, AttrBreakRow, WindowColumns);
    if (services && address == services->Pc()) HighlightRow(row, AttrPcBar);
  }
  CodeRowTable.entry[at + 1] = CodeViewAddress;
  if (!KeyReplayPlaying()) ErrorFlag = savedError;
}

}  // namespace melotax
