/*
 * Runs the line-number programs of a .debug_line section and stores their rows as modules and
 * lines of the symbol database. ReadDwarf2Lines walks the section program by program; ReadProgram
 * checks one header, then executes its opcodes on a set of registers, and Emit turns a row into a
 * line of the open module. A change of file closes the open module and starts another, so Finish
 * must run after the last program to close the final one. The unit directories have to be
 * collected before this step, because they are looked up by a program's offset in the section.
 */
#include <vector>

#include "symbols/database/text_util.h"
#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/dwarf_cursor.h"

namespace melotax {

namespace {

constexpr uint8_t kCopy = 1, kAdvancePc = 2, kAdvanceLine = 3, kSetFile = 4, kSetColumn = 5, kNegateStmt = 6,
                  kSetBasicBlock = 7, kConstAddPc = 8, kFixedAdvancePc = 9;
constexpr uint8_t kEndSequence = 1, kSetAddress = 2, kDefineFile = 3;

bool IsAbsolute(std::string_view path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) || (path.size() >= 2 && path[1] == ':');
}

// An empty directory stays empty, so a relative path joined to it does not turn into one that
// starts at the root.
std::string WithSeparator(std::string dir) {
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '\\';
  return dir;
}

class LineProgramReader {
 public:
  LineProgramReader(LoadContext& ctx, const UnitDirectories& directories, const std::string& programDirectory,
                    bool little)
      : ctx_(ctx), directories_(directories), programDirectory_(programDirectory), little_(little) {}

  // Reads the program at the cursor's position; returns the offset after it.
  size_t ReadProgram(std::span<const uint8_t> section, size_t pos);
  void Finish() { ctx_.db.modules.CloseModule(); }

 private:
  struct Registers {
    uint32_t address = 0, file = 1, line = 1;
    // Both flags describe the current sequence; resetting the registers at its end clears them for
    // the next one.
    bool sequenceAtZero = false, sequenceStarted = false;
  };
  void Emit(Registers& r);
  void OpenModule(uint32_t file);

