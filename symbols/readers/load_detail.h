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
  PartCoffFileHeader = 114,
  PartCoffOptionalHeader = 115,
  PartCoffSectionHeader = 116,
  PartCoffSymbolTable = 117,
  PartSymbol = 118,
  PartSymbolName = 119,
  PartFileName = 120,
  PartExternalName = 121,
  PartStringTable = 122,
  PartLineNumber = 123,
  PartSymbolicHeader = 124,
  PartPackedLineTable = 125,
  PartProcedureTable = 126,
  PartLocalSymbolTable = 127,
  PartAuxiliaryTable = 128,
  PartLocalStringTable = 129,
  PartExternalStringTable = 130,
  PartFileDescriptorTable = 131,
  PartRelativeFileTable = 132,
  PartExternalSymbolTable = 133,
  PartFileDescriptor = 134,
  PartProcedureDescriptor = 135,
  PartPackedLines = 136,
  PartExternalSymbol = 137,
  PartAuxiliaryEntry = 138,
  PartRelativeFileIndex = 139,
  PartDebugEntry = 140,
  PartModifiedType = 141,
  PartSubscriptData = 142,
  PartElementList = 143,
  // COFF headers, symbols and tags.
  CoffSectionCount = 200,
  CoffOptionalHeaderSize = 201,
  SectionContentsOutside = 202,
  SectionLinesOutside = 203,
  StringOutsideTable = 204,
  StringPastTable = 205,
  StringTablePastFile = 206,
  AuxiliaryPastSymbols = 207,
  FileSymbolWithoutName = 208,
  BlockEndBackwards = 209,
  TagIndexOutside = 210,
  NotATag = 211,
  TagMembersWithoutEnd = 212,
  TagHoldsNonMember = 213,
  BitFieldWidth = 214,
  BitFieldCrossesWord = 215,
  // ECOFF symbolic information.
  FileIndexOutside = 220,
  FileDescriptorBeyond = 221,
  TypeSymbolBeyondFile = 222,
  TypeAuxiliaryBeyondFile = 223,
  RelativeFileOutside = 224,
  TypeFileMissing = 225,
  ArrayOver4Gb = 226,
  DefinitionWithoutEnd = 227,
  InnerDefinitionWithoutEnd = 228,
  ProcedureLinesBeyond = 229,
  PackedLineBeyond = 230,
  TooManyFileDescriptors = 231,
  // DWARF 1 entries, types and lines.
  EntryAttributeForm = 240,
  EntryLength = 241,
  EntryPastEnd = 242,
  TypeReferenceOutside = 243,
  ModifiedTypeShort = 244,
  ElementTypeAttribute = 245,
  ArrayIndexType = 246,
  SubscriptFormat = 247,
  LineTableOutside = 248,
  LineTableLength = 249,
  SourceInfoOutside = 250,
  SourceInfoEntryOutside = 251,
  // VDEBUG records and lines.
  RecordNameOutside = 260,
  RecordNamePastEnd = 261,
  RecordPastEnd = 262,
  RecordLength = 263,
  AttributePastRecord = 264,
  RecordAttributeUnknown = 265,
  AttributeValuePastRecord = 266,
  RecordReferenceOutside = 267,
  DefinitionWithoutEndRecord = 268,
  DefinitionHoldsKind = 269,
  TooManyOpenBlocks = 270,
  LineAddressWithoutFile = 271,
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
