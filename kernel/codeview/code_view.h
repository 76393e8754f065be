// The code pane of the TextScreen (screen window 1): the program around a
// point of interest, as source lines or as disassembly interleaved with
// labels and source lines, with the PC bar, breakpoint rows, the marker bar
// and the current-line bar.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kernel/screen/text_screen.h"

namespace melotax {

enum : std::uint16_t {
  ViewNothing = 0,
  ViewDisassembly = 1,
  ViewSource = 2,
};

// What a disassembly-mode row shows.
enum : std::uint8_t {
  RowInstruction = 0,
  RowLabel = 1,
  RowSourceLine = 2,
};

inline constexpr std::uint16_t kPcLineNone = 0x8000;
inline constexpr std::uint32_t kLastLineNotKnown = 32767;  // what the source side says before the file's end is read
inline constexpr std::uint16_t kFirstTextColumn = 5;       // columns 0-4 hold the line-number prefix

// Per TextScreen row: the address (disassembly) or line (source) it shows,
// and the kind of a disassembly row. The entry at the pane's bottom holds
// what follows the last row; the kind above the first row is the drawing
// state the first row starts from.
struct CodeRowInfo {
  std::array<std::uint32_t, kScreenRowsMax + 1> entry{};
  std::array<std::uint8_t, kScreenRowsMax + 1> kind{};
};

struct CodeCursorState {
  std::uint16_t screenColumn = kFirstTextColumn;
  std::uint16_t screenRow = 1;
  std::uint16_t textColumn = kFirstTextColumn;  // counts like a column of an unscrolled row
};

// The per-file view position kept in the module records.
struct ModuleViewState {
  std::uint32_t firstLine = 1;
  std::uint16_t screenColumn = kFirstTextColumn;
  std::uint16_t cursorRow = 0;
  std::uint16_t textColumn = kFirstTextColumn;
  std::uint16_t hscroll = 0;
};

struct CodeSourceLine {
  std::string text;       // tabs expanded
  bool endsFile = false;  // the file ends on this line
};

struct CodeLinePosition {
  std::uint32_t module = 0;  // 1-based
  std::uint32_t line = 0;
  std::string file;
};

struct AddressRange {
  std::uint32_t start = 0;
  std::uint32_t end = 0;  // inclusive
};

// What the code view asks of the target, the symbol database, the
// breakpoint table and the source files.
class CodeViewServices {
 public:
  virtual ~CodeViewServices() = default;

  virtual std::uint32_t Pc() = 0;
  virtual bool TargetRunning() = 0;
  // The memory-map range holding the address; nullopt outside the map.
  virtual std::optional<AddressRange> MemoryRange(std::uint32_t address) = 0;
  // Address, instruction word and mnemonic text of the instruction there.
  virtual std::string InstructionText(std::uint32_t address) = 0;

  // A symbol that starts exactly at the address.
  virtual std::optional<std::string> LabelAt(std::uint32_t address) = 0;
  // The exact symbol or the nearest one below with "+offset"; empty when none.
  virtual std::string SymbolTitle(std::uint32_t address) = 0;
  // The source line that starts exactly at the address.
  virtual std::optional<CodeLinePosition> LineStartingAt(std::uint32_t address) = 0;
  // The source line whose code holds the address.
  virtual std::optional<CodeLinePosition> LineHolding(std::uint32_t address) = 0;
  // The first address of the line (or of the next line that has code).
  virtual std::optional<std::uint32_t> LineAddress(std::string_view file, std::uint32_t line) = 0;
  virtual std::uint32_t FindModule(std::string_view file) = 0;  // 0 none
  // Whether the loaded program has line information (a source view is possible).
  virtual bool HasLineInformation() = 0;
  virtual std::string ModuleFile(std::uint32_t module) = 0;
  virtual std::optional<ModuleViewState> LoadViewState(std::uint32_t module) = 0;
  virtual void SaveViewState(std::uint32_t module, const ModuleViewState& state) = 0;

  virtual bool BreakAtAddress(std::uint32_t address) = 0;
  virtual bool BreakAtLine(std::uint32_t module, std::uint32_t line) = 0;

