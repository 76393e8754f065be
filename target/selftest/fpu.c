/* FPU arithmetic in both formats, conversions, compares, rounding modes,
 * FCR31 flags and an enabled exception reaching the handler. */
#include "selftest.h"

unsigned fcr31_read(void);
void fcr31_write(unsigned value);
double sqrt_d(double);
float sqrt_s(float);
double long_to_double(int high, int low);
int round_w(float);
int floor_w(float);
int ceil_w(float);
int convert_w(float);
float divide_over_five(float a, float b);

#define FLAG_INEXACT (1u << 2)
#define FLAG_DIVZERO (1u << 5)
#define FLAG_INVALID (1u << 6)
#define ENABLE_DIVZERO (1u << 10)
#define CAUSE_DIVZERO (1u << 15)

static volatile float fa = 1.5f, fb = 2.25f, fzero = 0.0f, fthree = 3.0f;
static volatile double da = 1.5, db = -0.25, dzero = 0.0, dthree = 3.0;
static volatile int ia = -7;

static unsigned bits(float f) {
    union { float f; unsigned u; } v = {f};
    return v.u;
}

int main(void) {
    install_vectors();
    fcr31_write(0);

    CHECK(1, fa + fb == 3.75f && fb - fa == 0.75f && fa * fb == 3.375f && fb / fa == 1.5f);
    CHECK(2, da + db == 1.25 && da * db == -0.375 && da / db == -6.0 && db - da == -1.75);
    CHECK(3, sqrt_d(2.25) == 1.5 && sqrt_s(6.25f) == 2.5f);
    CHECK(4, (fcr31_read() & 0x7C) == 0);

    /* Conversions */
    CHECK(5, (double)fa == 1.5 && (float)db == -0.25f);
    CHECK(6, (int)(fb * 3.0f) == 6 && (int)-2.75 == -2);
    CHECK(7, (float)ia == -7.0f && (double)ia == -7.0);
    CHECK(8, long_to_double(1, 0) == 4294967296.0 && long_to_double(-1, -2) == -2.0);
    CHECK(9, round_w(2.5f) == 2 && round_w(3.5f) == 4 && floor_w(-2.1f) == -3 && ceil_w(2.1f) == 3);

    /* Compares, also with NaN */
    const float nan = fzero / fzero;
    CHECK(10, fa < fb && !(fb < fa) && fa <= fa && da > db && da != db);
    CHECK(11, !(nan == nan) && !(nan < fa) && !(nan > fa) && nan != nan);
    CHECK(12, bits(nan) == 0x7FBFFFFFu);
    CHECK(13, fcr31_read() & FLAG_INVALID);

    /* Flags accumulate; cause shows the last operation. */
    fcr31_write(0);
    volatile float third = 1.0f / fthree;
    (void)third;
    CHECK(14, (fcr31_read() & FLAG_INEXACT) && !(fcr31_read() & FLAG_DIVZERO));
    volatile double inf = 1.0 / dzero;
    const unsigned afterDivide = fcr31_read();
    CHECK(15, (afterDivide & FLAG_DIVZERO) && (afterDivide & CAUSE_DIVZERO) && (afterDivide & FLAG_INEXACT));
    CHECK(23, inf > 1e308 && !(fcr31_read() & CAUSE_DIVZERO));  /* a compare sets its own cause */

    /* Rounding modes: toward +inf and -inf differ in the last place. */
    fcr31_write(2);
    const float up = 1.0f / fthree;
    fcr31_write(3);
    const float down = 1.0f / fthree;
    CHECK(16, bits(up) == bits(down) + 1);
    CHECK(17, convert_w(-2.5f) == -3);
    fcr31_write(1);
    CHECK(18, convert_w(-2.5f) == -2 && convert_w(2.9f) == 2);
    fcr31_write(0);
    CHECK(19, convert_w(2.5f) == 2 && convert_w(-3.5f) == -4);

    /* An enabled exception traps to the handler and leaves the result. */
    exc_count = 0;
    fcr31_write(ENABLE_DIVZERO);
    const float kept = divide_over_five(1.0f, fzero);
    const unsigned after = fcr31_read();
    fcr31_write(0);
    CHECK(20, exc_count == 1 && EXC_CODE(exc_cause) == 15);
    CHECK(21, (after & CAUSE_DIVZERO) && !(after & FLAG_DIVZERO));
    CHECK(22, kept == 5.0f);
    return 0;
}
