// The V command's view of the running debugger: the symbol database's modules
// and lines, source files on the search path and the code window's hooks.
#pragma once

#include "debug/code/source_view_command.h"

namespace melotax {

class TaskSourceView final : public SourceViewTarget {
 public:
  bool InSourceView() const override;
  bool HasLineInformation() const override;
  void EnterSourceStepping() override;
  std::optional<SourceSpot> LastShownLine() override;
  std::optional<SourceSpot> ParseLocation(std::string_view text) override;
  FileResult EnsureModule(const std::string& file) override;
  bool ShowSourceAt(const SourceSpot& spot) override;
};

}  // namespace melotax
