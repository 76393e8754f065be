/* Variables whose values and types the debugger must show as C has them:
 * statics inside functions (two of one name), bit-fields in storage units of
 * 1, 2, 4 and 8 bytes (signed and unsigned, crossing byte and word
 * boundaries), and the types C writes in more than one word. Each function
 * is a place to stop; main calls them in turn and ends at kit_exit. */
#include "orvan.h"

/* Bit-fields, one struct per storage size. */
struct bits8 {
    unsigned char low : 3;
    signed char mid : 4;
    unsigned char top : 1;
};

struct bits16 {
    unsigned short low : 5;
    short cross : 7;
    unsigned short top : 4;
};

struct bits32 {
    unsigned int low : 12;
    int cross : 13;
    unsigned int top : 7;
};

struct bits64 {
    unsigned long long big : 40;
    long long small : 20;
    unsigned long long top : 4;
};

struct bits8 b8 = {5, -3, 1};
struct bits16 b16 = {17, -40, 9};
struct bits32 b32 = {0xABC, -2000, 0x55};
struct bits64 b64 = {0x123456789AULL, -300000, 0xA};

/* Types whose C names take more than one word, or that have no size. */
struct declared_only;

struct all_at_zero {
    unsigned int flag : 1;
    unsigned int mode : 3;
};

union overlay {
    int whole;
    short half;
};

long long signed_wide = -5;
unsigned long long unsigned_wide = 0xFFFFFFFF00000001ULL;
void *untyped = &signed_wide;
struct declared_only *opaque = 0;
int row[4] = {1, 2, 3, 4};
int (*row_pointer)[4] = &row;
struct all_at_zero packed = {1, 6};
union overlay both = {0x11223344};

/* Two functions, each with a static of the same name. */
int count_hit(void)
{
    static int hits;
    hits += 1;
    return hits;
}

int count_miss(void)
{
    static int hits = 100;
    hits += 2;
    return hits;
}

int main(void)
{
    int total = 0;
    for (int i = 0; i < 3; i++) total += count_hit();
    total += count_miss();
    b64.small += 1;
    orvan_print_int(total);
    orvan_puts("\r");
    return 0;
}
