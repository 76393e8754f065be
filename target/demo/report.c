/*
 * Prints stock and order outcomes through the orvan output calls, with amounts held in cents and
 * shown with two decimals.
 */
#include "report.h"
#include "orvan.h"

void print_money(int cents)
{
    int fraction = cents % 100;

    orvan_print_int(cents / 100);
    orvan_putchar('.');
    /* The two digits are printed singly to keep a leading zero: 1205 cents give 12.05. */
    orvan_putchar('0' + fraction / 10);
    orvan_putchar('0' + fraction % 10);
}

static void print_item(const struct item *item)
{
    orvan_print("  ");
    orvan_print(item->name);
    orvan_print(": ");
    orvan_print_int(item->quantity);
    orvan_print(" at ");
    print_money(item->price);
    orvan_puts("\r");
}

void print_inventory(const struct inventory *stock)
{
    orvan_puts("Stock:\r");
    for (int i = 0; i < stock->count; i++)
        print_item(&stock->items[i]);
    orvan_print("  total value ");
    print_money(inventory_value(stock));
    orvan_puts("\r");
}

void print_order(const struct order *order, enum order_result result, int charged)
{
    /* Indexed by enum order_result, so the texts must stay in the order of its values. */
    static const char *const outcome[] = {"filled", "not enough stock", "unknown item"};

    orvan_print_int(order->quantity);
    orvan_print(" x ");
    orvan_print(order->item_name);
    orvan_print(": ");
    orvan_print(outcome[result]);
    if (result == ORDER_FILLED) {
        orvan_print(", charged ");
        print_money(charged);
    }
    orvan_puts("\r");
}
