#include "orvan.h"

/* The entry takes the function in r1, which the assembler must then leave
 * alone, and the argument in r2, where the result comes back. The entry itself
 * touches nothing but ra. */
int orvan_call(int function, int argument)
{
    register int fn asm("$1") = 0xFE00 | (function & 0xFF);
    register int arg asm("$2") = argument;
    asm volatile(".set push\n\t"
                 ".set noat\n\t"
                 ".set noreorder\n\t"
                 "jal orvan_syscall\n\t"
                 "nop\n\t"
                 ".set pop"
                 : "+r"(arg)
                 : "r"(fn)
                 : "$31", "memory");
    return arg;
}

/* File calls pass their arguments in a three-word block in memory. */
static int file_call(int function, int a0, int a1, int a2)
{
    volatile int block[3] = {a0, a1, a2};
    return orvan_call(function, (int)block);
}

void orvan_putchar(int c) { orvan_call(ORVAN_PUTCHAR, c & 0xFF); }

int orvan_getchar(void) { return orvan_call(ORVAN_GETCHAR, 0); }

void orvan_puts(const char *s) { orvan_call(ORVAN_PUTS, (int)s); }

void orvan_print(const char *s)
{
    while (*s)
        orvan_putchar(*s++);
}

void orvan_print_int(int value)
{
    char digits[12];
    int n = 0;
    unsigned magnitude = value < 0 ? 0u - (unsigned)value : (unsigned)value;
    do {
        digits[n++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        orvan_putchar('-');
    while (n)
        orvan_putchar(digits[--n]);
}

void orvan_print_hex(unsigned value)
{
    for (int shift = 28; shift >= 0; shift -= 4)
        orvan_putchar("0123456789abcdef"[(value >> shift) & 0xF]);
}

int orvan_creat(const char *name, int mode) { return file_call(ORVAN_CREAT, (int)name, mode, 0); }

int orvan_open(const char *name, int flags, int mode)
{
    return file_call(ORVAN_OPEN, (int)name, flags, mode);
}

int orvan_close(int handle) { return file_call(ORVAN_CLOSE, handle, 0, 0); }

int orvan_read(int handle, void *buffer, int length)
{
    return file_call(ORVAN_READ, handle, (int)buffer, length);
}

int orvan_write(int handle, const void *buffer, int length)
{
    return file_call(ORVAN_WRITE, handle, (int)buffer, length);
}

int orvan_lseek(int handle, int offset, int whence)
{
    return file_call(ORVAN_LSEEK, handle, offset, whence);
}
