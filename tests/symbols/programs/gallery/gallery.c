/* Globals, statics and a function with a nested block that hides a local. */
#include "gallery.h"

struct shape origin;
int counter = 7;
char *label = "gallery";
distance_t total;
int table[2][3] = {{1, 2, 3}, {4, 5, 6}};
static short hidden = 3;

int area(struct shape *s, int scale)
{
    int w = s->corner[1].x - s->corner[0].x;
    distance_t h = s->corner[1].y - s->corner[0].y;
    int **corners = 0;
    if (scale > 1) {
        int tmp = w * scale;
        char w = 'w';
        /* For main's call, w is 3 and scale is 2, so tmp is 6. The inner w is the character 'w'
           (119), and total grows by 125. */
        total += tmp + w;
    }
    /* In main's call this is 3 * 4 * 2 + 0 + 3 = 27, as corners stays null. */
    return w * h * scale + (corners != 0) + hidden;
}

int main(void)
{
    struct point p = {3, 4};
    register int r = 2;
    origin.color = green;
    origin.corner[1] = p;
    origin.v.i = 0x41424344;
    origin.flags = 5;
    origin.mode = 17;
    origin.next = &origin;
    origin.width = 9;
    origin.grid[1][2] = 12;
    origin.label = label;
    /* 27 plus the clamped 7 makes 34. */
    counter = area(&origin, r) + clamp(counter, 0, 100);
    return counter + (int)scale_factor;
}