  // Whether the file can be shown at all (found, or known to the program).
  virtual bool SourceAvailable(std::string_view file) = 0;
  virtual std::optional<CodeSourceLine> SourceLine(std::string_view file, std::uint32_t line) = 0;
  // The file's last line when known, else kLastLineNotKnown.
  virtual std::uint32_t SourceLastLine(std::string_view file) = 0;
  virtual std::uint32_t ReadSourceToEnd(std::string_view file) = 0;
  // A note on what is wrong with the file ("not found", "changed since the load"), or empty.
  virtual std::string SourceNote(std::string_view file) = 0;
};

// Installs the services (null: the view shows nothing but what the screen holds).
void InstallCodeViewServices(CodeViewServices* services);
// Fills the command task's hooks that the code view serves: the mode switch
// and the first disassembly at the PC at start-up, the view history's set-up
// with the symbol database, and the keys that move through the code pane.
void InstallCodeViewHooks();
// The key that switches between source and disassembly: only from the
// console window with line information loaded; false when refused.
bool SwitchCodeViewFromKey();
CodeViewServices* CodeViewServicesInstalled();

// View state.
extern int StepMode;  // 2: view and steps by source lines, 0 by instructions
extern std::uint32_t CodeViewAddress;
extern CodeRowInfo CodeRowTable;
extern std::string CodeFileName;
extern std::uint16_t CodeModule;
extern std::uint16_t CodeFileLines;
extern std::uint16_t PcLine;
extern CodeCursorState CodeCursor;
extern std::uint16_t CodeHScroll;
extern std::uint16_t PcBarRow;
extern std::uint16_t MarkerRow;
extern std::uint16_t LastDrawnView;
extern std::uint16_t SavedSourceLine;
extern std::uint16_t CodeScrollFlags;  // bit 0 a movement scrolled; bit 15 the GUI's line scroll
extern std::uint16_t RunStopParam;
extern std::string CodeTitle;

inline constexpr std::uint16_t kScrollFlagMoved = 0x0001;
inline constexpr std::uint16_t kScrollFlagGuiLineScroll = 0x8000;

// Positioning and drawing. Each selects window 1 for its work and restores
// the caller's window.
void ShowCodeWindow(const char* file, std::uint32_t line);
void SetCodeViewMode(std::uint16_t mode);
void ToggleCodeViewMode(std::uint16_t mode, int how);
void ShowDisassemblyAt(std::uint8_t kindAbove);
void FillDisassemblyView();
void DrawDisassemblyRow(int row);
void DrawSourceRow(int row);
int ShowSourceFile(const std::string& file, std::uint32_t line, bool resetCursor);
int ShowSourceKeepMode(const std::string& file, std::uint32_t line);
int ShowSourceAtPc(const std::string& file, std::uint32_t line);
void RefreshCodeWindow();
// Inside the command task: asks the GUI to refresh its data windows.
void RequestRepaint();
void SetCodeWindowTitle(std::string_view text);
void ShowCursorSymbolTitle();
// The scroll-box position (0-1000) of the code pane.
std::uint16_t GetCodeScrollPosition();
// Posts the scroll-box position of the code pane and returns it.
std::uint16_t UpdateCodeScrollThumb();

// The code window's line provider: the text of a line into the buffer (and
// into CommandLine), 0, or 0xFFFF when there is no such line. In source view
// the line (from 1) of the file shown; in disassembly view, only inside a
// find (GuiRequest FindText), the next row of the rows the find copied: w9
// the row, w7 the rows, w8 the end mark (0xFFFF once the rows wrapped past
// the end of the address space); index is then not used.
std::uint16_t GetCodeViewLineText(char* buffer, std::size_t size, std::uint32_t index);

// Bars and marks.
void HighlightRow(int row, std::uint8_t attribute);
void RestorePcRow();
void RestoreMarkerRow();
void MarkBreakpointRow(int row);
void ShowCurrentLineBar();
void HideCurrentLineBar();

// The view state kept per file.
void SaveModuleViewState();
void RestoreModuleViewState();
// After a symbol reset: nothing shown, no file, empty view history.
void ResetCodeView();

// Selects the code pane for the caller's work and gives the caller's window back.
class CodePaneSelection {
 public:
  CodePaneSelection();
  ~CodePaneSelection();
  CodePaneSelection(const CodePaneSelection&) = delete;
  CodePaneSelection& operator=(const CodePaneSelection&) = delete;

 private:
  std::uint16_t previous_;
};

}  // namespace melotax
