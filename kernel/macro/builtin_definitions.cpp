/*
 * Feeds the table of built-in names to its caller as lines of definition text, three for each
 * entry: an opening line with the name, a body and a closing brace. StartBuiltinLoading rewinds,
 * then NextBuiltinLine is called until it returns false. The position is kept in variables shared
 * by all callers, so only one loading can run at a time. kBuiltinDefinitionCount must equal the
 * number of entries: with too few entries the array is filled up with null names, which CopyLine
 * would read through, and with too many it does not compile.
 */
#include "kernel/macro/builtin_definitions.h"

#include <cstring>

namespace melotax {

// In the order they are loaded; the macro store keeps them sorted by name.
// clang-format off
const std::array<BuiltinDefinition, kBuiltinDefinitionCount> BuiltinDefinitions = {{
    {"WHILE{", CommandCode::While},        {"DO{", CommandCode::DoWhile},         {"REPEAT{", CommandCode::Repeat},
    {"IF{", CommandCode::If},              {"}ELSE{", CommandCode::Else},         {"}ELSEIF{", CommandCode::ElseIf},
    {"FOR{", CommandCode::For},            {"KILL", CommandCode::Kill},           {"MLIST", CommandCode::Mlist},
    {"BREAK", CommandCode::Break},         {".", CommandCode::Symbol},            {"WAIT", CommandCode::Wait},
    {"SALL", CommandCode::Sall},           {"LALL", CommandCode::Lall},           {"PRINTF", CommandCode::Printf},
    {"PF", CommandCode::Printf},           {"*", CommandCode::Comment},           {"LIST", CommandCode::List},
    {"NLIST", CommandCode::Nlist},         {"BEL", CommandCode::Bel},             {"HOME", CommandCode::Home},
    {"LOCATE", CommandCode::Locate},       {"CLS", CommandCode::Cls},             {">>", CommandCode::AppendOutputCopy},
    {">", CommandCode::NewOutputCopy},     {"<", CommandCode::StatementFile},     {"A", CommandCode::Assemble},
    {"BP", CommandCode::BreakPoint},       {"PRMPT", CommandCode::Prompt},        {"D", CommandCode::Dump},
    {"DB", CommandCode::Dump},             {"DW", CommandCode::Dump},             {"DL", CommandCode::Dump},
    {"DS", CommandCode::Dump},             {"DD", CommandCode::Dump},             {"DT", CommandCode::Dump},
    {"X", CommandCode::X},                 {"S", CommandCode::Search},            {"SB", CommandCode::Search},
    {"SW", CommandCode::Search},           {"SL", CommandCode::Search},           {"F", CommandCode::Fill},
    {"FB", CommandCode::Fill},             {"FW", CommandCode::Fill},             {"FL", CommandCode::Fill},
    {"G", CommandCode::Go},                {"H", CommandCode::HexCalc},           {"K", CommandCode::Backtrace},
    {"U", CommandCode::U},                 {"M", CommandCode::Move},              {"PI", CommandCode::PortIn},
    {"PIB", CommandCode::PortIn},          {"PIW", CommandCode::PortIn},          {"PO", CommandCode::PortOut},
    {"POB", CommandCode::PortOut},         {"POW", CommandCode::PortOut},         {"Q", CommandCode::None, "EXIT %0"},
    {"EXIT", CommandCode::Exit},           {"L", CommandCode::Load},              {"E", CommandCode::EditMemory},
    {"EB", CommandCode::EditMemory},       {"EW", CommandCode::EditMemory},       {"EL", CommandCode::EditMemory},
    {"ES", CommandCode::EditMemory},       {"ED", CommandCode::EditMemory},       {"ET", CommandCode::EditMemory},
    {"T", CommandCode::Trace},             {"P", CommandCode::Step},              {"C", CommandCode::Compare},
    {"R", CommandCode::Register},          {"?", CommandCode::Query},             {"HELP", CommandCode::Help},
    {"!", CommandCode::Shell},             {"VAL", CommandCode::Query},           {"BE", CommandCode::BreakControl},
    {"BD", CommandCode::BreakControl},     {"BS", CommandCode::BreakControl},     {"BL", CommandCode::BreakControl},
    {"RESET", CommandCode::Reset},         {"BH", CommandCode::Bh},               {"RTM", CommandCode::Rtm},
    {"TD", CommandCode::TraceDisplay},     {"INIT", CommandCode::Init},           {"FS", CommandCode::Fs},
    {"%WDX", CommandCode::Wdx},            {"RTC", CommandCode::Rtc},             {"FPU", CommandCode::Fpu},
    {"UPUSH", CommandCode::UPush},         {"UPOP", CommandCode::UPop},           {"UEND", CommandCode::UEnd},
    {"DEF", CommandCode::Define},          {"#DEFINE", CommandCode::Define},      {"BC", CommandCode::BreakControl},
    {"WR", CommandCode::WriteFile},        {"RD", CommandCode::ReadFile},         {"TIME", CommandCode::Time},
    {"V", CommandCode::V},                 {"W", CommandCode::Watch},             {"Y", CommandCode::DeleteWatch},
    {"CP0", CommandCode::Cp0},             {"TLB", CommandCode::Tlb},             {"OPTION", CommandCode::Option},
    {"N", CommandCode::Radix},             {"MEM", CommandCode::Mem},             {"INS", CommandCode::InspectAt},
    {"VER", CommandCode::Version},         {"SYSC", CommandCode::SysCall},        {"TS", CommandCode::TraceStop},
    {"TG", CommandCode::TraceGo},          {"ESC", CommandCode::Escape},          {"PROF", CommandCode::Prof},
    {"EV", CommandCode::Ev},               {"TRC", CommandCode::Trc},             {"MAP", CommandCode::Map},
    {"ENV", CommandCode::Env},             {"NC", CommandCode::Nc},
}};
// clang-format on

namespace {

// Still true after the last line has been handed out; the following call finds the end of the
// table and clears it.
bool loading = false;
std::size_t definition = 0;
int line = 0;  // 0 "{NAME", 1 the body, 2 "}"

// Joins a and b into out and cuts off what does not fit, without telling the caller. The size must
// be at least 1, because the NUL is written in every case. With size 4, "{" and "KILL" give "{KI",
// so a short buffer would define a wrong name.
void CopyLine(char* out, std::size_t size, const char* a, const char* b = "") {
  std::size_t n = 0;
  for (const char* p = a; *p != '\0' && n + 1 < size; ++p) out[n++] = *p;
  for (const char* p = b; *p != '\0' && n + 1 < size; ++p) out[n++] = *p;
  out[n] = '\0';
}

}  // namespace

// May be called in the middle of a loading as well; the next line is then "{WHILE{" again.
void StartBuiltinLoading() {
  loading = true;
  definition = 0;
  line = 0;
}

bool BuiltinLoadingActive() { return loading; }

bool NextBuiltinLine(char* out, std::size_t size) {
  // Once loading has stopped, calls return false and leave out untouched until the next start.
  if (!loading) return false;
  // Tested before the table is read, since the index equals the table size after the last closing
  // brace.
  if (definition == BuiltinDefinitions.size()) {
    loading = false;
    return false;
  }
  const BuiltinDefinition& d = BuiltinDefinitions[definition];
  switch (line) {
    case 0:
      // The brace is added to the name as it stands, so a name that ends in a brace gives a line
      // such as "{IF{".
      CopyLine(out, size, "{", d.name);
      break;
    case 1:
      // A text takes precedence over the code: the entry Q hands out "EXIT %0" and its code is not
      // used.
      if (d.text != nullptr) {
        CopyLine(out, size, d.text);
      } else {
        // The code becomes a string of one character. It must therefore fit in one byte and not be
        // 0, since a 0 would end the string at once and give an empty body.
        const char body[] = {static_cast<char>(d.code), '\0'};
        CopyLine(out, size, body);
      }
      break;
    default:
      CopyLine(out, size, "}");
      break;
  }
  // The entry changes only after its closing brace, so all three lines come from the same
  // definition. For "KILL" the calls return "{KILL", the code character and "}", and then line is
  // 0 again for "MLIST".
  if (++line == 3) {
    line = 0;
    ++definition;
  }
  return true;
}

}  // namespace melotax
