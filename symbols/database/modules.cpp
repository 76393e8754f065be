/*
 * Holds the source files and their line tables, and translates between addresses and lines.
 * Building goes file by file: AddModule opens one, AddLine collects into a builder, and
 * CloseModule copies the builder into the module record. FinishModules then sorts the tables that
 * need it, which the address searches depend on. Look-ups by name or address also move the current
 * module, and AddressToLine leaves the nearest following line for NearestLine.
 */
#include "symbols/database/modules.h"

#include <algorithm>
#include <cstring>

#include "symbols/database/global_symbols.h"
#include "symbols/database/text_util.h"

namespace melotax {

namespace {
constexpr uint32_t kNone = 0xFFFFFFFF;
}

ModuleTable::ModuleTable(SymbolArena& arena, StringPool& pool, const SymbolSettings& settings, unsigned limit)
    : arena_(&arena), pool_(&pool), settings_(&settings), modules_(arena, 4 * limit) {}

void ModuleTable::Clear() {
  modules_.Clear();
  linePages_.clear();
  builder_ = {};
  open_ = current_ = codeModule_ = 0;
  nearestModule_ = nearestRecord_ = 0;
  changed_ = false;
  codeFileName_.clear();
}

std::string ModuleTable::FileName(uint32_t number) const { return UnpackName(*pool_, Module(number).fileName); }

// A module lists its pages as 1-based numbers into the shared page list, so its lines need not lie
// together in memory. The index must fall in a page the module already has.
LineRecord& ModuleTable::LineAt(ModuleRecord& m, uint32_t index) {
  return linePages_[m.linePages[index / kLinesPerPage] - 1][index % kLinesPerPage];
}
const LineRecord& ModuleTable::LineAt(const ModuleRecord& m, uint32_t index) const {
  return linePages_[m.linePages[index / kLinesPerPage] - 1][index % kLinesPerPage];
}
const LineRecord& ModuleTable::Line(uint32_t module, uint32_t index) const { return LineAt(Module(module), index); }

int ModuleTable::AddModule(std::string_view fileName, const char* directory) {
  std::string name;
  if (settings_->gccExtFlag && directory && *directory) {
    std::string dir(directory);
    bool hasDrive = dir.size() >= 2 && dir[1] == ':';
    // A directory without a drive gets the program's drive put in front: with drive C, "/src" and
    // "a.c" become "C:\src\a.c" before upper-casing.
    if (!hasDrive && settings_->programDrive) name = std::string{settings_->programDrive, ':'};
    for (char& c : dir)
      if (c == '/') c = '\\';
    if (dir.back() != '\\') dir.push_back('\\');
    name += dir;
    name += fileName;
  } else {
    name = std::string(PathTail(fileName));
  }
  // FindByName upper-cases only the query, so stored names must be upper case already.
  name = UpperCaseName(name);

  bool byExtension = false;
  uint32_t found = FindByName(name, 1, &byExtension);
  if (found && !byExtension) {
    const ModuleRecord& m = Module(found);
    // A file named again is reopened with its old totals in the builder, so further lines are
    // added behind the existing ones. A match that only lacked the extension doesn't count as the
    // same file.
    builder_ = {m.lineCount, m.lowestAddress, m.highestAddress, m.lastAddress,
                m.lastLine,  m.highestLine,   m.unsorted,       m.linePageCount};
    open_ = found;
    changed_ = true;
    return 0;
  }
  NameHandle handle = PoolAddName(*pool_, name);
  if (!handle) return 1;
  ModuleRecord fresh{};
  fresh.fileName = handle;
  fresh.viewCursorLine = 1;
  fresh.viewTopRow = 5;
  fresh.viewWord3 = 5;
  fresh.lastAddress = fresh.lastLine = kNone;
  if (!modules_.Append(fresh)) return 1;
  open_ = current_ = modules_.Count();
  // The first module added becomes the code file.
  if (codeFileName_.empty()) {
    codeFileName_ = name;
    codeModule_ = open_;
  }
  // No 16-bit line number equals kNone, so the first line can't be taken for a repeat of the last
  // one.
  builder_ = {0, kNone, kNone, kNone, kNone, 0, 0, 0};
  changed_ = true;
  return 0;
}

int ModuleTable::AddLine(uint16_t line, uint32_t address) {
  if (!open_) return 1;
  ModuleRecord& m = Module(open_);
  Builder& b = builder_;
  // A repeated line number adds nothing; the record keeps the address where the line began.
  if (line == b.lastLine) return 0;
  if (b.lineCount / kLinesPerPage >= b.linePageCount) {
    if (b.linePageCount >= ModuleRecord::kMaxLinePages) return 1;
    std::byte* page = arena_->AllocLinePage();
    if (!page) return 1;
    linePages_.push_back(reinterpret_cast<LineRecord*>(page));
    // The page number goes into the module record at once, not at closing, because LineAt already
    // needs it to store the line.
    m.linePages[b.linePageCount++] = uint32_t(linePages_.size());
    m.linePageCount = b.linePageCount;
  }
  if (b.lineCount == 0) {
    b.lowest = b.highest = b.lastAddress = address;
    m.lowestAddress = address;
  }
  if (address == b.lastAddress && b.lineCount > 0) {
    LineAt(m, b.lineCount - 1).line = line;
    b.lastLine = line;
    if (line > b.highestLine) b.highestLine = line;
    return 0;
  }
  LineAt(m, b.lineCount) = LineRecord{line, address, 0};
  if (address < b.lastAddress) b.unsorted = 1;
  b.lastAddress = address;
  b.lastLine = line;
  if (address < b.lowest) b.lowest = address;
  if (address > b.highest) b.highest = address;
  if (line > b.highestLine) b.highestLine = line;
  ++b.lineCount;
  return 0;
}

// Look-ups see the new totals only from here on. AddModule overwrites the builder, so a module has
// to be closed before the next one is opened.
void ModuleTable::CloseModule() {
  if (!open_) return;
  ModuleRecord& m = Module(open_);
  const Builder& b = builder_;
  m.lineCount = b.lineCount;
  m.lowestAddress = b.lowest;
  m.highestAddress = b.highest;
  m.lastAddress = b.lastAddress;
  m.lastLine = b.lastLine;
  m.highestLine = b.highestLine;
  m.unsorted = b.unsorted;
  m.linePageCount = b.linePageCount;
  m.addressSpan = b.highest - b.lowest;
  m.highestLineBy20 = uint16_t(b.highestLine / 20);
  open_ = 0;
}

// Swaps the line records themselves, so a record index taken before the sort may name another line
// afterwards.
void ModuleTable::SortLines(ModuleRecord& m) {
  uint32_t n = m.lineCount, gap = n;
  bool swapped = true;
  while (n > 1 && (swapped || gap > 1)) {
    gap = NextCombGap(gap);
    swapped = false;
    for (uint32_t i = 0; i + gap < n; ++i) {
      LineRecord& a = LineAt(m, i);
      LineRecord& c = LineAt(m, i + gap);
      if (a.address > c.address) {
        std::swap(a, c);
        swapped = true;
      }
    }
  }
}

int ModuleTable::FinishModules() {
  int result = 0;
  for (uint32_t i = 1; i <= Count(); ++i) {
    ModuleRecord& m = Module(i);
    if (!m.sourceOffsets) {
      // Reserves 4 bytes for each full 20 lines, but at least 4: a highest line of 105 gives 5
      // steps and 20 bytes.
      uint32_t bytes = std::max<uint32_t>(m.highestLineBy20 * 4u, 4u);
      m.sourceOffsets = pool_->AddString(bytes, nullptr);
      // A full pool is reported at the end, but the loop goes on so that the remaining modules
      // still get sorted.
      if (!m.sourceOffsets) result = 45;
    }
    if (m.unsorted) {
      m.unsorted = 0;
      SortLines(m);
    }
  }
  changed_ = false;
  return result;
}

uint32_t ModuleTable::FindByName(std::string_view query, uint32_t first, bool* byExtension) {
  query = query.substr(0, query.find('\0'));
  // When stored names carry directories, a query without a drive is compared with the base name
  // alone.
  bool tailOnly = settings_->gccExtFlag && !(query.size() >= 2 && query[1] == ':');
  uint32_t candidate = 0;
  for (uint32_t i = std::max<uint32_t>(first, 1); i <= Count(); ++i) {
    std::string full = FileName(i);
    std::string_view stored = tailOnly ? PathTail(full) : std::string_view(full);
    size_t k = 0;
    bool equal = true;
    for (; k < query.size(); ++k) {
      if (k >= stored.size()) {
        equal = false;
        break;
      }
      uint8_t q = uint8_t(query[k]);
      // Two-byte characters are compared unchanged, since the second byte can look like a
      // lower-case letter and must not be folded.
      if (IsCp932Lead(q) && k + 1 < query.size()) {
        if (stored[k] != query[k] || k + 1 >= stored.size() || stored[k + 1] != query[k + 1]) {
          equal = false;
          break;
        }
        ++k;
        continue;
      }
      if (stored[k] != ToUpperAscii(char(q))) {
        equal = false;
        break;
      }
    }
    if (!equal) continue;
    if (k == stored.size()) {
      current_ = i;
      if (byExtension) *byExtension = false;
      return i;
    }
    if (stored[k] == '.') {
      // The query ended where an extension begins. The first such file is kept unless one with the
      // default extension turns up: with ".C" as default, "MAIN" prefers MAIN.C to an earlier
      // MAIN.H. The search goes on, as a full match further down still wins.
      if (!candidate || EqualNoCase(stored.substr(k), settings_->defaultSourceExt)) candidate = i;
    }
  }
  if (candidate) {
    current_ = candidate;
    if (byExtension) *byExtension = true;
  }
  return candidate;
}

// Needs sorted lines and at least one record. It returns 0 even when the first record lies above
// the address, so callers compare the address again. For lines at 0x10, 0x20 and 0x30, address
// 0x2F gives 1.
uint32_t ModuleTable::LastLineAtOrBelow(const ModuleRecord& m, uint32_t address) const {
  uint32_t n = m.lineCount, lo = 0, hi = n, span = n;
  while (span > 1) {
    uint32_t half = span / 2;
    if (LineAt(m, lo + half).address <= address) {
      lo += half;
    } else {
      hi -= half;
    }
    span = hi - lo;
  }
  return lo;
}

std::optional<AddressLine> ModuleTable::AddressToLine(uint32_t address) {
  uint32_t bestDistance = kNone;
  nearestModule_ = nearestRecord_ = 0;
  for (uint32_t i = 1; i <= Count(); ++i) {
    const ModuleRecord& m = Module(i);
    if (m.lineCount == 0 || address < m.lowestAddress || address - m.lowestAddress > m.addressSpan) continue;
    current_ = i;
    uint32_t r = LastLineAtOrBelow(m, address);
    const LineRecord& line = LineAt(m, r);
    if (line.address == address) return AddressLine{i, line.line & 0x7FFF, FileName(i)};
    // Without an exact hit, the closest line start above the address is remembered across all
    // modules whose range holds it.
    uint32_t next = line.address > address ? r : r + 1;
    if (next < m.lineCount && LineAt(m, next).address > address && LineAt(m, next).address - address < bestDistance) {
      bestDistance = LineAt(m, next).address - address;
      nearestModule_ = i;
      nearestRecord_ = next;
    }
  }
  return std::nullopt;
}

std::optional<uint32_t> ModuleTable::NextLineAddress(uint32_t address) const {
  std::optional<uint32_t> next;
  for (uint32_t i = 1; i <= Count(); ++i) {
    const ModuleRecord& m = Module(i);
    if (m.lineCount == 0 || address < m.lowestAddress || address - m.lowestAddress > m.addressSpan) continue;
    // The search yields a record at or below the address, so the loop steps on to the first one
    // above it.
    uint32_t r = LastLineAtOrBelow(m, address);
    while (r < m.lineCount && LineAt(m, r).address <= address) ++r;
    if (r < m.lineCount && (!next || LineAt(m, r).address < *next)) next = LineAt(m, r).address;
  }
  return next;
}

std::optional<AddressLine> ModuleTable::AddressToLineText(uint32_t address) {
  if (auto exact = AddressToLine(address)) return exact;
  std::optional<AddressLine> result;
  for (uint32_t i = 1; i <= Count(); ++i) {
    const ModuleRecord& m = Module(i);
    if (m.lineCount == 0 || address < m.lowestAddress || address - m.lowestAddress > m.addressSpan) continue;
    const LineRecord& line = LineAt(m, LastLineAtOrBelow(m, address));
    // Later modules overwrite earlier ones, so where ranges overlap the highest module number
    // wins.
    if (line.address <= address) result = AddressLine{i, line.line & 0x7FFF, FileName(i)};
  }
  return result;
}

// Reports what the last AddressToLine call stored, so it has to follow that call directly.
std::optional<AddressLine> ModuleTable::NearestLine() const {
  if (!nearestModule_) return std::nullopt;
  const LineRecord& line = LineAt(Module(nearestModule_), nearestRecord_);
  return AddressLine{nearestModule_, line.line & 0x7FFF, FileName(nearestModule_)};
}

LineAddress ModuleTable::LineToAddress(std::string_view fileName, uint32_t wanted) {
  LineAddress result{LineAddress::UnknownFile};
  uint32_t module = FindByName(fileName);
  if (!module) return result;
  ModuleRecord& m = Module(module);
  result.status = LineAddress::NoLines;
  uint32_t hit = kNone, hitLine = kNone;
  for (uint32_t i = 0; i < m.lineCount; ++i) {
    uint32_t line = LineAt(m, i).line & 0x7FFF;
    if (line >= wanted && line < hitLine) {
      hit = i;
      hitLine = line;
      if (line == wanted) break;
    }
  }
  if (hit == kNone) return result;
  LineRecord& first = LineAt(m, hit);
  // The records of one line are linked on first use. Here 0 means not linked yet, which is
  // unambiguous because a follower's index is at least 1; kNone ends the chain.
  if (first.next == 0) {
    uint32_t previous = hit;
    for (uint32_t i = hit + 1; i < m.lineCount; ++i) {
      if ((LineAt(m, i).line & 0x7FFF) != hitLine) continue;
      LineAt(m, previous).next = i;
      previous = i;
    }
    LineAt(m, previous).next = kNone;
  }
  result.status = LineAddress::Found;
  result.line = hitLine;
  result.address = first.address;
  // The record number is 1-based, while second is a 0-based index, or kNone when the line has a
  // single record.
  result.record = hit + 1;
  result.second = first.next;
  return result;
}

}  // namespace melotax
