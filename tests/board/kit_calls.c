/* Calls every helper of the kit once. The test's host answers each call with
 * a value of its own and checks the arguments; main() returns a bit per
 * result that came back as the host sent it (all ones: 0x1FF). */
#include "orvan.h"

static char buffer[16] = "12345";

int main(void)
{
    int ok = 0;
    int handle;

    orvan_putchar('K');
    orvan_puts("kit");
    ok |= (orvan_getchar() == 'k') << 0;
    ok |= (orvan_creat("new.txt", 0x80) == 5) << 1;
    handle = orvan_open("in.txt", ORVAN_O_WRONLY | ORVAN_O_CREAT, 0x80);
    ok |= (handle == 6) << 2;
    ok |= (orvan_write(handle, buffer, 5) == 5) << 3;
    ok |= (orvan_read(handle, buffer, 10) == 4) << 4;
    ok |= (buffer[0] == 'd' && buffer[3] == 'a') << 5;
    ok |= (orvan_lseek(handle, -3, ORVAN_SEEK_END) == 123) << 6;
    ok |= (orvan_close(handle) == 1) << 7;
    ok |= (orvan_close(-1) == 0) << 8;
    return ok;
}
