/* Program entry: set up the stack, clear .bss, enable the FPU, run main().
 * When main returns, its result stays in v0 and in kit_exit_status, and the
 * program stops on a BREAK so that a debugger (or the board) sees the end. */
	.set	noreorder
	.section .text.start, "ax", @progbits
	.globl	_start
	.type	_start, @function
	.ent	_start
_start:
	la	$sp, __stack_top
	move	$fp, $sp
	move	$gp, $zero

	mfc0	$t0, $12		/* Status: make the FPU usable (CU1) */
	lui	$t1, 0x2000
	or	$t0, $t0, $t1
	mtc0	$t0, $12
	nop

	la	$t0, __bss_start
	la	$t1, __bss_end
1:	beq	$t0, $t1, 2f
	nop
	sw	$zero, 0($t0)
	b	1b
	addiu	$t0, $t0, 4
2:
	jal	main
	nop
	la	$t0, kit_exit_status
	sw	$v0, 0($t0)
	.globl	kit_exit
kit_exit:
	break	0
	b	kit_exit
	nop
	.end	_start
	.size	_start, . - _start

	.bss
	.align	2
	.globl	kit_exit_status
	.type	kit_exit_status, @object
kit_exit_status:
	.space	4
	.size	kit_exit_status, 4