  LoadContext& ctx_;
  const UnitDirectories& directories_;
  const std::string& programDirectory_;
  bool little_;
  // Views into the section's bytes, not copies. File number n is at index n - 1.
  std::vector<std::string_view> files_;
  std::string unitDirectory_;
  uint32_t currentFile_ = 0;  // file of the open module, 0 = none
};

void LineProgramReader::OpenModule(uint32_t file) {
  if (file == 0 || file > files_.size()) FailFormat(LoadDetail::LineFileNotListed, {std::to_string(file)});
  ModuleTable& modules = ctx_.db.modules;
  modules.CloseModule();
  std::string_view name = files_[file - 1];
  int failed;
  if (ctx_.db.settings.gccExtFlag) {
    // The directory part goes to the module separately. If the tail of src/a.c is a.c, own is
    // src/, and a unit directory of /w gives /w\src/.
    std::string_view tail = PathTail(name);
    std::string own(name.substr(0, name.size() - tail.size()));
    std::string directory = IsAbsolute(name) ? own : WithSeparator(unitDirectory_) + own;
    failed = modules.AddModule(tail, directory.c_str());
  } else {
    failed = modules.AddModule(name, nullptr);
  }
  if (failed) FailFull(LoadDetail::NoRoomSourceFiles);
  currentFile_ = file;
  ctx_.stepMode = 2;
}

void LineProgramReader::Emit(Registers& r) {
  // The first row's address decides for the whole sequence. With the GNU toolchain a sequence that
  // starts at 0 is dropped completely, even when its later rows have other addresses.
  if (!r.sequenceStarted) {
    r.sequenceStarted = true;
    r.sequenceAtZero = r.address == 0;
  }
  if (ctx_.toolchain == kToolchainGnu && r.sequenceAtZero) return;
  if (r.file != currentFile_) OpenModule(r.file);
  if (r.line != 0 && ctx_.db.modules.AddLine(uint16_t(r.line), r.address) != 0) FailFull(LoadDetail::NoRoomLines);
}

size_t LineProgramReader::ReadProgram(std::span<const uint8_t> section, size_t pos) {
  DwarfCursor header(section.subspan(pos), little_, ".debug_line");
  uint32_t length = header.U32();
  if (length >= 0xFFFFFFF0) FailFormat(LoadDetail::Line64Bit);
  if (length > header.Remaining()) FailFormat(LoadDetail::LineProgramPastEnd);
  // The length does not count its own four bytes. This cursor covers just the one program, so a
  // damaged opcode cannot read into the next.
  DwarfCursor c(section.subspan(pos + 4, length), little_, LoadDetail::PartLineProgram);
  uint16_t version = c.U16();
  if (version != 2 && version != 3) FailFormat(LoadDetail::LineVersion, {std::to_string(version)});
  uint32_t headerLength = c.U32();
  if (headerLength > c.Remaining()) FailFormat(LoadDetail::LineHeaderPastProgram);
  // The header length counts from the byte after its own field. Seeking here later skips header
  // data that the code below does not read.
  size_t programStart = c.Pos() + headerLength;
  uint8_t minimumLength = c.U8();
  c.U8();  // default_is_stmt
  int8_t lineBase = int8_t(c.U8());
  uint8_t lineRange = c.U8();
  uint8_t opcodeBase = c.U8();
  if (lineRange == 0) FailFormat(LoadDetail::LineRangeZero);
  if (opcodeBase == 0) FailFormat(LoadDetail::OpcodeBaseZero);
  std::vector<uint8_t> argumentCounts(opcodeBase, 0);
  for (uint8_t op = 1; op < opcodeBase; ++op) argumentCounts[op] = c.U8();
  while (!c.CString().empty()) {
  }  // include directories
  files_.clear();
  for (std::string_view name = c.CString(); !name.empty(); name = c.CString()) {
    files_.push_back(name);
    c.Uleb();
    c.Uleb();
    c.Uleb();
  }
  auto dir = directories_.find(uint32_t(pos));
  unitDirectory_ = dir != directories_.end() ? dir->second : programDirectory_;
  c.Seek(programStart);
  // With 0 here the first stored row opens a module, even if its number equals the last one of the
  // previous program.
  currentFile_ = 0;  // file numbers belong to this program

  Registers r;
  while (!c.AtEnd()) {
    uint8_t op = c.U8();
    if (op >= opcodeBase) {
      // A special opcode moves address and line together and emits a row. With opcode base 10,
      // line base -5, line range 14 and minimum length 1, opcode 100 gives 90: the address grows
      // by 90 / 14 = 6 and the line by -5 + 90 % 14 = 1.
      uint32_t adjusted = op - opcodeBase;
      r.address += (adjusted / lineRange) * minimumLength;
      r.line += uint32_t(lineBase + int32_t(adjusted % lineRange));
      Emit(r);
      continue;
    }
    switch (op) {
      case 0: {
        uint32_t size = c.Uleb();
        if (size == 0) break;
        size_t end = c.Pos() + size;
        if (size > c.Remaining()) FailFormat(LoadDetail::ExtendedOpcodePastProgram);
        uint8_t sub = c.U8();
        if (sub == kEndSequence) {
          r = Registers{};
        } else if (sub == kSetAddress && size == 5) {
          // Size 5 is the sub-opcode plus a four-byte address. Other sizes leave the address alone
          // and are passed over by the Seek below.
          r.address = c.U32();
        } else if (sub == kDefineFile) {
          files_.push_back(c.CString());
        }
        c.Seek(end);
        break;
      }
      case kCopy:
        Emit(r);
        break;
      case kAdvancePc:
        r.address += c.Uleb() * minimumLength;
        break;
      case kAdvanceLine:
        r.line += uint32_t(c.Sleb());
        break;
      case kSetFile:
        r.file = c.Uleb();
        break;
      case kSetColumn:
        c.Uleb();
        break;
      case kNegateStmt:
      case kSetBasicBlock:
        break;
      case kConstAddPc:
        // Advances the address as special opcode 255 would, but changes no line and emits no row.
        r.address += ((255u - opcodeBase) / lineRange) * minimumLength;
        break;
      case kFixedAdvancePc:
        // This operand is a plain byte count and is not multiplied by the minimum length.
        r.address += c.U16();
        break;
      default:  // a newer standard opcode: skip its arguments by the header's count
        for (uint8_t i = 0; i < argumentCounts[op]; ++i) c.Uleb();
        break;
    }
  }
  return pos + 4 + length;
}

}  // namespace

void ReadDwarf2Lines(LoadContext& ctx, const ObjectFile& file, const ElfSections& sections,
                     const UnitDirectories& directories, const std::string& programDirectory) {
  auto section = file.View(sections.debugLine.offset, sections.debugLine.size, ".debug_line");
  LineProgramReader reader(ctx, directories, programDirectory, file.LittleEndian());
  for (size_t pos = 0; pos < section.size();) pos = reader.ReadProgram(section, pos);
  reader.Finish();
}

}  // namespace melotax
