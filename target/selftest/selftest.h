/* Shared pieces of the interpreter's self-checking programs. Each program's
 * main() returns 0 when every check passed, or the number of the first check
 * that failed; the start file stores it in kit_exit_status. */
#ifndef SELFTEST_H
#define SELFTEST_H

#define CHECK(n, condition)        \
    do {                           \
        if (!(condition)) return (n); \
    } while (0)

/* Filled by the exception handler that install_vectors() puts in place. */
extern volatile unsigned exc_cause, exc_epc, exc_badvaddr, exc_count;
extern volatile unsigned refill_count;
/* Where the handler resumes the program; 0 means behind the faulting
 * instruction. Cleared by every exception. */
extern volatile unsigned exc_resume;

/* Copies the handler stubs to the general (0x80000180) and TLB refill
 * (0x80000000, 0x80000080) vectors. */
void install_vectors(void);

#define EXC_CODE(cause) (((cause) >> 2) & 31)
#define CAUSE_BD 0x80000000u

#endif
