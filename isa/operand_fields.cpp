/*
 * Maps operand values to the bit fields of an instruction word and back, driven by one table
 * indexed by operand kind. Each entry lists its fields in operand order, and both directions walk
 * the same entry, so a change to a field affects disassembly and assembly alike. Extraction cannot
 * fail, while encoding checks each value against its field and gives up at the first that does not
 * fit. Branch and jump fields also need the instruction's address, since their operands are full
 * target addresses.
 */
#include "isa/operand_fields.h"

#include <array>

namespace melotax {
namespace {

// Selects how a field's bits and its operand value are converted into each other; Extract and
// Encode must handle each type as inverse operations.
enum class FieldType : std::uint8_t {
  None,
  Bits,       // plain field; value must not exceed `limit`
  LowBits,    // wide function field: the low bits of the value are kept
  Immediate,  // bits 15..0, sign-extended unless the row says unsigned
  Raw16,      // bits 15..0 as they stand
  Branch,     // PC-relative word offset in bits 15..0
  Jump,       // word index in bits 25..0 within the 256 MB region
};

// Bit positions are inclusive and count from bit 0 as the lowest. Encode takes its range for the
// immediate, branch and jump types from the type itself, not from `limit`.
struct Field {
  FieldType type = FieldType::None;
  std::uint8_t high = 0;
  std::uint8_t low = 0;
  std::uint8_t limit = 0;  // largest value a Bits field accepts
};

// Without a limit the full width is allowed: F(15, 11) accepts 0 to 31. F(25, 22, 7) is four bits
// wide but accepts only 0 to 7. The limit is stored in a byte, so fields made here should be at
// most eight bits wide.
constexpr Field F(int high, int low, int limit = -1) {
  const int widthLimit = (1 << (high - low + 1)) - 1;
  return {FieldType::Bits, static_cast<std::uint8_t>(high), static_cast<std::uint8_t>(low),
          static_cast<std::uint8_t>(limit < 0 ? widthLimit : limit)};
}
constexpr Field kImm{FieldType::Immediate, 15, 0, 0};
constexpr Field kRaw16{FieldType::Raw16, 15, 0, 0};
constexpr Field kBranch{FieldType::Branch, 15, 0, 0};
constexpr Field kJump{FieldType::Jump, 25, 0, 0};
constexpr Field kFunction25{FieldType::LowBits, 24, 0, 0};

// The field order is the order in which operands are written, not their bit order: kind 14 lists
// rt, the immediate and then rs, as an offset(base) operand reads.
struct KindFields {
  int count;
  std::array<Field, 4> fields;
};

// Indexed by operand kind (0 unused). rs = 25..21, rt = 20..16, rd = 15..11, sa = 10..6.
const std::array<KindFields, kOperandKindCount + 1> kKinds = {{
    {0, {}},                                              // 0 (unused)
    {0, {}},                                              // 1
    {0, {}},                                              // 2
    {1, {F(15, 11)}},                                     // 3
    {1, {F(25, 21)}},                                     // 4
    {2, {F(25, 21), F(20, 16)}},                          // 5
    {3, {F(15, 11), F(25, 21), F(20, 16)}},               // 6
    {3, {F(15, 11), F(20, 16), F(25, 21)}},               // 7
    {2, {F(25, 21), kImm}},                               // 8
    {2, {F(20, 16), kRaw16}},                             // 9
    {3, {F(15, 11), F(20, 16), F(10, 6)}},                // 10
    {3, {F(20, 16), F(25, 21), kImm}},                    // 11
    {2, {F(25, 21), kBranch}},                            // 12
    {3, {F(25, 21), F(20, 16), kBranch}},                 // 13
    {3, {F(20, 16), kImm, F(25, 21)}},                    // 14
    {3, {F(20, 16), kImm, F(25, 21)}},                    // 15
    {1, {kJump}},                                         // 16
    {2, {F(15, 11), F(25, 21)}},                          // 17
    {1, {kBranch}},                                       // 18
    {2, {F(20, 16), F(15, 11)}},                          // 19
    {2, {F(10, 6), F(15, 11)}},                           // 20
    {3, {F(10, 6), F(15, 11), F(20, 16)}},                // 21
    {2, {F(15, 11), F(20, 16)}},                          // 22
    {1, {kFunction25}},                                   // 23
    {2, {F(20, 18), kBranch}},                            // 24
    {3, {F(10, 8), F(15, 11), F(20, 16)}},                // 25
    {3, {F(10, 6), F(20, 16), F(25, 21)}},                // 26
    {3, {F(15, 11), F(20, 16), F(25, 21)}},               // 27
    {4, {F(10, 6), F(25, 21), F(15, 11), F(20, 16)}},     // 28
    {3, {F(15, 11), F(25, 21), F(20, 18)}},               // 29
    {3, {F(10, 6), F(15, 11), F(20, 18)}},                // 30
    {3, {F(10, 6), F(15, 11), F(20, 16)}},                // 31
    {4, {F(10, 6), F(15, 11), F(20, 16), F(25, 22, 7)}},  // 32
    {4, {F(10, 6), F(15, 11), F(20, 16), F(23, 21)}},     // 33
    {3, {F(15, 11), F(20, 16), F(25, 22, 7)}},            // 34
    {1, {F(10, 6)}},                                      // 35
    {2, {F(10, 6), F(20, 16)}},                           // 36
    {2, {F(20, 16), F(5, 1)}},                            // 37
}};

// A kind beyond the table falls back to the empty entry, so such a row has no operands and the
// index stays in bounds.
const KindFields& FieldsOf(const InstructionRow& row) {
  return row.kind <= kOperandKindCount ? kKinds[row.kind] : kKinds[0];
}

// The shift is done in 64 bits so that even a 32-bit field would be defined; bits 24 to 0 give
// 0x1FFFFFF.
std::uint32_t FieldMask(const Field& f) {
  return static_cast<std::uint32_t>((std::uint64_t{1} << (f.high - f.low + 1)) - 1);
}

// Goes through a signed 16-bit type so that bit 15 fills the upper half: 0xFFFC becomes
// 0xFFFFFFFC.
std::uint32_t SignExtend16(std::uint32_t bits) {
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(bits & 0xFFFF)));
}

