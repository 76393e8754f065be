/* Asks for a key (0 when none is waiting), then copies a host file through
 * the debugger's file calls: reads "in.txt", writes it upper-cased to
 * "out.txt", appends a line and reads the size back with lseek. Prints what
 * it did; a refused call shows as -1. */
#include "orvan.h"

static char buffer[10000];

static void report(const char *what, int value)
{
    orvan_print(what);
    orvan_print_int(value);
    orvan_puts("\r");
}

int main(void)
{
    report("key ", orvan_getchar());
    int in = orvan_open("in.txt", ORVAN_O_RDONLY, 0);
    report("open in.txt ", in);
    int length = orvan_read(in, buffer, sizeof buffer);
    report("read ", length);
    report("close ", orvan_close(in));
    for (int i = 0; i < length; i++)
        if (buffer[i] >= 'a' && buffer[i] <= 'z')
            buffer[i] -= 'a' - 'A';

    int out = orvan_creat("out.txt", 0);
    report("write ", orvan_write(out, buffer, length));
    orvan_close(out);
    out = orvan_open("out.txt", ORVAN_O_WRONLY | ORVAN_O_APPEND, 0);
    orvan_write(out, "end\n", 4);
    report("size ", orvan_lseek(out, 0, ORVAN_SEEK_END));
    orvan_close(out);

    report("exclusive ", orvan_open("out.txt", ORVAN_O_WRONLY | ORVAN_O_CREAT | ORVAN_O_EXCL, 0));
    report("outside ", orvan_open("../escape.txt", ORVAN_O_WRONLY | ORVAN_O_CREAT, 0));
    report("unknown close ", orvan_close(9));
    return 0;
}
