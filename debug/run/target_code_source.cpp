/*
 * Answers a code reader's questions about the target: instruction words, mapped addresses, labels
 * and source lines. The two memory queries put MemoryErrorCode back as they found it, so showing
 * code does not disturb an error recorded earlier. The two text queries give an empty result when
 * no symbols or code view services are installed.
 */
#include "debug/run/target_code_source.h"

#include <cstdio>

#include "access/target_link.h"
#include "access/target_memory.h"
#include "debug/code/task_code_access.h"
#include "debug/run/run_symbols.h"
#include "debug/run/symbolic_address.h"
#include "kernel/codeview/code_view.h"

namespace melotax {

// The error word is cleared first, so a nonzero value after the read belongs to this read and the
// word it returned is dropped. A dead link is refused before memory is touched.
std::optional<std::uint32_t> TargetCodeSource::FetchInstructionWord(std::uint32_t address) {
  if (DeadLinkFlag) return std::nullopt;
  const std::uint16_t savedError = MemoryErrorCode;
  MemoryErrorCode = 0;
  const std::uint32_t word = ReadTarget32(address);
  const bool failed = MemoryErrorCode != 0;
  MemoryErrorCode = savedError;
  if (failed) return std::nullopt;
  return word;
}

bool TargetCodeSource::IsMapped(std::uint32_t address) const {
  const std::uint16_t savedError = MemoryErrorCode;
  const bool mapped = InMemoryMap(address) != 0;
  MemoryErrorCode = savedError;
  return mapped;
}

// An exact hit gives the bare name. Otherwise the distance follows in hex: address 0x1010 above a
// symbol at 0x1000 ends in "+10", or gives no text when allowOffset is false.
std::string TargetCodeSource::LabelText(std::uint32_t address, bool allowOffset) const {
  RunSymbols* symbols = CurrentRunSymbols();
  if (symbols == nullptr) return {};
  const std::optional<NearbySymbol> below = symbols->SymbolAtOrBelow(address);
  if (!below) return {};
  std::string text = DisplaySymbolName(below->name);
  if (below->address == address) return text;
  if (!allowOffset) return {};
  char offset[16];
  std::snprintf(offset, sizeof offset, "+%X", static_cast<unsigned>(address - below->address));
  return text + offset;
}

// nullopt means that no source line starts at address; a line whose text cannot be had is still
// listed, with empty text.
std::optional<std::string> TargetCodeSource::SourceLineAt(std::uint32_t address) {
  CodeViewServices* services = CodeViewServicesInstalled();
  if (!services) return std::nullopt;
  const std::optional<CodeLinePosition> position = services->LineStartingAt(address);
  if (!position) return std::nullopt;
  const std::optional<CodeSourceLine> line = services->SourceLine(position->file, position->line);
  return ListingSourceLine(position->file, position->line, line ? line->text : std::string{});
}

}  // namespace melotax
