/*
 * Prints the tables of the symbol database for the X command. Dump picks one of four walks from a
 * leading keyword, and each walk sends its rows through Line. Line first asks nextLine_ for the
 * break; when that reports a stop, Line prints nothing and returns false, and the walk ends there.
 * The database is only read, apart from the index sort that the global dump needs.
 */
#include "symbols/bindings/symbol_dump.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "symbols/bindings/wildcard.h"
#include "symbols/database/text_util.h"

namespace melotax {

namespace {
constexpr size_t kDescriptorBytesShown = 32;

// The argument after a keyword, ignoring case; none when it does not begin with it.
bool TakeKeyword(std::string_view& text, std::string_view keyword) {
  // Only the text is folded to capitals, so the keyword must be given in capitals. The text
  // changes only on a full match, which lets Dump try one keyword after another: "%%global%% ma*"
  // leaves "ma*".
  if (text.size() < keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c != keyword[i]) return false;
  }
  text.remove_prefix(keyword.size());
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}
}  // namespace

bool SymbolDumper::Line(const char* format, ...) {
  if (nextLine_()) return false;
  char text[512];
  va_list args;
  va_start(args, format);
  // A longer row is cut to 511 characters plus the terminator.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  out_->Put(text);
  return true;
}

void SymbolDumper::Dump(std::string_view argument) {
  std::string_view text = Trimmed(argument);
  if (TakeKeyword(text, "%%LOCAL%%")) return DumpScopeRecords();
  if (TakeKeyword(text, "%%CHAIN%%")) return DumpTypeTable();
  if (TakeKeyword(text, "%%LINE%%")) return DumpLineRecords();
  bool withTypes = TakeKeyword(text, "%%GLOBAL%%");
  // Without a keyword the whole text is the pattern, and an empty pattern lets all names through.
  DumpGlobals(text, withTypes);
}

void SymbolDumper::DumpScopeRecords() {
  const ScopeTable& scopes = db_->scopes;
  for (uint32_t i = 0; i < scopes.Count(); ++i) {
    ScopeRecord r = scopes.Record(i);
    std::string kind;
    switch (r.kind) {
      case kUnitScope:
        kind = "t:1        ";
        break;
      case kBlockScope:
        kind = "   t:2     ";
        break;
      case kBlockEnd:
        kind = "   t:ff    ";
        // A block end shows zeros in the remaining columns, whatever its record holds.
        r = ScopeRecord{r.kind, 0, 0, 0, 0, 0, 0};
        break;
      default:
        kind = "       t:" + std::to_string(r.kind) + " ";
        break;
    }
    bool scope = r.kind == kUnitScope || r.kind == kBlockScope;
    std::string name = r.kind == kBlockEnd ? std::string() : scopes.RecordName(i);
    // Unit and block rows print 0 in the type column; their type field is not shown.
    if (!Line("%4u %sc:%-8lx s:%-4x n:%-5u %08lx %s", unsigned(i), kind.c_str(),
              static_cast<unsigned long>(scope ? 0 : r.type), unsigned(r.rangeLength), unsigned(r.link),
              static_cast<unsigned long>(r.value), name.c_str()))
      return;
  }
}

void SymbolDumper::DumpTypeTable() {
  const TypeTable& types = db_->types;
  for (uint32_t n = 0; n < types.DerivedCount(); ++n) {
    // Derived types are numbered from kFirstDerivedType, so slot n has to be shifted to get the
    // index that other records use.
    TypeIndex type = kFirstDerivedType + n;
    std::string_view d = types.Descriptor(type);
    if (d.empty()) {
      if (!Line("%08lx NULL", static_cast<unsigned long>(type))) return;
      continue;
    }
    std::string bytes;
    char hex[8];
    for (size_t i = 0; i < d.size() && i < kDescriptorBytesShown; ++i) {
      std::snprintf(hex, sizeof hex, " %02x", unsigned(uint8_t(d[i])));
      bytes += hex;
    }
    // The length printed is the full one: a 40-byte descriptor shows 40, its first 32 bytes and
    // then "..".
    if (d.size() > kDescriptorBytesShown) bytes += " ..";
    if (!Line("%08lx %5d%s", static_cast<unsigned long>(type), int(d.size()), bytes.c_str())) return;
  }
}

void SymbolDumper::DumpLineRecords() {
  const ModuleTable& modules = db_->modules;
  // Modules are numbered from 1, but the lines within a module from 0.
  for (uint32_t m = 1; m <= modules.Count(); ++m) {
    if (!Line(" %s", modules.FileName(m).c_str())) return;
    const ModuleRecord& module = modules.Module(m);
    for (uint32_t i = 0; i < module.lineCount; ++i) {
      const LineRecord& record = modules.Line(m, i);
      if (!Line("\t%08lx %u", static_cast<unsigned long>(record.address), unsigned(record.line & 0xFFFF))) return;
    }
  }
}

void SymbolDumper::DumpGlobals(std::string_view pattern, bool withTypes) {
  GlobalSymbolTable& globals = db_->globals;
  // Ranks are read from the sorted index, so it must be brought up to date before the walk.
  globals.SortIndex();
  for (uint32_t rank = 0; rank < globals.Count(); ++rank) {
    // RecordAtRank counts from 0 while Record and Name count from 1, hence the added 1.
    uint32_t number = globals.RecordAtRank(rank) + 1;
    const GlobalSymbol& g = globals.Record(number);
    // Deleted symbols keep their place in the table and are known only by this address mark.
    if (g.address == GlobalSymbolTable::kDeleted) continue;
    std::string name = globals.Name(number);
    if (!pattern.empty() && WildcardMatch(pattern, name, db_->settings.caseSensitive) == kNoMatch) continue;
    bool more = withTypes ? Line("%08lx %s CHAIN=%ld(%08lx)", static_cast<unsigned long>(g.address), name.c_str(),
                                 static_cast<long>(g.type), static_cast<unsigned long>(g.type))
                          : Line("%08lx %s", static_cast<unsigned long>(g.address), name.c_str());
    if (!more) return;
  }
}

}  // namespace melotax
