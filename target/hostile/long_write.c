/* Writes four megabytes of memory to a file in one call, a transfer long
 * enough to be stopped with Esc while it runs, and prints what the call
 * gave back. */
#include "orvan.h"

int main(void)
{
    int file = orvan_creat("long.bin", 0);
    int written = orvan_write(file, (const void *)0x80000000, 0x400000);
    orvan_close(file);
    orvan_print("long write ");
    orvan_print_int(written);
    orvan_puts("\r");
    return 0;
}
