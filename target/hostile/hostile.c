/* Calls the debugger's services with what a faulty or hostile program may
 * pass: file names that lead outside the working directory or to a device,
 * a string at the very top of the address space, transfers longer than
 * memory or wrapping round it. Prints each result (a refused call shows as
 * -1), then ends. */
#include "orvan.h"

static char buffer[64];

static void report(const char *what, int value)
{
    orvan_print(what);
    orvan_print_int(value);
    orvan_puts("\r");
}

static const char *const refused_names[] = {
    "escape",  /* a dangling link the test leaves in the working directory */
    "CON ", "NUL.txt", "com0", "LPT9.log", "aux. .", "bad\001name", "what?",
};

int main(void)
{
    for (unsigned i = 0; i < sizeof refused_names / sizeof refused_names[0]; i++) {
        orvan_print(refused_names[i][0] == 'b' ? "bad name" : refused_names[i]);
        report(" ", orvan_creat(refused_names[i], 0));
    }

    orvan_print("top [");
    orvan_puts((const char *)0xFFFFFFF8);
    orvan_puts("]\r");

    int file = orvan_creat("huge.bin", 0);
    report("huge write ", orvan_write(file, buffer, 0x7FFFFFFF));
    report("wrapping write ", orvan_write(file, (const void *)0xFFFFFFF0, 0x100));
    orvan_close(file);
    file = orvan_open("huge.bin", ORVAN_O_RDONLY, 0);
    report("wrapping read ", orvan_read(file, (void *)0xFFFFFFF0, 0x100));
    report("huge read ", orvan_read(file, buffer, 0x7FFFFFFF));
    orvan_close(file);
    orvan_puts("done\r");
    return 0;
}
