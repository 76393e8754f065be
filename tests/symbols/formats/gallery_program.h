// The fixture program every debug-format reader is checked with: two source
// files, a structure with bit fields, arrays, pointers and a union inside, an
// enumeration, a typedef chain, a pointer to a function, functions with
// parameters, locals and a nested block, file statics and a static function.
#pragma once

#include "tests/symbols/formats/program_model.h"

namespace melotax::testing::formats {

// Addresses of the program's functions and variables.
namespace gallery {
constexpr uint32_t kText = 0x80010000, kData = 0x80011000;
constexpr uint32_t kStart = kText, kArea = kText + 0x20, kAreaBlock = kArea + 0x30, kAreaBlockEnd = kArea + 0x50,
                   kMain = kText + 0xA0, kClamp = kText + 0x120, kTwice = kText + 0x180, kTextEnd = kText + 0x1A0;
constexpr uint32_t kOrigin = kData, kCounter = kData + 0x44, kLabel = kData + 0x48, kTotal = kData + 0x4C,
                   kTable = kData + 0x50, kHidden = kData + 0x68, kScaleFactor = kData + 0x70, kCalls = kData + 0x78;
constexpr uint32_t kShapeSize = 68;
}  // namespace gallery

Program GalleryProgram(bool little);

}  // namespace melotax::testing::formats
