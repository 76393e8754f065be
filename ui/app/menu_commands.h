/*
 * Holds a compile-time table that gives each command id an owner and a state, and a lookup that
 * turns an id into its row. The rows are constants, so there is no set-up, no order of calls and
 * no state that can change while the program runs. The two enumerations are the table's
 * vocabulary, and the lookup hands back a copy of a row or nothing. It neither sends a command nor
 * greys one: the response tables are separate code, and a change of handler there needs the same
 * change in the row here.
 */
#pragma once
// Every command of the menus, the tool bar and the window bar: which
// window's response table answers it (handler and enabler), and whether it
// works or is greyed. The commands route from the active window to the frame
// and the application; the application greys every greyed command.
#include <cstdint>
#include <optional>

#include "resources/resource_ids.h"

namespace melotax::ui {

// Names the class of window whose code handles a command, not the menu the command hangs in. The
// rows use the enumerators by name, so a new owner can stand anywhere in the list without altering
// a row. A command that moves to another window's response table needs its owner changed with it.
enum class CommandOwner : std::uint8_t {
  // The last stop of the route, so no particular child window has to be active. It also takes
  // commands that concern one window: CM_HARDWAREBREAK acts for the break window from anywhere,
  // and CM_FONT changes the font of whichever window is active.
  Application,    // TMDIApp, whichever window is active
  // Only CM_STATUSBAR, CM_TOOLBAR and CM_WINDOWBAR stand here. The side a bar stands on is the
  // application's matter: CM_TOOLBARPOSITION and CM_WINDOWBARPOSITION are Application rows and end
  // in TMDIApp's ToggleBarLocation.
  Frame,          // the frame's bars (its View menu)
  // Covers the arrangement of the child windows as a group. CM_WINDOWRESIZE is not among them,
  // since TMDIApp answers it with its own handler and enabler.
  MdiClient,      // Tile, Cascade, Arrange icons
  // CM_PAGECOPY is its one row. CM_PASTE is no counterpart with the same reach, because it belongs
  // to the command window alone.
  TextWindow,     // every debugger window (page copy)
  // For commands that both kinds of window share, CM_FIND and CM_FINDNEXT. A command that only one
  // of them answers takes CommandWindow or CodeWindow instead.
  ConsoleWindow,  // the command and code windows (find)
  // Holds CM_PASTE, CM_CMDHISTORY and CM_SYMBOLEXPAND. CM_HISTORYWINDOW is a different command and
  // belongs to the application.
  CommandWindow,  // the command window
  // The run commands, such as CM_GO and CM_STEP, are not here although they concern code: the
  // application answers them, so they need no active code window. CM_WATCH is a code window's
  // command, while CM_ADDWATCH is a list window's.
  CodeWindow,     // the code windows
  // CM_FILESAVE is its one row; CM_SAVEBREAKS is a ListWindow command.
  Memo,           // the memo window
  // One value stands for several kinds of window, so the owner alone does not tell which of them
  // answers. CM_MEMBYTE and CM_REGZERO both read ListWindow, and only the id separates them.
  ListWindow,     // a list window's own menu (register, memory, break ...)
};

// A fixed property of the command, not its enabling at this moment. CM_STOP is Working here, yet
// CeStop still decides at run time whether it can be chosen.
enum class CommandState : std::uint8_t {
  // The zero value, so a row written without its third member would count as working.
  Working,
  // CM_CACHEFLUSH has this state. Its row is kept so that a lookup can tell a greyed command from
  // an id that the table does not know.
  NoEffect,  // the feature is not carried: greyed, nothing answers it
};

// An aggregate filled by position, so the order of the members must match the order inside the
// braces of every row.
struct MenuCommand {
  // Sixteen bits, the width in which WM_COMMAND carries a menu id. A constant above 65535 would
  // not compile in the table, because braces refuse a narrowing conversion.
  std::uint16_t id;
  CommandOwner owner;
  CommandState state;
};

// clang-format off
inline constexpr MenuCommand kMenuCommands[] = {
    {CM_SETUPCOLOR,        CommandOwner::Application,   CommandState::Working},
    {CM_TOGGLETIMER,       CommandOwner::Application,   CommandState::Working},
    {CM_TOOLBARSETUP,      CommandOwner::Application,   CommandState::Working},
    {CM_FONT,              CommandOwner::Application,   CommandState::Working},
    {CM_OPTIONS,           CommandOwner::Application,   CommandState::Working},
    {CM_WINDOWRESIZE,      CommandOwner::Application,   CommandState::Working},
    {CM_LOAD,              CommandOwner::Application,   CommandState::Working},
    {CM_RELOAD,            CommandOwner::Application,   CommandState::Working},
    {CM_PASTE,             CommandOwner::CommandWindow, CommandState::Working},
    {CM_PAGECOPY,          CommandOwner::TextWindow,    CommandState::Working},
    {CM_GO,                CommandOwner::Application,   CommandState::Working},
    {CM_COME,              CommandOwner::Application,   CommandState::Working},
    {CM_TRACE,             CommandOwner::Application,   CommandState::Working},
    {CM_STEP,              CommandOwner::Application,   CommandState::Working},
    {CM_RETURN,            CommandOwner::Application,   CommandState::Working},
    {CM_STOP,              CommandOwner::Application,   CommandState::Working},
    {CM_BREAKPOINT,        CommandOwner::Application,   CommandState::Working},
    {CM_HINT,              CommandOwner::Application,   CommandState::Working},
    {CM_TOOLBARPOSITION,   CommandOwner::Application,   CommandState::Working},
    {CM_WINDOWBARPOSITION, CommandOwner::Application,   CommandState::Working},
    {CM_WATCH,             CommandOwner::CodeWindow,    CommandState::Working},
    {CM_INSPECT,           CommandOwner::CodeWindow,    CommandState::Working},
    {CM_USERLAYOUT1,       CommandOwner::Application,   CommandState::Working},
    {CM_USERLAYOUT2,       CommandOwner::Application,   CommandState::Working},
    {CM_USERLAYOUT3,       CommandOwner::Application,   CommandState::Working},
    {CM_SAVEUSERLAYOUT1,   CommandOwner::Application,   CommandState::Working},
    {CM_SAVEUSERLAYOUT2,   CommandOwner::Application,   CommandState::Working},
    {CM_SAVEUSERLAYOUT3,   CommandOwner::Application,   CommandState::Working},
    {CM_SOURCEASM,         CommandOwner::CodeWindow,    CommandState::Working},
    {CM_JUMPLINE,          CommandOwner::CodeWindow,    CommandState::Working},
    {CM_MODULE,            CommandOwner::CodeWindow,    CommandState::Working},
    {CM_FILETOP,           CommandOwner::CodeWindow,    CommandState::Working},
    {CM_FILEBOTTOM,        CommandOwner::CodeWindow,    CommandState::Working},
    {CM_PCPOSITION,        CommandOwner::CodeWindow,    CommandState::Working},
    {CM_FILELOCK,          CommandOwner::CodeWindow,    CommandState::Working},
    {CM_FUNCTIONLOCK,      CommandOwner::CodeWindow,    CommandState::Working},
    {CM_FLIP,              CommandOwner::CodeWindow,    CommandState::Working},
    {CM_HARDWAREBREAK,     CommandOwner::Application,   CommandState::Working},
    {CM_TRACEMODE,         CommandOwner::Application,   CommandState::Working},
    {CM_FIND,              CommandOwner::ConsoleWindow, CommandState::Working},
    {CM_FINDNEXT,          CommandOwner::ConsoleWindow, CommandState::Working},
    {CM_CMDHISTORY,        CommandOwner::CommandWindow, CommandState::Working},
    {CM_SYMBOLEXPAND,      CommandOwner::CommandWindow, CommandState::Working},
    {CM_HELPCONTENTS,      CommandOwner::Application,   CommandState::Working},
    {CM_HELPKEYWORD,       CommandOwner::Application,   CommandState::Working},
    {CM_HELPONHELP,        CommandOwner::Application,   CommandState::Working},
    {CM_EVENTSETUP,        CommandOwner::Application,   CommandState::Working},
    {CM_ENVSETUP,          CommandOwner::Application,   CommandState::Working},
    {CM_EMULATIONROM,      CommandOwner::Application,   CommandState::Working},
    {CM_CPUSETUP,          CommandOwner::Application,   CommandState::Working},
    {CM_CACHEFLUSH,        CommandOwner::Application,   CommandState::NoEffect},
    {CM_ABOUT,             CommandOwner::Application,   CommandState::Working},
    {CM_MEMBYTE,           CommandOwner::ListWindow,    CommandState::Working},
    {CM_MEMWORD,           CommandOwner::ListWindow,    CommandState::Working},
    {CM_MEMDOUBLEWORD,     CommandOwner::ListWindow,    CommandState::Working},
    {CM_MEMSHORTFLOAT,     CommandOwner::ListWindow,    CommandState::Working},
    {CM_MEMLONGFLOAT,      CommandOwner::ListWindow,    CommandState::Working},
    {CM_MEMEXTENDED,       CommandOwner::ListWindow,    CommandState::Working},
    {CM_MEMASCII,          CommandOwner::ListWindow,    CommandState::Working},
    {CM_MEMHEX,            CommandOwner::ListWindow,    CommandState::Working},
    {CM_MEMDECIMAL,        CommandOwner::ListWindow,    CommandState::Working},
    {CM_MEMADDRESS,        CommandOwner::ListWindow,    CommandState::Working},
    {CM_MEMDATA,           CommandOwner::ListWindow,    CommandState::Working},
    {CM_INSPECTVIEW,       CommandOwner::ListWindow,    CommandState::Working},
    {CM_INSPECTRANGE,      CommandOwner::ListWindow,    CommandState::Working},
    {CM_INSPECTCHANGE,     CommandOwner::ListWindow,    CommandState::Working},
    {CM_INSPECTRADIX,      CommandOwner::ListWindow,    CommandState::Working},
    {CM_REGCHANGE,         CommandOwner::ListWindow,    CommandState::Working},
    {CM_REGZERO,           CommandOwner::ListWindow,    CommandState::Working},
    {CM_REGINCREMENT,      CommandOwner::ListWindow,    CommandState::Working},
    {CM_REGDECREMENT,      CommandOwner::ListWindow,    CommandState::Working},
    {CM_REGDECIMAL,        CommandOwner::ListWindow,    CommandState::Working},
    {CM_REGMEMORY,         CommandOwner::ListWindow,    CommandState::Working},
    {CM_REGSYMBOL,         CommandOwner::ListWindow,    CommandState::Working},
    {CM_ADDBREAK,          CommandOwner::ListWindow,    CommandState::Working},
    {CM_ENABLEBREAK,       CommandOwner::ListWindow,    CommandState::Working},
    {CM_DELETEBREAK,       CommandOwner::ListWindow,    CommandState::Working},
    {CM_DELETEALLBREAKS,   CommandOwner::ListWindow,    CommandState::Working},
    {CM_LOADBREAKS,        CommandOwner::ListWindow,    CommandState::Working},
    {CM_SAVEBREAKS,        CommandOwner::ListWindow,    CommandState::Working},
    {CM_BTRACESOURCE,      CommandOwner::ListWindow,    CommandState::Working},
    {CM_BTRACEADDRESS,     CommandOwner::ListWindow,    CommandState::Working},
    {CM_STACKSYMBOL,       CommandOwner::ListWindow,    CommandState::Working},
    {CM_STACKADDRESS,      CommandOwner::ListWindow,    CommandState::Working},
    {CM_CANCELWATCH,       CommandOwner::ListWindow,    CommandState::Working},
    {CM_CANCELALLWATCHES,  CommandOwner::ListWindow,    CommandState::Working},
    {CM_ADDWATCH,          CommandOwner::ListWindow,    CommandState::Working},
    {CM_WATCHELEMENT,      CommandOwner::ListWindow,    CommandState::Working},
    {CM_LOCALOFFSET,       CommandOwner::ListWindow,    CommandState::Working},
    {CM_LOCALELEMENT,      CommandOwner::ListWindow,    CommandState::Working},
    {CM_HISTDISPLAY,       CommandOwner::ListWindow,    CommandState::Working},
    {CM_HISTJUMP,          CommandOwner::ListWindow,    CommandState::Working},
    {CM_HISTSTOPGO,        CommandOwner::ListWindow,    CommandState::Working},
    {CM_TRACEMODESETUP,    CommandOwner::ListWindow,    CommandState::Working},
    {CM_REGCP0,            CommandOwner::ListWindow,    CommandState::Working},
    {CM_REGFPUPRECISION,   CommandOwner::ListWindow,    CommandState::Working},
    {CM_REGTLB,            CommandOwner::ListWindow,    CommandState::Working},
    {CM_REG64BIT,          CommandOwner::ListWindow,    CommandState::Working},
    {CM_REGFPU,            CommandOwner::ListWindow,    CommandState::Working},
    {CM_WATCHWINDOW,       CommandOwner::Application,   CommandState::Working},
    {CM_MEMORYWINDOW,      CommandOwner::Application,   CommandState::Working},
    {CM_REGISTERWINDOW,    CommandOwner::Application,   CommandState::Working},
    {CM_STACKWINDOW,       CommandOwner::Application,   CommandState::Working},
    {CM_LOCALWINDOW,       CommandOwner::Application,   CommandState::Working},
    {CM_BACKTRACEWINDOW,   CommandOwner::Application,   CommandState::Working},
    {CM_BREAKWINDOW,       CommandOwner::Application,   CommandState::Working},
    {CM_MEMOWINDOW,        CommandOwner::Application,   CommandState::Working},
    {CM_HISTORYWINDOW,     CommandOwner::Application,   CommandState::Working},
    {CM_COMMANDWINDOW,     CommandOwner::Application,   CommandState::Working},
    {CM_CODEWINDOW,        CommandOwner::Application,   CommandState::Working},
    {CM_CODE1WINDOW,       CommandOwner::Application,   CommandState::Working},
    {CM_EXIT,              CommandOwner::Application,   CommandState::Working},
    {CM_FILESAVE,          CommandOwner::Memo,          CommandState::Working},
    {CM_CASCADECHILDREN,   CommandOwner::MdiClient,     CommandState::Working},
    {CM_TILECHILDREN,      CommandOwner::MdiClient,     CommandState::Working},
    {CM_ARRANGEICONS,      CommandOwner::MdiClient,     CommandState::Working},
    {CM_STATUSBAR,         CommandOwner::Frame,         CommandState::Working},
    {CM_TOOLBAR,           CommandOwner::Frame,         CommandState::Working},
    {CM_WINDOWBAR,         CommandOwner::Frame,         CommandState::Working},
};
// clang-format on

constexpr std::optional<MenuCommand> FindMenuCommand(std::uint16_t id) {
  // Walks the rows from the top and stops at the first match, so a second row with the same id
  // would never be seen. CM_CACHEFLUSH gives its id, Application and NoEffect. With a constant id
  // the whole search can run at compile time, for example in a static_assert.
  for (const MenuCommand& c : kMenuCommands)
    if (c.id == id) return c;
  // An empty result means that the id has no row, which differs from NoEffect, so a caller must
  // test it before reading the owner or state.
  return std::nullopt;
}

}  // namespace melotax::ui
