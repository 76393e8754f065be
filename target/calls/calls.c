/* Call chains for the debugger's stack walk and its variable displays: deep
 * and mutual recursion, a recursive sort, a structure passed and returned by
 * value, many arguments of mixed sizes, a call through a function pointer,
 * nested blocks, a leaf without a frame and a frame whose return address the
 * program overwrites. Each function prints the arguments it was given, so that
 * a test can hold the debugger's view of a frame against the program's own. */
#include "orvan.h"
#include "calls.h"

volatile int sink;     /* stores the optimiser has to keep */
struct parcel shipment; /* a structure in memory for watches and inspection */
int tally;
int numbers[8] = {42, 7, 19, 3, 88, 23, 5, 61};

static void say(const char *name, int value)
{
    orvan_print(" ");
    orvan_print(name);
    orvan_print("=");
    orvan_print_int(value);
}

static void begin(const char *function)
{
    orvan_print(function);
}

static void end(void)
{
    orvan_puts("\r");
}

/* A leaf: with optimisation it keeps no frame at all. */
int KEEP scale(int value, int factor)
{
    return value * factor + 1;
}

/* The deepest frame of the recursion: a stop here sees every level. */
int KEEP bottom(const int *weights, int scale_by)
{
    begin("bottom");
    say("scale_by", scale_by);
    end();
    return scale(weights[2], scale_by);
}

int KEEP depth_sum(int n, int step)
{
    int weights[4];
    int below;

    weights[0] = n;
    weights[1] = step;
    weights[2] = n * 100 + step;
    weights[3] = -n;
    begin("depth_sum");
    say("n", n);
    say("step", step);
    end();
    if (n == 0)
        return bottom(weights, step);
    below = depth_sum(n - 1, step);
    sink = below; /* work after the call keeps it a real call */
    return below + weights[2];
}

/* Mutual recursion that ends in a leaf. */
int KEEP ping(int n);

int KEEP pong(int n)
{
    begin("pong");
    say("n", n);
    end();
    if (n == 0)
        return scale(n, 2);
    return 2 + ping(n - 1);
}

int KEEP ping(int n)
{
    begin("ping");
    say("n", n);
    end();
    if (n == 0)
        return scale(n, 3);
    return 1 + pong(n - 1);
}

/* A recursive sort of v[lo..hi]. */
void KEEP sort_range(int *v, int lo, int hi)
{
    int pivot, i, last;

    begin("sort_range");
    say("lo", lo);
    say("hi", hi);
    end();
    if (lo >= hi)
        return;
    pivot = v[hi];
    last = lo;
    for (i = lo; i < hi; i++) {
        if (v[i] < pivot) {
            int swap = v[i];
            v[i] = v[last];
            v[last] = swap;
            last++;
        }
    }
    v[hi] = v[last];
    v[last] = pivot;
    sort_range(v, lo, last - 1);
    sort_range(v, last + 1, hi);
}

/* A structure in and out by value: the result travels through a hidden
 * pointer in a0, the argument in a1 to a3 and on the stack. */
struct parcel KEEP grow(struct parcel p, int by)
{
    struct parcel bigger = p;

    begin("grow");
    say("p.width", p.width);
    say("p.height", p.height);
    say("p.weight", p.weight);
    say("by", by);
    end();
    bigger.width = (short)(p.width + by);
    bigger.height = (short)(p.height + by);
    bigger.weight = p.weight * 2;
    bigger.label[0] = 'G';
    return bigger;
}

/* More arguments than registers, of every size. */
int KEEP blend(char c, short s, int i, long long wide, float f, double d, unsigned char tail)
{
    int mixed;

    begin("blend");
    say("c", c);
    say("s", s);
    say("i", i);
    say("wide.high", (int)(wide >> 32));
    say("wide.low", (int)wide);
    say("f*100", (int)(f * 100.0f));
    say("d*100", (int)(d * 100.0));
    say("tail", tail);
    end();
    mixed = c + s + i + (int)wide + (int)f + (int)d + tail;
    return mixed;
}

int KEEP twice(int x)
{
    begin("twice");
    say("x", x);
    end();
    return scale(x, 2);
}

int KEEP square(int x)
{
    begin("square");
    say("x", x);
    end();
    return x * x;
}

static int (*const operations[])(int) = {twice, square};

/* Calls through a function pointer. */
int KEEP apply(int which, int x)
{
    int (*operation)(int) = operations[which];

    begin("apply");
    say("which", which);
    say("x", x);
    end();
    return operation(x) + 1;
}

/* Nested blocks; the innermost one hides an outer name. */
int KEEP nest(int base)
{
    int level = base;
    int result = 0;

    {
        int inner = level + 1;
        {
            int level = inner * 10;
            sink = level;
            result = level + inner;
        }
        result += inner;
    }
    begin("nest");
    say("base", base);
    say("result", result);
    end();
    return result;
}

/* Three lines that change one variable, for watching it change step by step. */
int KEEP count_up(int start)
{
    int local = start;

    tally = local;
    tally = tally * 3;
    tally = tally + 4;
    local = tally;
    return local;
}

void KEEP stop_here(void)
{
    sink = 1;
}

int main(void)
{
    struct parcel box = {3, 4, 500, 60, "box"};
    struct parcel bigger;
    int total;

    orvan_puts("calls\r");
    total = depth_sum(10, 3);
    say("total", total);
    end();
    total = ping(5);
    sort_range(numbers, 0, 7);
    bigger = grow(box, 5);
    shipment = bigger;
    total = blend('A', -300, 70000, 0x123456789LL, 2.5f, -7.25, 200);
    total = apply(0, 21) + apply(1, 6);
    total = nest(4);
    total = count_up(1);
    smashed_frame(stop_here);
    say("total", total);
    end();
    return box.weight + bigger.width;
}
