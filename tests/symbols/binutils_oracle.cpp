/*
 * Runs a command, takes the text it prints and turns that text into plain records that tests can
 * compare with their own results. The parsers go line by line with regular expressions and pass
 * over lines that do not fit, so headings and blank lines need no handling. OracleInfo builds a
 * tree of debug entries: it owns the entries, while parent, child and offset links are bare
 * pointers into them. Attribute values stay as printed text until Name, Number, Ref or Location
 * decodes them on request. TypeSize then follows such references from entry to entry through At.
 */
#include "tests/symbols/binutils_oracle.h"

#include <cstdio>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace melotax::testing {

// Collects standard output alone. The exception covers a pipe that cannot be opened; the exit
// status from pclose is dropped, so a command that fails yields whatever it had printed, possibly
// nothing.
std::string RunTool(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

namespace {
// When the text is all blanks, a is npos and the result is empty; otherwise both searches succeed
// and the kept part runs from a to b inclusive.
std::string Trim(std::string s) {
  size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}
}  // namespace

// A string kept in a string table is printed behind a note, as in "(indirect string, offset:
// 0x2c): main". The result is the text after "): ", here "main". An entry without a name gives an
// empty string.
std::string OracleDie::Name() const {
  auto it = attrs.find("name");
  if (it == attrs.end()) return {};
  const std::string& v = it->second;
  size_t indirect = v.find("(indirect string");
  if (indirect != std::string::npos) return Trim(v.substr(v.find("): ", indirect) + 3));
  return Trim(v);
}

std::optional<uint32_t> OracleDie::Number(const std::string& a) const {
  auto it = attrs.find(a);
  if (it == attrs.end()) return std::nullopt;
  std::string v = Trim(it->second);
  if (v.empty()) return std::nullopt;
  size_t used = 0;
  // Base 0 takes 0x18 as 24 and plain digits as decimal. Reading stops at the first character that
  // does not fit, so text after the number is ignored, and the cast wraps negatives: -1 becomes
  // 0xFFFFFFFF. Text that does not begin with a number makes stoll throw.
  long long n = std::stoll(v, &used, 0);
  return uint32_t(n);
}

std::optional<uint32_t> OracleDie::Ref(const std::string& a) const {
  auto it = attrs.find(a);
  if (it == attrs.end()) return std::nullopt;
  std::smatch m;
  static const std::regex ref("<0x([0-9a-f]+)>");
  if (!std::regex_search(it->second, m, ref)) return std::nullopt;
  return uint32_t(std::stoul(m[1], nullptr, 16));
}

// The form with an operand is tried first: "(DW_OP_fbreg: -16)" gives ("fbreg", -16). The plain
// form covers "(DW_OP_reg1)" and reports operand 0. Both patterns need the closing bracket
// straight after the one operation, so a longer expression gives nullopt.
std::optional<std::pair<std::string, int64_t>> OracleDie::Location(const std::string& a) const {
  auto it = attrs.find(a);
  if (it == attrs.end()) return std::nullopt;
  std::smatch m;
  static const std::regex withOperand(R"(\(DW_OP_([a-z_0-9]+): (-?[0-9a-f]+)\))");
  static const std::regex plain(R"(\(DW_OP_([a-z_0-9]+)( \([a-z0-9]+\))?\))");
  if (std::regex_search(it->second, m, withOperand)) {
    std::string op = m[1];
    // The operand of addr is printed in hex without 0x, so the base has to be given here; other
    // operands are read as decimal.
    int base = op == "addr" ? 16 : 10;
    return std::make_pair(op, int64_t(std::stoll(m[2], nullptr, base)));
  }
  if (std::regex_search(it->second, m, plain)) return std::make_pair(std::string(m[1]), int64_t(0));
  return std::nullopt;
}

OracleInfo::OracleInfo(const std::string& output) {
  std::istringstream in(output);
  std::string line;
  static const std::regex dieLine(R"(^\s*<(\d+)><([0-9a-f]+)>: Abbrev Number: (\d+)(?: \(DW_TAG_([a-z_]+)\))?)");
  static const std::regex attrLine(R"(^\s*<[0-9a-f]+>\s+DW_AT_([a-zA-Z_0-9]+)\s*: ?(.*)$)");
  std::vector<OracleDie*> stack;
  OracleDie* current = nullptr;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, dieLine)) {
      int depth = std::stoi(m[1]);
      // Abbreviation 0 ends a list of children and is no entry itself. Clearing current keeps the
      // lines after it from being stored as attributes of the entry before.
      if (std::stoi(m[3]) == 0) {
        current = nullptr;
        continue;
      }
      auto die = std::make_unique<OracleDie>();
      die->depth = depth;
      die->offset = uint32_t(std::stoul(m[2], nullptr, 16));
      die->tag = m[4];
      // Element i of the stack is the latest entry at depth i, so cutting it to depth leaves just
      // the ancestors. After entries at depths 0, 1 and 2, a new one at depth 1 leaves one
      // element, which becomes its parent. This counts on depth growing by at most one from entry
      // to entry.
      stack.resize(size_t(depth));
      if (depth > 0 && !stack.empty()) {
        die->parent = stack.back();
        die->parent->children.push_back(die.get());
      }
      stack.push_back(die.get());
      current = die.get();
      byOffset_[die->offset] = current;
      // Moving the unique_ptr does not move the entry, so the pointers already put in the stack,
      // the parent's children and byOffset_ stay valid.
      dies_.push_back(std::move(die));
    } else if (current && std::regex_search(line, m, attrLine)) {
      // The attribute that points a definition at its declaration gets a plainer key.
      std::string key = m[1];
      if (key.rfind("spec", 0) == 0) key = "declaration_ref";
      current->attrs[key] = m[2];
    }
  }
}

