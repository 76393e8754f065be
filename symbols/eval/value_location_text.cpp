/*
 * Picks one of three spellings for where a value lives, by its memory flag and register number.
 */
#include "symbols/eval/value_location_text.h"

#include <cstdio>

namespace melotax {

namespace {
constexpr uint32_t kFirstFpuRegister = 32;
}  // namespace

std::string FormatVariableLocation(const ValueLocationNote& location) {
  // The longest possible text, (FR4294967263), has 14 characters and fits.
  char text[32];
  if (!location.inRegister)
    std::snprintf(text, sizeof text, "(@%08X)", location.address);
  else if (location.registerNumber < kFirstFpuRegister)
    std::snprintf(text, sizeof text, "(R%u)", location.registerNumber);
  else
    std::snprintf(text, sizeof text, "(FR%u)", location.registerNumber - kFirstFpuRegister);
  return text;
}

}  // namespace melotax
