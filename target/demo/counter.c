/* Greets through the system calls, then counts for ever: a target for
 * breaking into a loop after the host has served calls. */
#include "orvan.h"

volatile unsigned counter;

int main(void)
{
    orvan_puts("counting\r");
    for (;;)
        counter++;
}
