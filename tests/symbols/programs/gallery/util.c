/* A second source file: a global, a file static and a static function. */
#include "gallery.h"

double scale_factor = 1.5;
static int calls;

static int twice(int x)
{
    return 2 * x;
}

int clamp(int v, int lo, length_t hi)
{
    int r = v;
    ++calls;
    if (r < lo)
        r = lo;
    if (r > hi)
        r = twice(hi);
    return r;
}
