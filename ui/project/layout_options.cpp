/*
 * Holds the start values of the layout globals that the layout lines read and write; the tool bar
 * starts as an empty list, its end mark in entry 0.
 */
#include "ui/project/layout_options.h"

namespace melotax::ui {

std::uint16_t ToolBarFlags = 0;
std::array<std::int32_t, kToolBarEntries> ToolBarButtons = {kToolBarEnd};
const std::array<std::int32_t, 16> DefaultToolBarButtons = {406, 407, -1,  411, 413, 414, 415, 416,
                                                            -1,  422, 423, -1,  419, -1,  420, kToolBarEnd};
std::uint16_t StatusBarShown = 1;
std::uint16_t ProportionalResize = 0;
std::uint16_t HintSetting = 0;
std::array<std::uint16_t, 3> ListViewOptions{};
std::uint16_t DecimalRadixSetting = 0;

}  // namespace melotax::ui
