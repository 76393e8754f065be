// What the key actions, the line editor, OPTION and the settings file need
// from the code view, run control, the symbol database and the window front
// end. Each starts as a
// harmless default; the owning subsystem installs its function.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kernel/services/subscriber_list.h"

namespace melotax {

struct KeyActionHooks {
  // The window front end has created its windows (init.mcr waits for them).
  std::function<bool()> WindowsCreated = [] { return true; };

  // Code view with the keyboard focus (source view: CodeViewMode 2).
  std::function<void()> ToggleCodeFocus = [] {};
  std::function<void(int toEnd)> SourceCursorLeft = [](int) {};
  std::function<void(int toEnd)> SourceCursorRight = [](int) {};
  std::function<void()> SourceWordLeft = [] {};
  std::function<void()> SourceWordRight = [] {};
  std::function<void()> CycleDisasmPickColumn = [] {};
  // The operand or word under the code cursor; empty for none.
  std::function<std::string()> WordAtCodeCursor = [] { return std::string(); };
  // The pick key: in source view the interactive pick, in disassembly the
  // operand; what was picked, empty for nothing.
  std::function<std::string()> PickAtCodeCursor = [] { return std::string(); };
  std::function<void()> CopyWordToClipboard = [] {};
  std::function<void()> AddWatchAtCursor = [] {};
  // A watch of the text; false when it was refused.
  std::function<bool(const std::string& text)> AddWatchText = [](const std::string&) { return false; };
  // flags 0x8000: inspect OptionLine as it stands, not the word under the cursor.
  std::function<void(int flags)> InspectCommand = [](int) {};
  std::function<void(int mode)> FindTextInWindow = [](int) {};
  std::function<void()> ShowNextSourceFile = [] {};
  std::function<void()> ChooseSourceFile = [] {};
  // Source / disassembly switch; false when it cannot switch now (a beep).
  std::function<bool()> SwitchCodeView = [] { return false; };
  // Back (0) or forward (1) in the view history; false when there is none.
  std::function<bool(int direction)> ViewHistoryStep = [](int) { return false; };
  std::function<void()> ToggleBreakAtCursor = [] {};
  std::function<void()> FitCodeCursor = [] {};
  // The four pane movements on the code view (PageUp/PageDown take the
  // to-top / to-end flag); 0 or 3 as the command-pane ones return.
  std::function<int(int toTop)> CodePageUp = [](int) { return 0; };
  std::function<int(int toEnd)> CodePageDown = [](int) { return 0; };
  std::function<void()> CodeLineUp = [] {};
  std::function<void()> CodeLineDown = [] {};
  // Scroll-box drag and the position report of the code pane.
  std::function<void(std::uint32_t position)> CodeThumbDrag = [](std::uint32_t) {};
  std::function<void()> UpdateCodeScrollThumb = [] {};
  // The code window's line provider (GetViewLineText with the code focus).
  std::function<std::uint16_t(char* buffer, std::uint32_t index)> CodeViewLineText = [](char*, std::uint32_t) {
    return std::uint16_t{0xFFFF};
  };
  // A pane movement scrolled the command or code pane (the code view keeps
  // a flag of it).
  SubscriberList<> PaneScrolled;
  // A key wait of the line editor ended (a pending dump continuation ends).
  SubscriberList<> AfterKeyWait;
  // A paged listing (TLB, dump, trace) that line down at the end continues.
  std::function<bool()> CanContinueListing = [] { return false; };
  std::function<void()> ContinueListing = [] {};
  // The run notice of a started run is shown (1, 2) or not (0); redraws the
  // pane titles.
  std::function<int()> RunNoticeShown = [] { return 0; };
  std::function<void()> RestorePaneTitles = [] {};

  // Run control.
  // 0 G, 1 G returning to the caller, 2 go to the cursor line, 3 T, 4 P.
  std::function<void(int kind)> RunFromKey = [](int) {};
  std::function<void()> SetKeyBreak = [] {};           // breaks a G, T or P loop
  std::function<void()> RequestStopFromEsc = [] {};    // Esc while the target runs
  std::function<void()> ReportRunMemoryError = [] {};  // left by the free-run poll

  // Column and row of the code cursor's caret.
  std::function<void(int& column, int& row)> CodeCaretCell = [](int&, int&) {};

  // Symbol names for completion, in address order.
  std::function<std::uint32_t()> GlobalSymbolCount = [] { return 0u; };
  std::function<std::string(std::uint32_t rank)> GlobalSymbolNameAtRank = [](std::uint32_t) { return std::string(); };
  std::function<bool(const char* pattern, const char* name)> WildcardMatch = [](const char*, const char*) {
    return false;
  };

  // OPTION changed whether symbol names compare with case (CaseSensitive).
  std::function<void(bool caseSensitive)> CaseModeChanged = [](bool) {};

  // The #define texts of the expression language, in slot order (for the
  // settings file).
  std::function<std::vector<std::string>()> DefineTexts = [] { return std::vector<std::string>(); };
  std::function<void(const std::vector<std::string>& texts)> RestoreDefineTexts = [](const std::vector<std::string>&) {
  };
};

extern KeyActionHooks KeyHooks;

}  // namespace melotax
