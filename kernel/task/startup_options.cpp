/*
 * Turns one start-up option line into the global settings declared in the header.
 * ParseStartupOptions resets them all to defaults, then hands each word that begins with '-' to
 * ReadOption, which stores its value directly in the globals. All readers share one OptionReader,
 * whose position is the only parsing state. The first word without '-' begins the program file and
 * ends the parse, as does the first illegal option; settings made before that point stay in
 * effect. SymbolArenaLimit holds an unscaled number until the last step of the parse.
 */
#include "kernel/task/startup_options.h"

#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

namespace melotax {

std::uint32_t SymbolArenaLimit = 4;
std::uint32_t MacroStoreUnits = 0x800;
std::uint16_t ToolchainKind = 16;
std::uint16_t GccExtFlag = 0;
std::uint16_t TabWidth = 8;
std::string DefaultSourceExt = ".C";
std::uint16_t TargetLittleEndian = 1;
std::uint16_t Target64Bit = 0;
std::uint16_t SetupAtExitFlag = 0;
std::string StartupString;
std::string ProgramFile;
std::uint16_t LoadAtStart = 0;
std::string KeyFileName;
std::uint16_t ExecModeWord = 0x40;
KeyFileMode KeyFileRequest = KeyFileMode::None;
bool LinkLogRequested = false;
bool RebindEditKeysTnivo = false;
LinkOptions StartupLinkOptions;

namespace {

// A -SD$file text is limited like the option line it would have come from.
constexpr std::size_t kStartupFileLimit = 8192;
// The macro store is sized in 16-byte units; beyond 1 MB its u16 counts
// would no longer describe it.
constexpr std::uint32_t kMacroStoreUnitsLimit = 0x10000;

// The cast keeps bytes from 0x80 up, as in Japanese text, from counting as separators where char
// is signed. The terminator does count as one, so loops that skip separators test for it first.
bool IsSeparator(char ch) { return static_cast<unsigned char>(ch) <= 0x20; }

// A cursor over zero-terminated text that it does not own; the text must outlive it. No method
// moves past the terminator.
class OptionReader {
 public:
  explicit OptionReader(const char* text) : p_(text) {}

  const char* position() const { return p_; }
  char Peek(std::size_t ahead = 0) const {
    // Each byte on the way is checked, so looking ahead near the end yields the terminator instead
    // of reading beyond it.
    for (std::size_t i = 0; i < ahead; ++i)
      if (p_[i] == '\0') return '\0';
    return p_[ahead];
  }
  void Advance(std::size_t n = 1) {
    while (n-- > 0 && *p_ != '\0') ++p_;
  }
  void SkipSeparators() {
    while (*p_ != '\0' && IsSeparator(*p_)) ++p_;
  }
  void SkipBlanks() {
    while (*p_ == ' ' || *p_ == '\t') ++p_;
  }
  void SkipWord() {
    while (*p_ != '\0' && !IsSeparator(*p_)) ++p_;
  }
  // Case-insensitive prefix match; moves past it on success.
  bool Match(const char* keyword) {
    // Only the text is upper-cased, so keywords must be given in capitals. A failed match leaves
    // the position alone, which lets callers try one keyword after another.
    std::size_t n = std::strlen(keyword);
    for (std::size_t i = 0; i < n; ++i)
      if (std::toupper(static_cast<unsigned char>(Peek(i))) != keyword[i]) return false;
    Advance(n);
    return true;
  }
  // A number: decimal unless prefixed with '$' (hexadecimal), '@' (binary)
  // or '!' (decimal). Returns false when no digit follows.
  bool Number(std::uint32_t& value) {
    // The prefix is consumed even if no digit follows, and value is then set to 0, so callers must
    // check the result before using it.
    unsigned radix = 10;
    if (*p_ == '$')
      radix = 16, ++p_;
    else if (*p_ == '@')
      radix = 2, ++p_;
    else if (*p_ == '!')
      ++p_;
    bool any = false;
    std::uint32_t result = 0;
    for (;; ++p_) {
      const int ch = std::toupper(static_cast<unsigned char>(*p_));
      unsigned digit = 0;
      if (ch >= '0' && ch <= '9')
        digit = static_cast<unsigned>(ch - '0');
      else if (ch >= 'A' && ch <= 'F')
        digit = static_cast<unsigned>(ch - 'A' + 10);
      else
        break;
      // A to F are read as digits in any radix and refused here: "$1F" gives 31, while "12A" gives
      // 12 and stops at the A.
      if (digit >= radix) break;
      result = result * radix + digit;
      any = true;
    }
    value = result;
    return any;
  }
  // A name for -LOG and -KEY: printable ASCII bytes.
  std::string Name() {
    SkipBlanks();
    std::string name;
    while (static_cast<unsigned char>(*p_) >= 0x21 && static_cast<unsigned char>(*p_) <= 0x7F) name.push_back(*p_++);
    return name;
  }

