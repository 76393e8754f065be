// Syntax is normalised before comparing: lower case, our rN/fN/$N/drN to objdump's $N/$fN,
// numbers by value, and our alias forms to objdump's canonical ones (NOP is SLL r0,r0,0,
// MOVE and DMOVE are ADDU and DADDU with r0, COPn is cn; objdump's "jalr rs" is JALR r31,rs
// and its "div $0,rs,rt" is DIV rs,rt).
//
// Intended differences, the only ones allowed:
//  - BREAK and SYSCALL never show their code; trap-on-register rows do not show their code.
//  - Rows the table decodes more leniently than objdump (free bits that objdump wants zero):
//    DBREAK and DRET ignore bits 25..6.
//  - The .OB element forms take any four-bit selector in bits 25..22; objdump reads
//    selectors 8-15 as the vector and immediate forms.
//  - JALX (opcode 0x1D, the MIPS16 mode switch) is not in the table and prints "????".
#include "tests/isa/objdump_compare.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "tests/isa/test_support.h"

namespace melotax::test {
namespace {

// The objdump machine that knows a row's instruction.
std::string MachineFor(std::string_view mnemonic) {
  static const std::set<std::string_view> r3000 = {"RFE", "BC3F", "BC3T", "CFC3", "CTC3", "COP3"};
  static const std::set<std::string_view> r6000 = {"BC3FL", "BC3TL"};
  static const std::set<std::string_view> vr4100 = {"MADD16", "DMADD16"};
  static const std::set<std::string_view> r4650 = {"MAD", "MADU"};
  // clang-format off
  static const std::set<std::string_view> mips4 = {
      "PREF",    "PREFX",   "LDXC1",   "LWXC1",   "SDXC1",   "SWXC1",   "MADD.S",  "MADD.D",  "MSUB.S",
      "MSUB.D",  "NMADD.S", "NMADD.D", "NMSUB.S", "NMSUB.D", "MOVF",    "MOVT",    "MOVF.S",  "MOVF.D",
      "MOVT.S",  "MOVT.D",  "MOVN.S",  "MOVN.D",  "MOVZ.S",  "MOVZ.D",  "MOVN",    "MOVZ",    "RECIP.S",
      "RECIP.D", "RSQRT.S", "RSQRT.D", "MUL",     "MULU",    "MULHI",   "MULHIU",  "MULS",    "MULSU",
      "MULSHI",  "MULSHIU", "MACC",    "MACCU",   "MACCHI",  "MACCHIU", "MSAC",    "MSACU",   "MSACHI",
      "MSACHIU", "ROR",     "RORV",    "DROR",    "DROR32",  "DRORV",   "MFPC",    "MFPS",    "MTPC",
      "MTPS",    "DBREAK",  "DRET",    "MFDR",    "MTDR"};
  // clang-format on
  if (r3000.count(mnemonic)) return "3000";
  if (r6000.count(mnemonic)) return "6000";
  if (vr4100.count(mnemonic)) return "4111";
  if (r4650.count(mnemonic)) return "4650";
  if (mips4.count(mnemonic) || mnemonic.ends_with(".OB")) return "5400";
  return "4300";
}

struct Normal {
  std::string mnemonic;
  std::vector<std::string> tokens;
};

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Splits operand text into tokens, punctuation kept as its own tokens.
std::vector<std::string> SplitOperands(const std::string& text) {
  std::vector<std::string> tokens;
  std::string current;
  for (const char c : text) {
    if (c == ',' || c == '(' || c == ')' || c == '[' || c == ']') {
      if (!current.empty()) tokens.push_back(current);
      current.clear();
      if (c != ',') tokens.push_back(std::string(1, c));
    } else if (c != ' ') {
      current += c;
    }
  }
  if (!current.empty()) tokens.push_back(current);
  return tokens;
}

std::string Number(std::uint32_t value) { return "#" + std::to_string(value); }

Normal NormaliseOurs(const std::string& text) {
  Normal n;
  const auto tab = text.find('\t');
  n.mnemonic = Lower(text.substr(0, tab));
  if (tab != std::string::npos) {
    for (const auto& token : SplitOperands(text.substr(tab + 1))) {
      if (token.size() > 1 && token[0] == 'r' && std::isdigit(static_cast<unsigned char>(token[1]))) {
        n.tokens.push_back("$" + token.substr(1));
      } else if (token.size() > 1 && token[0] == 'f' && std::isdigit(static_cast<unsigned char>(token[1]))) {
        n.tokens.push_back("$f" + token.substr(1));
      } else if (token[0] == '$') {
        n.tokens.push_back("c" + token.substr(1));
      } else if (token.rfind("dr", 0) == 0) {
        n.tokens.push_back("c" + token.substr(2));
      } else if (token == "(" || token == ")" || token == "[" || token == "]") {
        n.tokens.push_back(token);
      } else {
        n.tokens.push_back(Number(*EvaluateHex(token)));
      }
    }
  }
  if (n.mnemonic == "nop") n = {"sll", {"$0", "$0", Number(0)}};
  if (n.mnemonic == "move") n = {"addu", {n.tokens[0], n.tokens[1], "$0"}};
  if (n.mnemonic == "dmove") n = {"daddu", {n.tokens[0], n.tokens[1], "$0"}};
  if (n.mnemonic.rfind("cop", 0) == 0) n.mnemonic = "c" + n.mnemonic.substr(3);
  return n;
}

// objdump names the FP control registers.
const std::map<std::string, std::string> kFpControlNames = {
    {"c1_fir", "$0"}, {"c1_fccr", "$25"}, {"c1_fexr", "$26"}, {"c1_fenr", "$28"}, {"c1_fcsr", "$31"}};

Normal NormaliseObjdump(const std::string& text, std::uint32_t word) {
  Normal n;
  const auto tab = text.find('\t');
  n.mnemonic = text.substr(0, tab);
  if (tab != std::string::npos) {
    for (const auto& token : SplitOperands(text.substr(tab + 1))) {
      if (const auto name = kFpControlNames.find(token); name != kFpControlNames.end()) {
        n.tokens.push_back(name->second);
      } else if (token.rfind("$fcc", 0) == 0) {
        n.tokens.push_back(Number(static_cast<std::uint32_t>(std::stoul(token.substr(4)))));
      } else if (token[0] == '$' || token == "(" || token == ")" || token == "[" || token == "]") {
        n.tokens.push_back(token);
      } else {
        // Anything that is not a plain number stays as text and will not compare equal.
        char* end = nullptr;
        const long long value = std::strtoll(token.c_str(), &end, 0);
        n.tokens.push_back(*end == '\0' ? Number(static_cast<std::uint32_t>(value)) : "?" + token);
      }
    }
  }
  // objdump writes a subtraction from r0 as a negation even without aliases.
  static const std::map<std::string, std::string> negations = {
      {"neg", "sub"}, {"negu", "subu"}, {"dneg", "dsub"}, {"dnegu", "dsubu"}};
  if (const auto it = negations.find(n.mnemonic); it != negations.end() && n.tokens.size() == 2) {
    n = {it->second, {n.tokens[0], "$0", n.tokens[1]}};
  }
  // objdump keeps "li" and "dli" for an immediate loaded from r0.
  if ((n.mnemonic == "li" || n.mnemonic == "dli") && n.tokens.size() == 2) {
    n = {(word >> 26) == 0x0D ? "ori" : "addiu", {n.tokens[0], "$0", n.tokens[1]}};
  }
  if (n.mnemonic == "jalr" && n.tokens.size() == 1) n.tokens.insert(n.tokens.begin(), "$31");
  static const std::set<std::string> divides = {"div", "divu", "ddiv", "ddivu"};
  if (divides.count(n.mnemonic) && n.tokens.size() == 3 && n.tokens[0] == "$0") n.tokens.erase(n.tokens.begin());
  return n;
}

bool SameToken(const std::string& ours, const std::string& theirs) {
  if (ours == theirs) return true;
  // A coprocessor or debug register: objdump names it $N or $fN by the coprocessor.
  if (ours[0] == 'c') return theirs == "$" + ours.substr(1) || theirs == "$f" + ours.substr(1);
  return false;
}

bool Same(const Normal& ours, const Normal& theirs) {
  if (ours.mnemonic != theirs.mnemonic || ours.tokens.size() != theirs.tokens.size()) return false;
  for (std::size_t i = 0; i < ours.tokens.size(); ++i) {
    if (!SameToken(ours.tokens[i], theirs.tokens[i])) return false;
  }
  return true;
}

// The short list of intended differences (see the top of this file).
bool IntendedDifference(const Normal& ours, const Normal& theirs) {
  static const std::set<std::string> codeHidden = {"break", "syscall"};
  if (codeHidden.count(ours.mnemonic) && theirs.mnemonic == ours.mnemonic && ours.tokens.empty()) return true;
  static const std::set<std::string> traps = {"teq", "tge", "tgeu", "tlt", "tltu", "tne"};
  if (traps.count(ours.mnemonic) && theirs.mnemonic == ours.mnemonic && theirs.tokens.size() == 3) {
    Normal shortened = theirs;
    shortened.tokens.pop_back();
    return Same(ours, shortened);
  }
  static const std::set<std::string> lenient = {"dbreak", "dret"};
  if (lenient.count(ours.mnemonic) && theirs.mnemonic == ".word") return true;
  // .OB element forms take any four-bit selector; objdump reads selectors 8-15 as the
  // vector and immediate forms.
  const auto size = ours.tokens.size();
  if (ours.mnemonic.ends_with(".ob") && ours.mnemonic == theirs.mnemonic && size >= 4 && ours.tokens[size - 1] == "]" &&
      std::stoul(ours.tokens[size - 2].substr(1)) >= 8) {
    return true;
  }
  return false;
}

// JALX (the MIPS16 mode switch) is not an instruction of this CPU.
bool UnknownToUsOnPurpose(const std::string& theirs) { return theirs.rfind("jalx\t", 0) == 0; }

}  // namespace

// Rows that need the condition-code field of MIPS IV are known to the 5400 only.
std::string ObjdumpMachineFor(const InstructionRow& row) {
  if (row.kind == 24 || row.kind == 25) return "5400";
  return MachineFor(row.mnemonic);
}

bool AgreesWithObjdump(const std::string& ours, const std::string& theirs, std::uint32_t word) {
  if (ours == "????") {
    // Nothing to compare but that objdump does not know the word either.
    return theirs.rfind(".word", 0) == 0 || theirs.empty() || UnknownToUsOnPurpose(theirs);
  }
  const Normal a = NormaliseOurs(ours);
  const Normal b = NormaliseObjdump(theirs, word);
  return Same(a, b) || IntendedDifference(a, b);
}

}  // namespace melotax::test
