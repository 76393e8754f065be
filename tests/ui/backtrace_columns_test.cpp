/*
 * Checks what is left of one prepared call-stack line under each combination of the two column
 * options.
 */
#include "ui/windows/backtrace_columns.h"

#include <gtest/gtest.h>

#include "debug/stack/stack_lines.h"

namespace melotax::ui {
namespace {

// A line as the call-stack walker prepares it.
const std::string kLine = " ORDERS.C    :  23 : 80010C94 take_order+34(stock = @800111F0)";

struct ColumnCase {
  std::uint16_t options;
  // A bare pointer will do because kLine lives as long as the program; a temporary string's
  // c_str() would dangle.
  const char* shown;
};

TEST(BacktraceColumns, TheOptionsShowTheSourceAndTheAddress) {
  const ColumnCase cases[] = {
      {0, "  take_order+34(stock = @800111F0)"},
      {kBacktraceSourceColumn, " ORDERS.C    :  23 :  take_order+34(stock = @800111F0)"},
      {kBacktraceAddressColumn, " 80010C94 take_order+34(stock = @800111F0)"},
      {kBacktraceSourceColumn | kBacktraceAddressColumn, kLine.c_str()},
  };
  // The message prints the options, which tell the failing case apart.
  for (const ColumnCase& c : cases) EXPECT_EQ(ShownBacktraceLine(kLine, c.options), c.shown) << c.options;
  EXPECT_EQ(ShownBacktraceLine(" short", 0), " short") << "a line without the columns stays whole";
}

}  // namespace
}  // namespace melotax::ui
