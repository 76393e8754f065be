/* Exceptions delivered to the program's own handler: SYSCALL, overflow,
 * address errors, traps, reserved instructions, unusable coprocessor, a
 * fault in a delay slot (BD and the branch's EPC), and the Count/Compare
 * timer interrupt. */
	.set	mips3
	.set	noreorder
	.text

/* One exception was taken since the last check, with this ExcCode. */
	.macro	expect_exc code, n
	li	$v0, \n
	la	$t8, exc_count
	lw	$t9, 0($t8)
	li	$t7, 1
	bne	$t9, $t7, fail
	sw	$zero, 0($t8)
	la	$t8, exc_cause
	lw	$t9, 0($t8)
	srl	$t9, $t9, 2
	andi	$t9, $t9, 31
	li	$t7, \code
	bne	$t9, $t7, fail
	nop
	.endm

	.macro	expect_word symbol, value, n
	li	$v0, \n
	la	$t8, \symbol
	lw	$t9, 0($t8)
	la	$t7, \value
	bne	$t9, $t7, fail
	nop
	.endm

	.globl	main
	.ent	main
main:
	move	$s0, $ra
	jal	install_vectors
	nop

	/* 1-2: SYSCALL, EPC on the instruction, BD clear */
sys:	syscall
	expect_exc 8, 1
	expect_word exc_epc, sys, 2
	la	$t8, exc_cause
	lw	$t9, 0($t8)
	bltz	$t9, fail
	li	$v0, 3

	/* 4-5: ADD overflow leaves the destination alone */
	li	$t0, 0x7FFFFFFF
	li	$t1, 5
ov:	add	$t1, $t0, $t0
	expect_exc 12, 4
	li	$v0, 5
	li	$t2, 5
	bne	$t1, $t2, fail
	nop
	dli	$t0, 0x7FFFFFFFFFFFFFFF
	dadd	$t1, $t0, $t0
	expect_exc 12, 6

	/* 7-10: address errors with BadVAddr */
	la	$s1, buffer
	lw	$t1, 1($s1)
	expect_exc 4, 7
	addiu	$t2, $s1, 1
	la	$t8, exc_badvaddr
	lw	$t9, 0($t8)
	bne	$t9, $t2, fail
	li	$v0, 8
	sh	$t1, 3($s1)
	expect_exc 5, 9
	ld	$t1, 4($s1)
	expect_exc 4, 10

	/* 11-13: traps, reserved instruction, unusable coprocessor */
	teq	$zero, $zero
	expect_exc 13, 11
	tnei	$zero, 0
	li	$v0, 12
	la	$t8, exc_count
	lw	$t9, 0($t8)
	bnez	$t9, fail
	nop
	.word	0x7C000000
	expect_exc 10, 13
	mfc0	$t0, $12
	lui	$t1, 0x2000
	xor	$t2, $t0, $t1
	mtc0	$t2, $12		/* CU1 off */
	nop
	mtc1	$zero, $f0
	mtc0	$t0, $12		/* CU1 back */
	expect_exc 11, 14
	la	$t8, exc_cause
	lw	$t9, 0($t8)
	srl	$t9, $t9, 28
	andi	$t9, $t9, 3
	li	$t7, 1
	bne	$t9, $t7, fail
	li	$v0, 15

	/* 16-18: a fault in a delay slot: BD set, EPC on the branch */
	la	$t8, exc_resume
	la	$t9, 1f
	sw	$t9, 0($t8)
br:	beq	$zero, $zero, 1f
	lw	$t1, 1($s1)
	nop
1:	expect_exc 4, 16
	expect_word exc_epc, br, 17
	la	$t8, exc_cause
	lw	$t9, 0($t8)
	bgez	$t9, fail
	li	$v0, 18

	/* 19-21: Count reaching Compare interrupts through IM7 */
	mfc0	$t0, $9
	addiu	$t0, $t0, 100
	mtc0	$t0, $11
	mfc0	$t0, $12
	ori	$t0, $t0, 0x8001
	mtc0	$t0, $12
	li	$t1, 100000
2:	la	$t8, exc_count
	lw	$t9, 0($t8)
	bnez	$t9, 3f
	addiu	$t1, $t1, -1
	bnez	$t1, 2b
	nop
3:	expect_exc 0, 19
	la	$t8, exc_cause
	lw	$t9, 0($t8)
	andi	$t9, $t9, 0x8000
	beqz	$t9, fail
	li	$v0, 20
	mtc0	$zero, $11		/* acknowledge */
	nop
	mfc0	$t9, $13
	andi	$t9, $t9, 0x8000
	bnez	$t9, fail
	li	$v0, 21
	mfc0	$t9, $12
	andi	$t9, $t9, 3		/* IE cleared by the handler, EXL clear after ERET */
	bnez	$t9, fail
	li	$v0, 22

	move	$v0, $zero
fail:
	jr	$s0
	nop
	.end	main

	.data
	.align	3
buffer:	.space	16