const OracleDie* OracleInfo::At(uint32_t offset) const {
  auto it = byOffset_.find(offset);
  return it == byOffset_.end() ? nullptr : it->second;
}

// The depth limit ends a chain of references that leads back to itself. An unknown offset, or a
// qualifier without a target type such as const void, gives nullopt.
std::optional<uint32_t> OracleInfo::TypeSize(uint32_t offset, int depth) const {
  const OracleDie* d = At(offset);
  if (!d || depth > 32) return std::nullopt;
  if (d->tag == "pointer_type") return 4u;
  if (d->tag == "typedef" || d->tag == "const_type" || d->tag == "volatile_type") {
    auto target = d->Ref("type");
    return target ? TypeSize(*target, depth + 1) : std::nullopt;
  }
  if (d->tag == "array_type") {
    auto element = TypeSize(*d->Ref("type"), depth + 1);
    if (!element) return std::nullopt;
    uint32_t size = *element;
    // Each child is one dimension and multiplies the size by its upper bound plus one: int [2][3]
    // has bounds 1 and 2, so 4 * 2 * 3 = 24. A dimension without a bound makes the whole size 0.
    for (const OracleDie* sub : d->children) {
      if (auto upper = sub->Number("upper_bound"))
        size *= *upper + 1;
      else
        size = 0;
    }
    return size;
  }
  return d->Number("byte_size");
}

// A line counts as a row when its second column is a decimal number and its third begins with 0x,
// which leaves out the headings.
std::vector<OracleLine> ParseDecodedLines(const std::string& output) {
  std::vector<OracleLine> rows;
  std::istringstream in(output);
  std::string line;
  static const std::regex row(R"(^(\S+)\s+(\d+)\s+0x([0-9a-f]+))");
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, row))
      rows.push_back({m[1], uint32_t(std::stoul(m[2])), uint32_t(std::stoul(m[3], nullptr, 16))});
  return rows;
}