// The region a jump stays in is that of its delay slot, as the CPU forms it.
std::uint32_t JumpRegion(std::uint32_t address) { return (address + 4) & 0xF0000000u; }

// Returns what the operand means, not just its bits: branches and jumps yield absolute addresses.
std::uint32_t Extract(const Field& f, const InstructionRow& row, std::uint32_t word, std::uint32_t address) {
  switch (f.type) {
    case FieldType::Bits:
    case FieldType::LowBits:
      return (word >> f.low) & FieldMask(f);
    case FieldType::Immediate:
      return row.UnsignedImmediate() ? (word & 0xFFFF) : SignExtend16(word);
    case FieldType::Raw16:
      return word & 0xFFFF;
    case FieldType::Branch:
      // The offset counts words from the delay slot. At 0x80010000 an offset field of 0xFFFF means
      // -1 word, so the target is 0x80010004 - 4 = 0x80010000, the branch itself.
      return address + 4 + (SignExtend16(word) << 2);
    case FieldType::Jump:
      // The 26-bit index supplies address bits 27 to 2, and the top four come from the region:
      // index 0x8000 at 0x80010000 gives 0x80020000.
      return JumpRegion(address) | ((word & 0x03FFFFFF) << 2);
    case FieldType::None:
      break;
  }
  return 0;
}

// The bits a value stands for in its field, or empty when it does not fit.
std::optional<std::uint32_t> Encode(const Field& f, const InstructionRow& row, std::uint32_t value,
                                    std::uint32_t address) {
  const auto asSigned = static_cast<std::int32_t>(value);
  switch (f.type) {
    case FieldType::Bits:
      // Rejecting too large a value also keeps it from spilling into neighbouring fields when the
      // bits are ORed into the word.
      if (value > f.limit) return std::nullopt;
      return value << f.low;
    case FieldType::LowBits:
      return (value & FieldMask(f)) << f.low;
    case FieldType::Immediate:
      // The row's flag decides the range. 0xFFFF fits an unsigned row but not a signed one, where
      // it is 65535; there -1 must arrive as 0xFFFFFFFF.
      if (row.UnsignedImmediate()) {
        if (value > 0xFFFF) return std::nullopt;
      } else if (asSigned < -32768 || asSigned > 32767) {
        return std::nullopt;
      }
      // Drops the sign bits above the field, so -1 becomes 0xFFFF.
      return value & 0xFFFF;
    case FieldType::Raw16:
      if (value > 0xFFFF) return std::nullopt;
      return value;
    case FieldType::Branch: {
      // The unsigned difference wraps and is then read as signed, so backward targets come out
      // negative. The accepted range is 32768 words back to 32767 words forward from the delay
      // slot.
      const auto offset = static_cast<std::int32_t>(value - (address + 4));
      if (offset < -131072 || offset >= 131072) return std::nullopt;
      return static_cast<std::uint32_t>(offset >> 2) & 0xFFFF;
    }
    case FieldType::Jump:
      // The top four bits are not stored in the word, so a target in another 256 MB region cannot
      // be expressed, nor can one that is not a multiple of four.
      if ((value & 0xF0000000u) != JumpRegion(address) || (value & 3) != 0) return std::nullopt;
      return (value & 0x0FFFFFFF) >> 2;
    case FieldType::None:
      break;
  }
  return std::nullopt;
}

}  // namespace

int OperandCount(const InstructionRow& row) { return FieldsOf(row).count; }

OperandValues ExtractOperands(const InstructionRow& row, std::uint32_t word, std::uint32_t address) {
  const KindFields& kind = FieldsOf(row);
  OperandValues out;
  out.count = kind.count;
  for (int i = 0; i < kind.count; ++i) out.value[i] = Extract(kind.fields[i], row, word, address);
  return out;
}

// The inverse of ExtractOperands; it needs the same address for branch and jump targets to come
// out the same.
std::optional<std::uint32_t> EncodeOperands(const InstructionRow& row, const OperandValues& operands,
                                            std::uint32_t address) {
  const KindFields& kind = FieldsOf(row);
  // The fixed bits come first and the operands are ORed in, so an operand field has to be zero in
  // the match value to take its value unchanged.
  std::uint32_t word = row.match;
  // With fewer operands than the kind has, the remaining fields keep the bits of the match value.
  const int n = operands.count < kind.count ? operands.count : kind.count;
  for (int i = 0; i < n; ++i) {
    const auto bits = Encode(kind.fields[i], row, operands.value[i], address);
    if (!bits) return std::nullopt;
    word |= *bits;
  }
  return word;
}

}  // namespace melotax
