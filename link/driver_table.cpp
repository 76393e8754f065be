/*
 * Lets the link call any driver entry without a null test: a table with even one pointer unset is
 * replaced as a whole by stubs, so real and stub functions are never mixed.
 */
#include "link/driver_table.h"

namespace melotax {

namespace {

// Result of every call when the driver library could not be found.
constexpr int32_t kDriverMissing = 5;

int32_t missingOpen(int32_t, int32_t) { return kDriverMissing; }
int32_t missingNoArgs() { return kDriverMissing; }
int32_t missingPutChar(uint8_t) { return kDriverMissing; }
int32_t missingGetChar(uint8_t*, uint32_t) { return kDriverMissing; }
int32_t missingPutBlock(const uint8_t*, uint32_t) { return kDriverMissing; }
int32_t missingGetBlock(uint8_t*, uint32_t, uint32_t) { return kDriverMissing; }
// Zero instead of the error code, because getCheck returns a byte count and 5 would read as five
// bytes waiting.
int32_t nothingWaiting() { return 0; }

}  // namespace

bool DriverTableComplete(const DriverTable& t) {
  return t.openDriver && t.closeDriver && t.putChar && t.getChar && t.putBlock && t.getBlock && t.sendBreak &&
         t.getCheck;
}

DriverTable UsableDriverTable(const DriverTable& table) {
  if (DriverTableComplete(table)) return table;
  return DriverTable{&missingOpen,     &missingNoArgs,   &missingPutChar, &missingGetChar,
                     &missingPutBlock, &missingGetBlock, &missingNoArgs,  &nothingWaiting};
}

}  // namespace melotax
