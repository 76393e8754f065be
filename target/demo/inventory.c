/*
 * Keeps the stock in a fixed array whose first count slots are in use. Adding takes the next slot
 * without looking for duplicates, and a search returns the first match.
 */
#include "inventory.h"

static int names_equal(const char *a, const char *b)
{
    while (*a && *a == *b) {
        a++;
        b++;
    }
    /* Equal only when both names end together: "pear" and "pearl" stop at '\0' against 'l'. */
    return *a == *b;
}

static void copy_name(char *to, const char *from)
{
    int i;
    for (i = 0; i < NAME_LENGTH - 1 && from[i]; i++)
        to[i] = from[i];
    to[i] = '\0';
}

void inventory_init(struct inventory *stock)
{
    stock->count = 0;
}

int inventory_add(struct inventory *stock, const char *name, int price, int quantity)
{
    struct item *slot;

    if (stock->count == MAX_ITEMS)
        return -1;
    slot = &stock->items[stock->count];
    copy_name(slot->name, name);
    slot->price = price;
    slot->quantity = quantity;
    /* Returns the new item's index, 0 for the first, before the count grows. */
    return stock->count++;
}

struct item *inventory_find(struct inventory *stock, const char *name)
{
    for (int i = 0; i < stock->count; i++) {
        if (names_equal(stock->items[i].name, name))
            return &stock->items[i];
    }
    return 0;
}

int inventory_value(const struct inventory *stock)
{
    int total = 0;
    for (int i = 0; i < stock->count; i++)
        total += stock->items[i].price * stock->items[i].quantity;
    return total;
}
