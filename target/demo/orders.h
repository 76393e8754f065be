/* Customer orders taken against the inventory. */
#ifndef ORDERS_H
#define ORDERS_H

#include "inventory.h"

struct order {
    const char *item_name;
    int quantity;
};

enum order_result { ORDER_FILLED, ORDER_SHORT, ORDER_UNKNOWN };

/* How many orders have been filled so far. */
extern int orders_filled;

enum order_result take_order(struct inventory *stock, const struct order *order, int *charged);

#endif
