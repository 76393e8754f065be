/* The system-call entry. The debugger keeps a breakpoint on the zero word at
 * orvan_syscall: at that stop it reads the function from r1 (0xFE00 + number)
 * and the argument from r2, leaves the result in r2 and resumes behind the
 * entry. Without a debugger the call simply returns r2 unchanged. */
	.set	noreorder
	.text
	.globl	orvan_syscall
	.type	orvan_syscall, @function
	.ent	orvan_syscall
	.align	2
orvan_syscall:
	.word	0
	jr	$ra
	nop
	.end	orvan_syscall
	.size	orvan_syscall, . - orvan_syscall
