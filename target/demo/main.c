/* The demo shop: stock a few items, take a day's orders, print the takings. */
#include "inventory.h"
#include "orders.h"
#include "report.h"
#include "orvan.h"

static struct inventory stock;

/* Reaches each outcome: bananas are not stocked, 40 plums exceed the 25 on hand, and the other
   three orders are filled for 135, 648 and 257 cents, 10.40 in all. */
static const struct order todays_orders[] = {
    {"apple", 3},
    {"pear", 12},
    {"banana", 1},
    {"plum", 40},
    {"apple", 6},
};

#define ORDER_COUNT (int)(sizeof todays_orders / sizeof todays_orders[0])

static void stock_shop(struct inventory *shop)
{
    inventory_init(shop);
    inventory_add(shop, "apple", 45, 20);
    inventory_add(shop, "pear", 60, 15);
    inventory_add(shop, "plum", 30, 25);
}

int main(void)
{
    int takings = 0;

    orvan_puts("MELOTAX demo shop\r");
    stock_shop(&stock);
    print_inventory(&stock);

    for (int i = 0; i < ORDER_COUNT; i++) {
        int charged;
        enum order_result result = take_order(&stock, &todays_orders[i], &charged);
        print_order(&todays_orders[i], result, charged);
        /* A refused order sets charged to 0, so it can be added without testing the result. */
        takings += charged;
    }

    orvan_print("Orders filled: ");
    orvan_print_int(orders_filled);
    orvan_print(", takings ");
    print_money(takings);
    orvan_puts("\r");
    print_inventory(&stock);
    /* With the orders above the exit status is 3. */
    return orders_filled;
}