 private:
  const char* p_;
};

// -B[n][,m[,...]]
void ReadStoreSizes(OptionReader& in) {
  std::uint32_t value = 0;
  // The number is scaled down again at the end of the parse: -B8000 gives 512000, then 8, while
  // -B100 gives 6400, then 0, which is raised to 4.
  if (in.Number(value)) SymbolArenaLimit = value == 0 ? 0x800 : value * 64;
  // Either number may be left out: "-B,32" keeps the first default and sets 32 * 64 = 2048 macro
  // units. Values after the second are read and dropped.
  for (int index = 1; in.Peek() == ',' || in.Peek() == ';'; ++index) {
    in.Advance();
    if (!in.Number(value)) continue;
    if (index == 1) {
      // Compared before multiplying, so a huge value cannot overflow into a small one. A value of
      // 2 would give 128 units and is raised to 0xC0.
      const std::uint32_t units = value > kMacroStoreUnitsLimit / 64 ? kMacroStoreUnitsLimit : value * 64;
      MacroStoreUnits = units < 0xC0 ? 0xC0 : units;
    }
  }
}

bool ReadStartupText(OptionReader& in) {
  std::string text;
  // A '$' makes what follows a file name whose content becomes the text. Both forms may be quoted,
  // which is how blanks get in.
  const bool fromFile = in.Peek() == '$';
  if (fromFile) in.Advance();
  if (in.Peek() == '"') {
    in.Advance();
    while (in.Peek() != '\0' && in.Peek() != '"') text.push_back(in.Peek()), in.Advance();
    if (in.Peek() == '"') in.Advance();
  } else {
    while (in.Peek() != '\0' && !IsSeparator(in.Peek())) text.push_back(in.Peek()), in.Advance();
  }
  if (!fromFile) {
    StartupString = text;
    return true;
  }
  std::ifstream file(text, std::ios::binary);
  if (!file) return false;
  std::string content;
  char ch = 0;
  while (content.size() < kStartupFileLimit && file.get(ch)) content.push_back(ch);
  while (!content.empty() && IsSeparator(content.back())) content.pop_back();
  // A file that is empty or holds nothing but separators makes the option illegal, just like one
  // that cannot be opened.
  if (content.empty()) return false;
  StartupString = content;
  return true;
}

void ReadToolchain(OptionReader& in) {
  // Longer words are tried first, since C would also match the start of CW, and G that of GX. An
  // unknown word leaves the kind as it was.
  if (in.Match("CW")) {
    ToolchainKind = 6;
  } else if (in.Match("C")) {
    ToolchainKind = 1;
    std::uint32_t ignored = 0;
    if (in.Peek() == '4')
      in.Advance();
    else if (in.Peek() == ',')
      in.Advance(), in.Number(ignored);
  } else if (in.Match("D")) {
    ToolchainKind = 8;
  } else if (in.Match("GX")) {
    ToolchainKind = 4;
    GccExtFlag = 1;
  } else if (in.Match("G")) {
    ToolchainKind = 4;
  } else if (in.Match("V")) {
    ToolchainKind = 7;
  } else if (in.Peek() == '\0' || IsSeparator(in.Peek())) {
    ToolchainKind = 16;
  }
}

void ReadTargetModel(OptionReader& in) {
  struct Model {
    const char* word;
    std::uint16_t little, wide;
  };
  static constexpr Model kModels[] = {{"L32", 1, 0}, {"L64", 1, 1}, {"B32", 0, 0}, {"B64", 0, 1}};
  for (const Model& m : kModels)
    if (in.Match(m.word)) {
      TargetLittleEndian = m.little;
      Target64Bit = m.wide;
      return;
    }
}

// One option after its '-'; false when it is illegal.
bool ReadOption(OptionReader& in) {
  const char* cursor = in.position();
  // The link's reader sees the word first, so the switch below gets only what it does not claim.
  switch (ReadLinkOptionWord(cursor, StartupLinkOptions)) {
    case LinkOptionWord::Illegal:
      return false;
    case LinkOptionWord::Taken:
      // -LOG is also the key record file.
      if (in.Match("LOG")) {
        // The reader still stands at the start of the word here, since only cursor was handed to
        // the link's reader.
        KeyFileName = in.Name();
        KeyFileRequest = KeyFileMode::Record;
        LinkLogRequested = true;
      } else {
        // Catches up with the part of the word that the link's reader consumed.
        in.Advance(static_cast<std::size_t>(cursor - in.position()));
      }
      return true;
    case LinkOptionWord::NotLinkOption:
      break;
  }
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(in.Peek())));
  in.Advance();
  switch (letter) {
    case 'B':
    case 'G':
      ReadStoreSizes(in);
      return true;
    case 'K':
      if (in.Match("EY")) {
        KeyFileName = in.Name();
        KeyFileRequest = KeyFileMode::Replay;
      }
      return true;
    case 'E': {
      std::string ext = ".";
      // The limit of 9 counts the dot: "-Ecpp" gives ".CPP", and characters after the eighth are
      // left for SkipWord. A bare -E keeps the default.
      while (ext.size() < 9 && in.Peek() != '\0' && !IsSeparator(in.Peek())) {
        ext.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(in.Peek()))));
        in.Advance();
      }
      if (ext.size() > 1) DefaultSourceExt = ext;
      return true;
    }
    case 'J':
      JapaneseText = 1;
      return true;
    case 'M':
      ReadTargetModel(in);
      return true;
    case 'N':
      return true;
    case 'Q':
      SetupAtExitFlag = 1;
      return true;
    case 'S':
      if (!in.Match("D")) return false;
      return ReadStartupText(in);
    case 'T': {
      if (in.Match("AB")) {
        // "-TAB4" and "-TAB 4" mean the same; a width of 20 is cut to 16.
        in.SkipBlanks();
        std::uint32_t width = 0;
        // A width of 0 is refused: tab stops need a width.
        if (in.Number(width) && width != 0) TabWidth = static_cast<std::uint16_t>(width > 16 ? 16 : width);
      } else if (in.Match("NIVO")) {
        RebindEditKeysTnivo = true;
      }
      return true;  // -TSR and other -T words are accepted without effect
    }
    case 'X':
      ReadToolchain(in);
      return true;
    default:
      return false;  // D, F, H, O, R, U, V, W and letters outside B to X
  }
}