std::vector<OracleSymbol> ParseObjdumpSymbols(const std::string& output) {
  std::vector<OracleSymbol> symbols;
  std::istringstream in(output);
  std::string line;
  // address, seven flag characters, section, size, name
  static const std::regex row(R"(^([0-9a-f]{8}) (.{7}) (\S+)\s+[0-9a-f]+\s+(\S+)$)");
  std::smatch m;
  while (std::getline(in, line)) {
    if (!std::regex_search(line, m, row)) continue;
    std::string flags = m[2];
    // The first flag column tells local from global and the second marks weak, so a weak symbol
    // has a blank before its w. Other first flags end as '?'.
    char binding = flags[0] == 'g' ? 'g' : flags[0] == 'l' ? 'l' : flags[1] == 'w' ? 'w' : '?';
    if (flags[0] == ' ' && flags[1] == 'w') binding = 'w';
    symbols.push_back({m[4], uint32_t(std::stoul(m[1], nullptr, 16)), binding});
  }
  return symbols;
}

// Needs at least one row, which ParseFrameTables provides, and rows in rising address order. With
// rows at 0x100, 0x108 and 0x110, pc 0x10C gives the row at 0x108; a pc below the first row gives
// the first.
const OracleFrameRow& OracleFrame::RowAt(uint32_t pc) const {
  const OracleFrameRow* row = &rows.front();
  for (const OracleFrameRow& r : rows)
    if (r.address <= pc) row = &r;
  return *row;
}

// The output is a run of sections: a CIE or FDE heading, a LOC line naming the columns, then the
// rows. inCie and columns carry the section's state from line to line, and both headings clear
// columns because each table names its own registers.
std::vector<OracleFrame> ParseFrameTables(const std::string& output) {
  std::vector<OracleFrame> frames;
  std::istringstream in(output);
  std::string line;
  static const std::regex fde(R"(FDE cie=[0-9a-f]+ pc=([0-9a-f]+)\.\.([0-9a-f]+))");
  static const std::regex cfa(R"(^r(\d+)\+(\d+)$)");
  static const std::regex slot(R"(^c([+-]\d+)$)");
  std::vector<unsigned> columns;  // the registers of the table's columns after LOC and CFA
  OracleFrameRow cieRow;          // the initial rule, which a function without rows keeps
  bool inCie = false;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, fde)) {
      frames.push_back({uint32_t(std::stoul(m[1], nullptr, 16)), uint32_t(std::stoul(m[2], nullptr, 16)), {}});
      columns.clear();
      inCie = false;
      continue;
    }
    if (line.find(" CIE") != std::string::npos) {
      inCie = true;
      columns.clear();
      continue;
    }
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    if (w.size() < 2) continue;
    if (w[0] == "LOC") {
      // "ra" has to be tested before the r prefix, since stoul would throw on "a". "r16" gives 16,
      // and names of other shapes share the number 99.
      for (size_t i = 2; i < w.size(); ++i)
        columns.push_back(w[i] == "ra" ? 31u : w[i][0] == 'r' ? unsigned(std::stoul(w[i].substr(1))) : 99u);
      continue;
    }
    if (w[0].size() != 8 || w[0].find_first_not_of("0123456789abcdef") != std::string::npos) continue;
    OracleFrameRow row;
    row.address = uint32_t(std::stoul(w[0], nullptr, 16));
    // "r29+24" gives register 29 and offset 24. A row whose address rule has another shape is left
    // out.
    if (!std::regex_match(w[1], m, cfa)) continue;
    row.cfaRegister = unsigned(std::stoul(m[1]));
    row.cfaOffset = int32_t(std::stol(m[2]));
    // Words 0 and 1 are the address and the CFA rule, so word i belongs to column i - 2. "c-4" is
    // stored as -4; a cell of another form leaves the register out of saved.
    for (size_t i = 2; i < w.size() && i - 2 < columns.size(); ++i)
      if (std::regex_match(w[i], m, slot)) row.saved[columns[i - 2]] = int32_t(std::stol(m[1]));
    if (inCie)
      cieRow = row;
    else if (!frames.empty())
      frames.back().rows.push_back(row);
  }
  for (OracleFrame& f : frames)
    if (f.rows.empty()) {
      f.rows.push_back(cieRow);
      f.rows.back().address = f.low;
    }
  return frames;
}

}  // namespace melotax::testing
