// Values the command task takes from its start-up options.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/services/string_table.h"  // JapaneseText
#include "link/link_options.h"

namespace melotax {

extern std::uint32_t SymbolArenaLimit;  // 1 MB symbol arenas
extern std::uint32_t MacroStoreUnits;   // 16-byte units
extern std::uint16_t ToolchainKind;     // 16 none, 1 -XC, 4 -XG, 6 -XCW, 7 -XV, 8 -XD
extern std::uint16_t GccExtFlag;
extern std::uint16_t TabWidth;
extern std::string DefaultSourceExt;  // "." and at most 8 characters
extern std::uint16_t TargetLittleEndian;
extern std::uint16_t Target64Bit;
extern std::uint16_t SetupAtExitFlag;
extern std::string StartupString;  // the -SD text
extern std::string ProgramFile;
extern std::uint16_t LoadAtStart;
extern std::string KeyFileName;  // shared by -LOG and -KEY
extern std::uint16_t ExecModeWord;

enum class KeyFileMode : std::uint8_t { None, Record, Replay };
extern KeyFileMode KeyFileRequest;  // which of -LOG / -KEY came last
extern bool LinkLogRequested;       // -LOG also switches the link's byte log on
extern bool RebindEditKeysTnivo;    // -TNIVO: the line editor's Ctrl+E / Ctrl+X entries

// The link options as the task read them (the link's own reader, so that
// they are the options the link was opened with).
extern LinkOptions StartupLinkOptions;

// Result of parsing the option text.
struct StartupOptionResult {
  bool ok = true;
  std::string offendingText;  // from the offending word to the end
};

// Sets the defaults, then parses text (one start-up option line).
StartupOptionResult ParseStartupOptions(const char* text);

// The box text for an illegal option, in the selected language.
std::string IllegalOptionMessage(const std::string& offendingText);

}  // namespace melotax
