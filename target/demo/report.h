/* Console output of the shop's state. */
#ifndef REPORT_H
#define REPORT_H

#include "inventory.h"
#include "orders.h"

void print_money(int cents);
void print_inventory(const struct inventory *stock);
void print_order(const struct order *order, enum order_result result, int charged);

#endif
