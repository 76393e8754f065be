// The DEF and #DEFINE commands: list, define, delete or clear the macros of
// the C expression language.
#include <string_view>

#include "kernel/macro/arguments.h"
#include "kernel/screen/console.h"
#include "kernel/services/error_report.h"
#include "symbols/bindings/kernel_binding.h"

namespace melotax {

namespace {
constexpr MessageId kMsgSymbolAreaFull = 45;
}

void DefineCommand() {
  SkipBlanks();
  std::string_view argument(ParseCursor);
  ParseCursor += argument.size();  // the macro takes the rest of the line
  DefineMacros& defines = Symbols().defines;
  if (argument.empty()) {
    ConsolePuts(defines.ListText().c_str());
    return;
  }
  int result = defines.Define(argument);
  if (result) CmdError(result == 45 ? kMsgSymbolAreaFull : MessageId{MsgDataError});
}

}  // namespace melotax
