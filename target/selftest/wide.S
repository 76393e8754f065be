/* 64-bit operations: doubleword arithmetic, shifts, multiply/divide, loads
 * and stores (also unaligned), and the sign extension of 32-bit results.
 * main() returns the number of the first failing check in v0. */
	.set	mips3
	.set	noreorder
	.text

/* Compares a register with a 64-bit constant; on a difference returns n. */
	.macro	expect reg, value, n
	dli	$t9, \value
	bne	\reg, $t9, fail
	li	$v0, \n
	.endm

	.globl	main
	.ent	main
main:
	li	$t0, 1
	dsll32	$t0, $t0, 0
	expect	$t0, 0x100000000, 1
	dsrl32	$t1, $t0, 0
	expect	$t1, 1, 2
	daddiu	$t2, $zero, -1
	dsrl	$t3, $t2, 60
	expect	$t3, 0xF, 3
	dsll	$t3, $t2, 63
	dsra32	$t3, $t3, 31
	expect	$t3, -1, 4

	/* (2^32 + 1)^2 = 2^64 + 2^33 + 1 */
	daddiu	$t1, $t0, 1
	dmultu	$t1, $t1
	mfhi	$t4
	mflo	$t5
	expect	$t4, 1, 5
	expect	$t5, 0x200000001, 6
	dli	$t1, -0x700000000
	li	$t2, 2
	ddiv	$zero, $t1, $t2
	mflo	$t4
	mfhi	$t5
	expect	$t4, -0x380000000, 7
	expect	$t5, 0, 8
	dli	$t1, 0x8000000000000000
	dli	$t2, 3
	ddivu	$zero, $t1, $t2
	mflo	$t4
	mfhi	$t5
	expect	$t4, 0x2AAAAAAAAAAAAAAA, 9
	expect	$t5, 2, 10
	dli	$t1, -3
	dmult	$t1, $t1
	mflo	$t4
	mfhi	$t5
	expect	$t4, 9, 11
	expect	$t5, 0, 12

	/* 32-bit results are sign-extended. */
	li	$t1, 0x7FFFFFFF
	addiu	$t1, $t1, 1
	expect	$t1, 0xFFFFFFFF80000000, 13
	dli	$t1, 0x1FFFFFFFF
	addu	$t1, $t1, $zero
	expect	$t1, -1, 14
	dli	$t1, 0x123456789
	dsubu	$t1, $t1, $t0
	expect	$t1, 0x23456789, 15
	daddu	$t1, $t1, $t0
	dsllv	$t2, $t1, $t2
	expect	$t2, 0x91A2B3C48, 16
	dsrav	$t2, $t3, $t2
	expect	$t2, -1, 17

	/* Doubleword memory */
	la	$t6, buffer
	dli	$t1, 0x0123456789ABCDEF
	sd	$t1, 0($t6)
	ld	$t2, 0($t6)
	expect	$t2, 0x0123456789ABCDEF, 18
	lwu	$t3, 0($t6)
	lw	$t4, 4($t6)
	or	$t5, $t3, $t4
	beqz	$t5, fail
	li	$v0, 19
	/* Unaligned doubleword at +3: written with SDL/SDR, read back
	 * with LDL/LDR (the pairs are the same in both byte orders when
	 * the high-address instruction gets offset + 7). */
	dli	$t1, 0x1122334455667788
#ifdef __MIPSEB__
	sdl	$t1, 3($t6)
	sdr	$t1, 10($t6)
	ldl	$t2, 3($t6)
	ldr	$t2, 10($t6)
#else
	sdr	$t1, 3($t6)
	sdl	$t1, 10($t6)
	ldr	$t2, 3($t6)
	ldl	$t2, 10($t6)
#endif
	expect	$t2, 0x1122334455667788, 20
	lbu	$t3, 3($t6)
#ifdef __MIPSEB__
	expect	$t3, 0x11, 21
#else
	expect	$t3, 0x88, 21
#endif
	lld	$t3, 0($t6)
	daddiu	$t3, $t3, 1
	scd	$t3, 0($t6)
	expect	$t3, 1, 22
	move	$v0, $zero
fail:
	jr	$ra
	nop
	.end	main

	.data
	.align	3
buffer:	.space	32
