// What exactly was wrong with a program file, told to the user under the load
// message in the user's language. Each detail and each part of a file that a
// detail names is a text of the string table, string kLoadDetailStrings + its
// number, in both languages; %1, %2, ... in a detail stand for its arguments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace melotax {

inline constexpr std::uint16_t kLoadDetailStrings = 2000;

enum class LoadDetail : std::uint16_t {
  None = 0,
  // The program file.
  CannotOpen = 1,
  NotElfNoCoffReader = 2,
  OutsideFile = 3,
  // The ELF header, sections, segments and symbols.
  FileTooShortForHeader = 10,
  NotElf = 11,
  Not32Bit = 12,
  FileBigTargetLittle = 13,
  FileLittleTargetBig = 14,
  NotMips = 15,
  NotExecutable = 16,
  SectionNameOutside = 17,
  SectionNameTableIndex = 18,
  SymbolNameOutside = 19,
  TargetRefusedWrite = 20,
  // DWARF 2 entries and types.
  PastEnd = 30,
  Dwarf64Bit = 31,
  UnitPastEnd = 32,
  DwarfVersion = 33,
  AddressSize = 34,
  AbbrevOffsetOutside = 35,
  AbbrevUndefined = 36,
  StringOffsetOutside = 37,
  IndirectFormItself = 38,
  UnknownForm = 39,
  AttributeUnreadable = 40,
  FormZero = 41,
  ReferenceOutsideUnit = 42,
  DeclarationCircle = 43,
  TypeReferenceForm = 44,
  LocationOperation = 45,
  LocationListOutside = 46,
  FunctionOutsideUnit = 47,
  BaseTableReferenceBeyond = 48,
  BaseTypeEncoding = 49,
  NestedStructures = 50,
  BitFieldOutside = 51,
  TypeRefersToItself = 52,
  // DWARF 2 line programs.
  Line64Bit = 60,
  LineProgramPastEnd = 61,
  LineVersion = 62,
  LineHeaderPastProgram = 63,
  LineRangeZero = 64,
  OpcodeBaseZero = 65,
  ExtendedOpcodePastProgram = 66,
  LineFileNotListed = 67,
  // The base-table file.
  BaseTableShortHeader = 70,
  BaseTablePageSize = 71,
  BaseTableShortPages = 72,
  BaseTableTooManyTypes = 73,
  // The symbol area.
  NoRoomGlobals = 80,
  NoRoomTypes = 81,
  NoRoomTypeDescriptors = 82,
  NoRoomTypeMap = 83,
  NoRoomScopes = 84,
  NoRoomScopeRanges = 85,
  NoRoomSourceFiles = 86,
  NoRoomLines = 87,
  NoRoomNames = 88,
  NoRoomBaseTables = 89,
  // Parts of a file that details name.
  PartElfHeader = 100,
  PartProgramHeader = 101,
  PartSectionHeader = 102,
  PartSectionNameTable = 103,
  PartSymbolTable = 104,
  PartSymbolNameTable = 105,
  PartProgramSegment = 106,
  PartSectionContents = 107,
  PartCompilationUnit = 108,
  PartLineProgram = 109,
  PartLocationExpression = 110,
  PartField = 111,
  PartUnterminatedString = 112,
  PartOffset = 113,
};

// An argument of a detail: a part of the file (a text of the table), or a
// text as it stands (a number, a section or file name).
struct LoadDetailArg {
  LoadDetailArg(LoadDetail part) : part(part) {}              // NOLINT: parts stand where texts do
  LoadDetailArg(std::string text) : text(std::move(text)) {}  // NOLINT
  LoadDetailArg(const char* text) : text(text) {}             // NOLINT
  LoadDetail part = LoadDetail::None;
  std::string text;
};
using LoadDetailArgs = std::vector<LoadDetailArg>;

}  // namespace melotax
