/* Branches and jumps: delay slots, branch-likely nullification, link
 * registers, and the register and immediate compare forms. Every check
 * leaves its number in v0 before branching to fail. */
	.set	noreorder
	.text

	.globl	main
	.ent	main
main:
	move	$s0, $ra

	/* 1: a taken branch still runs its delay slot */
	li	$t0, 0
	beq	$zero, $zero, 1f
	addiu	$t0, $t0, 1
	addiu	$t0, $t0, 10
1:	li	$v0, 1
	li	$t1, 1
	bne	$t0, $t1, fail
	nop

	/* 2: a branch not taken runs its delay slot and falls through */
	li	$t0, 0
	bne	$zero, $zero, fail
	addiu	$t0, $t0, 1
	addiu	$t0, $t0, 10
	li	$v0, 2
	li	$t1, 11
	bne	$t0, $t1, fail
	nop

	/* 3: a likely branch not taken skips its delay slot */
	li	$t0, 0
	beql	$t0, $t1, fail
	addiu	$t0, $t0, 1
	li	$v0, 3
	bnez	$t0, fail
	nop

	/* 4: a likely branch taken runs it */
	bnel	$t0, $t1, 2f
	addiu	$t0, $t0, 5
	b	fail
	li	$v0, 4
2:	li	$v0, 4
	li	$t1, 5
	bne	$t0, $t1, fail
	nop

	/* 5: BGEZAL links to the address behind its delay slot */
	bgezal	$zero, 3f
	nop
4:	b	5f
	nop
3:	la	$t2, 4b
	li	$v0, 5
	bne	$ra, $t2, fail
	nop
	jr	$ra
	nop
5:
	/* 6: BLTZALL not taken still links, and nullifies */
	li	$t0, 0
	bltzall	$zero, fail
	addiu	$t0, $t0, 1
6:	la	$t2, 6b
	li	$v0, 6
	bne	$ra, $t2, fail
	nop
	bnez	$t0, fail
	nop

	/* 7: JALR with another link register */
	la	$t3, leaf_s1
	li	$t4, 0
	jalr	$s1, $t3
	li	$t4, 7
7:	la	$t2, 7b
	li	$v0, 7
	bne	$s1, $t2, fail
	li	$t1, 8
	bne	$t4, $t1, fail
	nop

	/* 8: the compare-with-zero forms across signs */
	li	$v0, 8
	li	$t0, -1
	bgez	$t0, fail
	nop
	bgtz	$t0, fail
	nop
	blez	$zero, 8f
	nop
	b	fail
	nop
8:	bltz	$t0, 9f
	nop
	b	fail
	nop
9:	bgtz	$zero, fail
	nop
	li	$t0, 1
	blez	$t0, fail
	nop
	blezl	$t0, fail
	li	$t0, 99
	li	$v0, 9
	li	$t1, 1
	bne	$t0, $t1, fail
	nop

	/* 10: J and JAL */
	li	$v0, 10
	j	10f
	nop
	b	fail
	nop
10:	jal	leaf_ra
	li	$t4, 1
	li	$t1, 2
	li	$v0, 11
	bne	$t4, $t1, fail
	nop

	/* 12: a loop with its branch on the back edge */
	li	$t0, 0
	li	$t1, 100
11:	addiu	$t0, $t0, 1
	bne	$t0, $t1, 11b
	addiu	$t2, $t0, 0
	li	$v0, 12
	bne	$t2, $t1, fail
	nop

	move	$v0, $zero
fail:
	jr	$s0
	nop
	.end	main

/* Add one to t4 and return through ra or s1. */
	.ent	leaf_ra
leaf_ra:
	jr	$ra
	addiu	$t4, $t4, 1
	.end	leaf_ra

	.ent	leaf_s1
leaf_s1:
	jr	$s1
	addiu	$t4, $t4, 1
	.end	leaf_s1
