/*
 * Fills an order whole or refuses it; a refusal leaves the stock and the count of filled orders
 * unchanged.
 */
#include "orders.h"

int orders_filled;

static int discount_percent(int quantity)
{
    if (quantity >= 10)
        return 10;
    if (quantity >= 5)
        return 5;
    return 0;
}

static int order_price(const struct item *item, int quantity)
{
    int gross = item->price * quantity;
    /* The division drops the fraction: 6 at 45 make 270, 5 percent is 13, and 257 is charged. */
    int discount = gross * discount_percent(quantity) / 100;
    return gross - discount;
}

enum order_result take_order(struct inventory *stock, const struct order *order, int *charged)
{
    struct item *item = inventory_find(stock, order->item_name);

    *charged = 0;
    if (!item)
        return ORDER_UNKNOWN;
    if (item->quantity < order->quantity)
        return ORDER_SHORT;

    item->quantity -= order->quantity;
    *charged = order_price(item, order->quantity);
    orders_filled++;
    return ORDER_FILLED;
}
