#include "kernel/macro/builtin_definitions.h"

#include <cstring>

namespace melotax {

// In the order they are loaded; the macro store keeps them sorted by name.
// clang-format off
const std::array<BuiltinDefinition, kBuiltinDefinitionCount> BuiltinDefinitions = {{
    {"WHILE{", 0x82}, {"DO{", 0x83},      {"REPEAT{", 0x84}, {"IF{", 0x85},     {"}ELSE{", 0x86},
    {"}ELSEIF{", 0x87}, {"FOR{", 0x88},   {"KILL", 0x89},    {"MLIST", 0x8A},   {"BREAK", 0x8B},
    {".", 0x8C},      {"WAIT", 0x8F},     {"SALL", 0x92},    {"LALL", 0x93},    {"PRINTF", 0x95},
    {"PF", 0x95},     {"*", 0x96},        {"LIST", 0x97},    {"NLIST", 0x98},   {"BEL", 0x99},
    {"HOME", 0x9A},   {"LOCATE", 0x9B},   {"CLS", 0x9C},     {">>", 0x9D},      {">", 0x9E},
    {"<", 0x9F},      {"A", 0xA0},        {"BP", 0xA1},      {"PRMPT", 0xA2},   {"D", 0xA3},
    {"DB", 0xA3},     {"DW", 0xA3},       {"DL", 0xA3},      {"DS", 0xA3},      {"DD", 0xA3},
    {"DT", 0xA3},     {"X", 0xA4},        {"S", 0xA5},       {"SB", 0xA5},      {"SW", 0xA5},
    {"SL", 0xA5},     {"F", 0xA6},        {"FB", 0xA6},      {"FW", 0xA6},      {"FL", 0xA6},
    {"G", 0xA7},      {"H", 0xA8},        {"K", 0xA9},       {"U", 0xAA},       {"M", 0xAB},
    {"PI", 0xAC},     {"PIB", 0xAC},      {"PIW", 0xAC},     {"PO", 0xAD},      {"POB", 0xAD},
    {"POW", 0xAD},    {"Q", 0, "EXIT %0"}, {"EXIT", 0xAE},   {"L", 0xAF},       {"E", 0xB0},
    {"EB", 0xB0},     {"EW", 0xB0},       {"EL", 0xB0},      {"ES", 0xB0},      {"ED", 0xB0},
    {"ET", 0xB0},     {"T", 0xB1},        {"P", 0xD5},       {"C", 0xB2},       {"R", 0xB3},
    {"?", 0xB9},      {"HELP", 0xB5},     {"!", 0xB6},       {"VAL", 0xB9},     {"BE", 0xCD},
    {"BD", 0xCD},     {"BS", 0xCD},       {"BL", 0xCD},      {"RESET", 0xBF},   {"BH", 0xC0},
    {"RTM", 0xC1},    {"TD", 0xC2},       {"INIT", 0xC3},    {"FS", 0xC4},      {"%WDX", 0xC5},
    {"RTC", 0xC6},    {"FPU", 0xC7},      {"UPUSH", 0xC8},   {"UPOP", 0xC9},    {"UEND", 0xCA},
    {"DEF", 0xCB},    {"#DEFINE", 0xCB},  {"BC", 0xCD},      {"WR", 0xCE},      {"RD", 0xCF},
    {"TIME", 0xD2},   {"V", 0xD3},        {"W", 0xD6},       {"Y", 0xD7},       {"CP0", 0xD8},
    {"TLB", 0xDA},    {"OPTION", 0xB4},   {"N", 0xCC},       {"MEM", 0xD0},     {"INS", 0xBA},
    {"VER", 0xBB},    {"SYSC", 0xE7},     {"TS", 0xDB},      {"TG", 0xDC},      {"ESC", 0xDF},
    {"PROF", 0xBD},   {"EV", 0xE6},       {"TRC", 0xE5},     {"MAP", 0xE1},     {"ENV", 0xE9},
    {"NC", 0xEA},
}};
// clang-format on

namespace {

bool loading = false;
std::size_t definition = 0;
int line = 0;  // 0 "{NAME", 1 the body, 2 "}"

void CopyLine(char* out, std::size_t size, const char* a, const char* b = "") {
  std::size_t n = 0;
  for (const char* p = a; *p != '\0' && n + 1 < size; ++p) out[n++] = *p;
  for (const char* p = b; *p != '\0' && n + 1 < size; ++p) out[n++] = *p;
  out[n] = '\0';
}

}  // namespace

void StartBuiltinLoading() {
  loading = true;
  definition = 0;
  line = 0;
}

bool BuiltinLoadingActive() { return loading; }

bool NextBuiltinLine(char* out, std::size_t size) {
  if (!loading) return false;
  if (definition == BuiltinDefinitions.size()) {
    loading = false;
    return false;
  }
  const BuiltinDefinition& d = BuiltinDefinitions[definition];
  switch (line) {
    case 0:
      CopyLine(out, size, "{", d.name);
      break;
    case 1:
      if (d.text != nullptr) {
        CopyLine(out, size, d.text);
      } else {
        const char body[] = {static_cast<char>(d.code), '\0'};
        CopyLine(out, size, body);
      }
      break;
    default:
      CopyLine(out, size, "}");
      break;
  }
  if (++line == 3) {
    line = 0;
    ++definition;
  }
  return true;
}

}  // namespace melotax
