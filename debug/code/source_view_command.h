// The V command: source in the code window at a location, or the switch to source view.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "debug/code/code_source.h"

namespace melotax {

// A place in a source file.
struct SourceSpot {
  std::string file;
  std::uint32_t line = 0;
};

// Source files and the code window as the V command sees them.
class SourceViewTarget {
 public:
  virtual ~SourceViewTarget() = default;
  virtual bool InSourceView() const = 0;
  // Whether the loaded program brought line information.
  virtual bool HasLineInformation() const = 0;
  virtual void EnterSourceStepping() = 0;
  // The file and line of the source pane's last row.
  virtual std::optional<SourceSpot> LastShownLine() = 0;
  // "file#line", a function name or a line number of the current file.
  virtual std::optional<SourceSpot> ParseLocation(std::string_view text) = 0;
  enum class FileResult { Known, CannotOpen, AreaFull };
  // Makes sure the file has a module record, opening the file for a new one.
  virtual FileResult EnsureModule(const std::string& file) = 0;
  virtual bool ShowSourceAt(const SourceSpot& spot) = 0;
};

// V [location]: `args` is the text after "V".
std::optional<DebugMessage> VCommand(std::string_view args, SourceViewTarget& target);

}  // namespace melotax