void SetDefaults() {
  ToolchainKind = 16;
  MacroStoreUnits = 0x800;
  // Not yet scaled, unlike the initial value of 4 above: 0x10000 / 64000 is 1, which the parse
  // then raises to 4.
  SymbolArenaLimit = 0x10000;
  ExecModeWord = 0x40;
  GccExtFlag = 0;
  TabWidth = 8;
  DefaultSourceExt = ".C";
  JapaneseText = 1;
  TargetLittleEndian = 1;
  Target64Bit = 0;
  SetupAtExitFlag = 0;
  StartupString.clear();
  ProgramFile.clear();
  LoadAtStart = 0;
  KeyFileName.clear();
  KeyFileRequest = KeyFileMode::None;
  LinkLogRequested = false;
  RebindEditKeysTnivo = false;
  StartupLinkOptions = {};
}

}  // namespace

StartupOptionResult ParseStartupOptions(const char* text) {
  SetDefaults();
  StartupOptionResult result;
  OptionReader in(text);
  for (;;) {
    in.SkipSeparators();
    if (in.Peek() == '\0') break;
    if (in.Peek() != '-') {
      // The rest of the line belongs to the name, inner blanks included, so options must come
      // before it: "demo -Q" is one program file.
      ProgramFile = in.position();
      while (!ProgramFile.empty() && IsSeparator(ProgramFile.back())) ProgramFile.pop_back();
      LoadAtStart = 1;
      break;
    }
    // Kept at the '-', so that the offending text shows the whole word and what follows it.
    const char* word = in.position();
    in.Advance();
    if (!ReadOption(in)) {
      result.ok = false;
      result.offendingText = word;
      break;
    }
    // Drops whatever the option left unread, so "-Q9" is taken as -Q.
    in.SkipWord();
  }
  // Reached after an illegal option too, so the limit is in its final unit however the loop ended.
  SymbolArenaLimit /= 64000;
  if (SymbolArenaLimit < 4) SymbolArenaLimit = 4;
  return result;
}

std::string IllegalOptionMessage(const std::string& offendingText) {
  return (JapaneseText ? "\x95\x73\x90\xb3\x82\xc8\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93\x8e\x77\x92\xe8 : "
                       : "Illegal Option : ") +
         offendingText;
}

}  // namespace melotax
