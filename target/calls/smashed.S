/* A frame whose saved return address is not an address of the program while
 * it calls on: a debugger walking the stack from stop() finds rubbish where
 * the return address belongs and has to look further up the stack. */
	.set	noreorder
	.text
	.globl	smashed_frame
	.type	smashed_frame, @function
	.ent	smashed_frame
	.frame	$sp, 24, $ra
smashed_frame:
	addiu	$sp, $sp, -24
	sw	$ra, 20($sp)
	sw	$ra, 16($sp)		/* the true return address, kept aside */
	li	$t0, 0x00000010		/* outside the program */
	sw	$t0, 20($sp)
	jalr	$a0
	nop
	lw	$ra, 16($sp)
	jr	$ra
	addiu	$sp, $sp, 24
	.end	smashed_frame
	.size	smashed_frame, . - smashed_frame
