/* Integer arithmetic, logic, shifts, multiply/divide, extension and loops,
 * as the C compiler uses them. */
#include "selftest.h"

/* Runs the integer operations on operands held in volatile statics, so the compiler has to emit
   the instructions instead of working out the answers itself. Small helpers add a loop and an
   in-place sort. main stops at the first result that differs from its constant. */
static volatile int si[4] = {7, -3, 0x7FFFFFFF, -0x80000000};
static volatile unsigned ui[2] = {0xFFFFFFF0u, 3u};
static volatile signed char sc = -1;
static volatile unsigned char uc = 0xFF;
static volatile short ss = -2;
static volatile unsigned short us = 0xFFFE;
static volatile long long sl[2] = {0x123456789LL, -5};
static volatile unsigned long long ul = 0xFFFFFFFF00000001ull;

static int sum_to(int n) {
    int s = 0;
    for (int k = 1; k <= n; ++k) s += k;
    return s;
}

/* Insertion sort in place: the strict comparison ends the inner loop at an equal neighbour, so
   equal values keep their order. */
static void sort(int *a, int n) {
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && a[j - 1] > a[j]; --j) {
            int t = a[j];
            a[j] = a[j - 1];
            a[j - 1] = t;
        }
}

int main(void) {
    const int a = si[0], b = si[1];
    const unsigned ua = ui[0], ub = ui[1];
    CHECK(1, a + b == 4);
    CHECK(2, a - b == 10);
    CHECK(3, a * b == -21);
    /* Division truncates toward zero: 7 / -3 is -2, which leaves remainder 1 because -2 * -3 + 1
       is 7. */
    CHECK(4, a / b == -2);
    CHECK(5, a % b == 1);
    CHECK(6, ua / ub == 0x55555550u);
    CHECK(7, ua % ub == 0);
    CHECK(8, (b >> 1) == -2);
    CHECK(9, (ua >> 4) == 0x0FFFFFFFu);
    CHECK(10, (ua << 4) == 0xFFFFFF00u);
    CHECK(11, b < a && !(ua < ub) && ub < ua);
    CHECK(12, (a & b) == 5 && (a | b) == -1 && (a ^ b) == -6 && ~a == -8);
    CHECK(13, si[2] + 1u == 0x80000000u);
    CHECK(14, (unsigned)si[3] == 0x80000000u);
    CHECK(15, sc == -1 && uc == 255 && ss == -2 && us == 65534);
    CHECK(16, sl[0] * sl[1] == -0x5B05B05ADLL);
    CHECK(17, (sl[0] >> 4) == 0x12345678LL && (sl[1] >> 1) == -3);
    /* Needs the carry from the low word into the high one: both sides wrap past 64 bits to 0. */
    CHECK(18, ul + 0xFFFFFFFFu == 0xFFFFFFFF00000000ull + 0x100000000ull);
    CHECK(19, sl[0] > sl[1] && (unsigned long long)sl[1] > (unsigned long long)sl[0]);
    CHECK(20, sum_to(si[0] * 100) == 245350);
    int v[6] = {5, -2, 9, 0, 3, -7};
    sort(v, 6);
    CHECK(21, v[0] == -7 && v[1] == -2 && v[2] == 0 && v[3] == 3 && v[4] == 5 && v[5] == 9);
    unsigned h = 2166136261u;
    for (const char *p = "melotax"; *p; ++p) h = (h ^ (unsigned char)*p) * 16777619u;
    CHECK(22, h == 0xA5BA430Bu);
    return 0;
}
