/* Types and scopes a loader must read: bit fields of several storage sizes,
 * unions, nested and self-referring structures, enumerations, arrays of
 * several dimensions, statics at every level, register and frame variables. */
#include "orvan.h"

typedef unsigned char byte;
typedef struct node node_t;

struct flags {
    unsigned ready : 1;
    unsigned mode : 3;
    /* Five signed bits hold -16 to 15, so reading this field needs sign extension. */
    signed level : 5;
    unsigned char small : 2;
    unsigned short middle : 9;
    unsigned wide : 32;
    char tag;
};

union number {
    int whole;
    float real;
    byte bytes[4];
};

struct node {
    struct node *next;
    node_t *previous;
    struct point { short x, y; } where;
    union number value;
    struct flags flags;
    double weight;
    long long big;
    unsigned long long ubig;
};

/* The values include a negative one and one beyond 16 bits, so neither an unsigned nor a 16-bit
   read can represent them all. */
enum colour { RED = -1, GREEN = 5, BLUE = 70000 };

int grid[3][4][2];
const char *const names[] = {"one", "two"};
static struct node nodes[4];
static volatile enum colour current = GREEN;
long long total_weight;

static int sum_grid(int (*g)[4][2], int rows)
{
    int sum = 0;
    register int r;
    for (r = 0; r < rows; ++r) {
        int c;
        for (c = 0; c < 4; ++c) {
            int k;
            for (k = 0; k < 2; ++k)
                sum += g[r][c][k];
        }
    }
    return sum;
}

node_t *link_nodes(node_t *list, int count, double weight)
{
    static int calls;
    int i;
    ++calls;
    /* The bound keeps list[i + 1] inside the list, and a count of 0 or 1 links nothing. The last
       node gets a previous pointer but no weight or flags. */
    for (i = 0; i + 1 < count; ++i) {
        list[i].next = &list[i + 1];
        list[i + 1].previous = &list[i];
        list[i].weight = weight * i;
        list[i].flags.level = -i;
        list[i].flags.middle = 300 + i;
    }
    return list;
}

int main(void)
{
    char label[2][3] = {{'a', 'b', 0}, {'c', 'd', 0}};
    struct point origin = {1, 2};
    union number n;
    /* With grid still all zero this is 0 + 1 + 'c' (99) = 100. */
    n.whole = sum_grid(grid, 3) + origin.x + label[1][0];
    link_nodes(nodes, 4, 1.5);
    /* nodes[1].weight is 1.5 and truncates to 1. bytes[0] of 100 is 100 on a little-endian target
       and 0 on a big-endian one, so the sum with GREEN is 106 or 6. */
    total_weight = (int)nodes[1].weight + n.bytes[0] + current;
    orvan_puts(names[0]);
    return 0;
}
