/*
 * A location, given or taken from the last shown line, is resolved to a file and line, its module
 * is made sure of, and then it is shown. With no argument outside source view, the command just
 * switches the view and its stepping.
 */
#include "debug/code/source_view_command.h"

#include "isa/asm_text.h"

namespace melotax {

std::optional<DebugMessage> VCommand(std::string_view args, SourceViewTarget& target) {
  args = TrimBlanks(args);
  // One leading dot is dropped, so "V .20" and "V 20" mean the same, and a lone dot acts as no
  // argument.
  if (!args.empty() && args.front() == '.') args = TrimBlanks(args.substr(1));

  std::optional<SourceSpot> spot;
  if (args.empty()) {
    if (!target.InSourceView()) {
      if (!target.HasLineInformation()) return DebugMessage::ValueError;
      target.EnterSourceStepping();
      return std::nullopt;
    }
    spot = target.LastShownLine();
  } else {
    spot = target.ParseLocation(args);
  }
  if (!spot) return DebugMessage::ValueError;

  // The module record has to exist before the source is shown; both failures return with the
  // window untouched by this function.
  switch (target.EnsureModule(spot->file)) {
    case SourceViewTarget::FileResult::CannotOpen:
      return DebugMessage::CannotOpenFile;
    case SourceViewTarget::FileResult::AreaFull:
      return DebugMessage::SymbolAreaFull;
    case SourceViewTarget::FileResult::Known:
      break;
  }
  if (!target.ShowSourceAt(*spot)) return DebugMessage::ValueError;
  return std::nullopt;
}

}  // namespace melotax
