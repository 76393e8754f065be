// Type descriptors from ECOFF type information, relative indexes and the
// structure, union and enumeration definitions among the local symbols.
#include "symbols/readers/descriptor_bytes.h"
#include "symbols/readers/ecoff_symbol_reader.h"
#include "symbols/readers/reader_support.h"

namespace melotax::ecoff {

namespace {

constexpr uint32_t kAuxBytes = 4;
constexpr int kQualifiers = 6;

TypeIndex BasicOf(uint8_t bt) {
  static constexpr TypeIndex kTable[18] = {
      kNoType,         BasicType(kInt),  BasicType(kChar), BasicType(kUChar), BasicType(kShort), BasicType(kUShort),
      BasicType(kInt), BasicType(kUInt), BasicType(kInt),  BasicType(kUInt),  BasicType(kFloat), BasicType(kDouble),
      kNoType,         kNoType,          kNoType,          kNoType,           kNoType,           kNoType,
  };
  return bt < 18 ? kTable[bt] : BasicType(kInt);
}

}  // namespace

void SymbolReader::UseAuxiliaries(uint32_t ifd) {
  fd_ = ReadFile(ifd);
  ifd_ = ifd;
}

uint32_t SymbolReader::Aux(uint32_t index) const {
  if (index >= fd_.auxCount)
    FailFormat(LoadDetail::TypeAuxiliaryBeyondFile, {std::to_string(fd_.auxCount), std::to_string(ifd_)});
  return file_.U32(file_
                       .View(h_.auxOffset + uint64_t(kAuxBytes) * (uint64_t(fd_.auxBase) + index), kAuxBytes,
                             LoadDetail::PartAuxiliaryEntry)
                       .data());
}

// A relative index at the entry: the type of the symbol it names.
TypeIndex SymbolReader::ReferencedType(uint32_t& at) {
  BitLayout bits{file_.LittleEndian()};
  uint32_t word = Aux(at++);
  uint32_t relativeFile = bits.RelativeFile(word), symbol = bits.RelativeSymbol(word);
  if (relativeFile == kFileEscape) relativeFile = Aux(at++);
  if (symbol == 0 || symbol == kIndexNil) return BasicType(kInt);
  uint32_t ifd = relativeFile;
  if (fd_.relativeFileCount != 0) {
    if (relativeFile >= fd_.relativeFileCount)
      FailFormat(LoadDetail::RelativeFileOutside, {std::to_string(relativeFile)});
    ifd = file_.U32(file_
                        .View(h_.relativeFileOffset + 4ull * (uint64_t(fd_.relativeFileBase) + relativeFile), 4,
                              LoadDetail::PartRelativeFileIndex)
                        .data());
  }
  if (ifd >= h_.fileCount) FailFormat(LoadDetail::TypeFileMissing, {std::to_string(ifd)});
  return map_.IndexFor(Slot(ifd, symbol), db_.types);
}

// The type information word at the entry, then the qualifiers from the one
// next to the basic type outwards, each level a type of its own.
TypeIndex SymbolReader::TypeOf(uint32_t auxIndex) {
  if (auxIndex == kIndexNil) return kNoType;
  BitLayout bits{file_.LittleEndian()};
  uint32_t at = auxIndex;
  uint32_t word = Aux(at++);
  uint8_t bt = bits.BasicType(word);
  if (bits.BitField(word)) ++at;  // the width
  TypeIndex type = bt >= kBtStruct && bt <= kBtTypedef ? ReferencedType(at) : BasicOf(bt);
  for (int n = 0; n < kQualifiers; ++n) {
    uint8_t q = bits.Qualifier(word, n);
    if (q == kTqNil || q == kTqMax) break;
    std::string d;
    if (q == kTqPointer || q == kTqFar) {
      d = descriptor::PointerTo(type);
    } else if (q == kTqProcedure) {
      d = descriptor::FunctionReturning(type, 0);
    } else if (q == kTqArray) {
      uint32_t indexType = Aux(at++);
      if (bits.RelativeFile(indexType) == kFileEscape) ++at;
      ++at;  // the low bound
      int64_t high = int32_t(Aux(at++));
      uint32_t stride = Aux(at++);
      uint64_t size = high < 0 ? 0 : uint64_t(stride / 8) * uint64_t(high + 1);
      if (size > 0xFFFFFFFF) FailFormat(LoadDetail::ArrayOver4Gb);
      d = descriptor::ArrayOf(type, uint32_t(size));
    } else {
      continue;  // volatile, const and the rest leave the type as it is
    }
    type = types_.Store(d);
  }
  return type;
}

// A structure, union or enumeration: its members lie between it and its end.
// Definitions inside it are skipped and handed back to be built after it.
uint32_t SymbolReader::Define(const LocalSymbol& s, std::vector<uint32_t>& inner) {
  LoadDetailArgs which{std::string(s.name), std::to_string(s.index)};
  if (s.aux == kIndexNil || s.aux <= s.index + 1 || s.aux > fd_.symbolCount)
    FailFormat(LoadDetail::DefinitionWithoutEnd, which);
  uint32_t end = s.aux - 1;
  std::vector<LocalSymbol> members;
  for (uint32_t k = s.index + 1; k < end;) {
    LocalSymbol m = ReadLocal(fd_, k);
    bool nested = m.st == kStruct || m.st == kUnion || m.st == kEnum || (m.st == kBlock && !m.name.starts_with("$Lb"));
    if (nested) {
      if (m.aux == kIndexNil || m.aux <= k + 1 || m.aux - 1 >= end)
        FailFormat(LoadDetail::InnerDefinitionWithoutEnd, which);
      inner.push_back(k);
      k = m.aux;
      continue;
    }
    if (m.st == kMember) members.push_back(m);
    ++k;
  }
  bool enumeration = !members.empty() && members.front().aux == kIndexNil;
  const TypeIndex index = map_.IndexFor(Slot(ifd_, s.index), db_.types);
  std::string d;
  if (enumeration) {
    std::vector<descriptor::Enumerator> values;
    for (const LocalSymbol& m : members) values.push_back({m.name, m.value});
    d = descriptor::Enumeration(s.name, kNoType, values);
  } else {
    std::vector<std::string> entries;
    for (const LocalSymbol& m : members) {
      std::string e;
      descriptor::AppendName(e, m.name);
      if (m.sc == kScBits)
        e += descriptor::WordBitField(m.name, m.value, m.aux != kIndexNil ? Aux(m.aux + 1) : 0, file_.LittleEndian());
      else
        e += descriptor::NumberField(m.value / 8);
      entries.push_back(std::move(e));
    }
    // A block symbol may define either; the layout then tells them apart.
    if (s.st == kStruct || s.st == kUnion) db_.types.NoteAggregateKind(index, s.st == kUnion);
    d = descriptor::StructureTypesFirst(s.value, s.name, entries, [&](size_t i) {
      TypeIndex type = TypeOf(members[i].aux);
      return type != kNoType ? type : BasicType(kInt);
    });
  }
  types_.Store(d, index);
  return end + 1;
}

}  // namespace melotax::ecoff
