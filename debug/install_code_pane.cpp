/*
 * Sets up a code pane that reads instruction words straight from target memory and takes the PC,
 * run state and memory map from the link layer. The pane asks MemoryLayerCode for words and
 * labels, and gets no source lines from it.
 */
#include "install_code_pane.h"

#include "code_pane_services.h"
#include "kernel/handoff.h"
#include "kernel_binding.h"
#include "link/access/register_image.h"
#include "link/access/target_link.h"
#include "link/access/target_memory.h"

namespace melotax {

namespace {

// Instruction words as the memory layer reads them; none while the link is
// dead or outside the memory map.
class MemoryLayerCode final : public CodeSource {
 public:
  std::optional<std::uint32_t> FetchInstructionWord(std::uint32_t address) override {
    // Both checks come before the read, so a dead link or an unmapped address costs no target
    // access.
    if (DeadLinkFlag != 0 || !TargetMemoryMap.Holds(address)) return std::nullopt;
    return ReadTarget32(address);
  }
  bool IsMapped(std::uint32_t address) const override { return TargetMemoryMap.Holds(address); }
  std::string LabelText(std::uint32_t address, bool allowOffset) const override {
    // The qualified name is needed: inside this class plain Symbols() would find the member below,
    // which returns null.
    return melotax::Symbols().AddressToSymbol(address, allowOffset).value_or("");
  }
  std::optional<std::string> SourceLineAt(std::uint32_t) override { return std::nullopt; }
  const DisasmSymbols* Symbols() const override { return nullptr; }
};

std::optional<AddressRange> MapRangeHolding(std::uint32_t address) {
  const std::uint32_t found = TargetMemoryMap.Find(address);
  if (found == 0) return std::nullopt;
  // With no ranges configured, a found address belongs to the whole 32-bit space; there is no
  // range entry to look up.
  if (TargetMemoryMap.count() == 0) return AddressRange{0, 0xFFFFFFFFu};
  const MapRange& range = TargetMemoryMap.range(static_cast<int>((found - 1) / 2));
  return AddressRange{range.start, range.end};
}

}  // namespace

CodePaneServices& InstallTargetCodePane() {
  // The source and the services are static because the pane goes on using them after this function
  // returns.
  static MemoryLayerCode code;
  CodePaneTarget target;
  target.pc = [] { return RegisterImage.pc(); };
  target.running = [] { return TargetRunState != 0; };
  target.memoryRange = MapRangeHolding;
  static CodePaneServices services([]() -> SymbolDb& { return melotax::Symbols(); }, code, target);
  InstallCodePane(services);
  return services;
}

}  // namespace melotax
