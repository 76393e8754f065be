/* The types the debug-format readers are checked with: a structure with
 * bit fields and an array, a union and a pointer inside, an enumeration, a
 * typedef chain and a pointer to a function. */
#ifndef GALLERY_H
#define GALLERY_H

typedef int length_t;
typedef length_t distance_t;

struct point {
    int x;
    int y;
};

union value {
    int i;
    char c[4];
};

enum color { red = 0, green = 5, blue = -2 };

struct shape {
    enum color color;
    struct point corner[2];
    union value v;
    unsigned flags : 3;
    unsigned mode : 5;
    struct shape *next;
    distance_t width;
    int grid[2][3];
    int (*on_change)(int);
    char *label;
};

int area(struct shape *s, int scale);
int clamp(int v, int lo, length_t hi);

extern distance_t total;
extern double scale_factor;

#endif
