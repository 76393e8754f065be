/* Unaligned data through packed structures, which the compiler reads and
 * writes with the left/right load and store pairs. */
#include "selftest.h"

/* Stores and reloads multi-byte values at addresses that need not be word-aligned, first as struct
   members and then at chosen offsets in a byte array. Packing puts the members at offsets 0, 1, 5
   and 7 of an 11-byte record, so the three array elements shift them through different alignments.
   The byte array then shows which bytes a load or store touches. */
struct __attribute__((packed)) record {
    char tag;
    int value;
    short half;
    unsigned wide;
};

static volatile struct record records[3];
static volatile unsigned char raw[16];

static unsigned load_at(const volatile unsigned char *p) {
    return ((const volatile struct __attribute__((packed)) { unsigned v; } *)p)->v;
}
static void store_at(volatile unsigned char *p, unsigned v) {
    ((volatile struct __attribute__((packed)) { unsigned v; } *)p)->v = v;
}

int main(void) {
    for (int k = 0; k < 3; ++k) {
        records[k].tag = (char)('a' + k);
        records[k].value = -1000 * (k + 1);
        records[k].half = (short)(k - 2);
        records[k].wide = 0x80000000u + (unsigned)k;
    }
    for (int k = 0; k < 3; ++k) {
        CHECK(1 + k, records[k].tag == 'a' + k);
        CHECK(4 + k, records[k].value == -1000 * (k + 1));
        CHECK(7 + k, records[k].half == k - 2);
        CHECK(10 + k, records[k].wide == 0x80000000u + (unsigned)k);
    }
    /* Bytes run 0x00, 0x11 up to 0xFF, all different, so a wrong byte shows. From offset 1 the
       word is 0x11223344 big-endian, 0x44332211 little-endian. */
    for (int k = 0; k < 16; ++k) raw[k] = (unsigned char)(k * 17);
    for (int offset = 0; offset < 8; ++offset) {
        const unsigned v = load_at(raw + offset);
        /* Byte order decides how the four bytes combine. */
        unsigned expect = 0;
        for (int b = 0; b < 4; ++b) {
#ifdef __MIPSEB__
            expect = expect << 8 | raw[offset + b];
#else
            expect |= (unsigned)raw[offset + b] << (8 * b);
#endif
        }
        CHECK(20 + offset, v == expect);
    }
    store_at(raw + 5, 0xA1B2C3D4u);
    CHECK(30, load_at(raw + 5) == 0xA1B2C3D4u);
    /* The store covers bytes 5 to 8, so the neighbours at 4 and 9 must keep their fill. */
    CHECK(31, raw[4] == 4 * 17 && raw[9] == 9 * 17);
#ifdef __MIPSEB__
    CHECK(32, raw[5] == 0xA1 && raw[8] == 0xD4);
#else
    CHECK(32, raw[5] == 0xD4 && raw[8] == 0xA1);
#endif
    return 0;
}
