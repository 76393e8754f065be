// The character-cell screen that the command task writes and the GUI paints:
// 160 rows of 200 cells (character byte, attribute byte), four screen windows
// with their cursors and bounds, and the dirty rectangles of the two panes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace melotax {

inline constexpr int kScreenRowsMax = 160;
inline constexpr int kScreenColumnsMax = 200;
inline constexpr std::size_t kCellBytes = 2;  // character byte, attribute byte
inline constexpr std::size_t kScreenRowBytes = kScreenColumnsMax * kCellBytes;
inline constexpr std::size_t kTextScreenBytes = kScreenRowsMax * kScreenRowBytes;

// Attribute bytes.
enum : std::uint8_t {
  AttrNormal = 0x07,
  AttrBreakRow = 0x0F,
  AttrMarkerBar = 0x20,
  AttrCurrentLineNumber = 0x30,
  AttrPcBar = 0x60,
  AttrReverse = 0x70,
  AttrLineNumbers = 0x03,
};

// Console escape bytes: 0xFF n selects attribute n (1-7), 0xFE returns to normal.
inline constexpr char kAttrEscape = static_cast<char>(0xFF);
inline constexpr char kAttrReset = static_cast<char>(0xFE);

extern std::array<std::uint8_t, kTextScreenBytes> TextScreen;

// Geometry.
extern std::uint16_t ScreenColumns;
extern std::uint16_t ScreenRows;
extern std::uint16_t CodeRows;
extern std::uint16_t CmdRows;

// The selected screen window.
extern std::uint16_t CursorColumn;
extern std::uint16_t CursorRow;
extern std::uint32_t CursorCell;
extern std::uint16_t WindowTop;
extern std::uint16_t WindowBottom;  // exclusive
extern std::uint16_t WindowColumns;
extern std::uint16_t CurrentScreenWindow;

enum : std::uint16_t {
  ScreenConsole = 0,
  ScreenCodePane = 1,
  ScreenPortDisplay = 2,
  ScreenMessage = 3,
};

struct ScreenWindowContext {
  std::uint16_t cursorColumn = 0;
  std::uint16_t cursorRow = 0;
  std::uint16_t top = 0;
  std::uint16_t bottom = 0;  // exclusive
};
extern std::array<ScreenWindowContext, 4> ScreenWindowContexts;

inline constexpr std::uint16_t kAttrEscapePending = 0xFFFF;
extern std::uint16_t TextAttr;
extern std::uint16_t SavedTextAttr;
extern std::uint16_t DbcsLeadPending;
extern std::uint16_t HeldLeadByte;

// The code view's mode (0 nothing, 1 disassembly, 2 source); the screen
// writer needs it for tab stops in the code pane.
extern std::uint16_t CodeViewMode;

// Changed cells per pane (0 command pane, 1 code pane); bottom 0 = clean.
struct DirtyRect {
  std::uint16_t left = 0, right = 0, top = 0, bottom = 0;  // right, bottom exclusive
};
enum : int { PaneCommand = 0, PaneCode = 1 };
extern std::array<DirtyRect, 2> DirtyRects;

// Character classes: bit 0 lead byte, bit 1 trail byte, bit 2 half-width
// katakana, bit 7 screen control character.
extern const std::array<std::uint8_t, 256> CharClassTable;
inline bool IsLeadByteClass(std::uint8_t ch) { return CharClassTable[ch] & 1; }
inline bool IsTrailByteClass(std::uint8_t ch) { return CharClassTable[ch] & 2; }

void InitTextScreen();
void ClearScreenRows(int rows);

void SelectScreenWindow(int from, int to);
void RestoreConsoleWindow();
// attribute, pop flag 0: push the window state and select the message
// window; pop flag 1: restore it. A fourth push is refused (nothing changes)
// and so is the matching pop, so pushes and pops stay paired.
void PushScreenWindow(std::uint16_t attribute, int pop);
int ScreenWindowStackDepth();

void SetScreenCursor(int column, int row);
void ScreenPutc(char ch);
void ScreenPuts(const char* text);
void ClearToEndOfRow(int column, int row);
void MarkRowDirty(int column, int row);
void MarkRectDirty(int left, int top, int right, int bottom);
// direction 0 moves the selected window's rows up, 1 down.
void ScrollScreenWindow(int direction);

std::uint8_t GetCellAttr(int column, int row);
void SetCellAttr(int column, int row, std::uint8_t attribute);
std::uint8_t GetCellChar(int column, int row);

// Recomputes the geometry after CodeRows or CmdRows changed; kind is the
// window kind being resized (10 the command window), 0 at start-up.
void SetScreenSplit(int kind);

}  // namespace melotax
