// Values held in target memory in the target's byte order, and fields on the
// monitor's wire (always little-endian, whatever the target's order).
#pragma once

#include <cstdint>

namespace board {

inline uint64_t loadValue(const uint8_t* bytes, unsigned size, bool bigEndian)
{
    uint64_t value = 0;
    for (unsigned i = 0; i < size; ++i)
        value |= uint64_t(bytes[bigEndian ? i : size - 1 - i]) << (8 * (size - 1 - i));
    return value;
}

inline void storeValue(uint8_t* bytes, unsigned size, uint64_t value, bool bigEndian)
{
    for (unsigned i = 0; i < size; ++i)
        bytes[bigEndian ? size - 1 - i : i] = uint8_t(value >> (8 * i));
}

// A 32-bit wire value widened the way the CPU widens 32-bit results.
inline uint64_t signExtend32(uint32_t value)
{
    return uint64_t(int64_t(int32_t(value)));
}

// What a 64-bit register becomes when the host writes back a 32-bit value:
// unchanged when the host sent its own low word back (so 64-bit values survive
// a stop), otherwise the value sign-extended.
inline uint64_t mergeLow32(uint64_t current, uint32_t written)
{
    return uint32_t(current) == written ? current : signExtend32(written);
}

}  // namespace board
