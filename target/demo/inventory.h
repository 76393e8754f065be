/* A small shop's stock: items with a price and a quantity on hand. */
#ifndef INVENTORY_H
#define INVENTORY_H

#define MAX_ITEMS 8
#define NAME_LENGTH 16

struct item {
    char name[NAME_LENGTH];
    int price;      /* in cents */
    int quantity;
};

struct inventory {
    struct item items[MAX_ITEMS];
    int count;
};

void inventory_init(struct inventory *stock);
int inventory_add(struct inventory *stock, const char *name, int price, int quantity);
struct item *inventory_find(struct inventory *stock, const char *name);
int inventory_value(const struct inventory *stock);

#endif
