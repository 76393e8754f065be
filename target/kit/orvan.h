/* Console and host-file services for programs run under the debugger.
 * Each call goes through the system-call entry orvan_syscall; without a
 * debugger attached the calls do nothing and return their argument. */
#ifndef ORVAN_H
#define ORVAN_H

enum orvan_call {
    ORVAN_PUTCHAR = 0,
    ORVAN_GETCHAR = 1,
    ORVAN_PUTS = 2,
    ORVAN_CREAT = 3,
    ORVAN_OPEN = 4,
    ORVAN_CLOSE = 5,
    ORVAN_READ = 6,
    ORVAN_WRITE = 7,
    ORVAN_LSEEK = 8,
};

/* open() flags understood by the host. */
#define ORVAN_O_RDONLY 0x000
#define ORVAN_O_WRONLY 0x001
#define ORVAN_O_RDWR   0x002
#define ORVAN_O_APPEND 0x008
#define ORVAN_O_CREAT  0x100
#define ORVAN_O_TRUNC  0x200
#define ORVAN_O_EXCL   0x400

/* lseek() origins. */
#define ORVAN_SEEK_SET 0
#define ORVAN_SEEK_CUR 1
#define ORVAN_SEEK_END 2

/* The raw call: function number and argument in, the host's result out. */
int orvan_call(int function, int argument);

void orvan_putchar(int c);
int orvan_getchar(void);          /* the key waiting, 0 when none; never waits */
void orvan_puts(const char *s);   /* s in one call; each CR in it ends a line */
void orvan_print(const char *s);  /* writes s as it stands, no line end */
void orvan_print_int(int value);
void orvan_print_hex(unsigned value);

int orvan_creat(const char *name, int mode);
int orvan_open(const char *name, int flags, int mode);
int orvan_close(int handle);      /* -1 closes every file */
int orvan_read(int handle, void *buffer, int length);
int orvan_write(int handle, const void *buffer, int length);
int orvan_lseek(int handle, int offset, int whence);

/* main()'s result, stored by the start file before the final BREAK. */
extern int kit_exit_status;

#endif
