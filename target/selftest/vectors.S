/* Exception handlers of the self-checking programs. The general handler
 * records Cause, EPC and BadVAddr and resumes behind the faulting
 * instruction (or at exc_resume); an interrupt masks interrupts and resumes
 * the interrupted instruction. The refill handler loads both halves of the
 * missing pair from the page table that Context points at (16 bytes per
 * pair: EntryLo0 at +0, EntryLo1 at +8) and writes a random entry. */
	.set	noreorder
	.set	noat
	.text

	.globl	install_vectors
	.ent	install_vectors
install_vectors:
	lui	$t0, 0x8000
	la	$t1, general_stub
	la	$t2, general_stub_end
	addiu	$t3, $t0, 0x180
1:	lw	$t4, 0($t1)
	sw	$t4, 0($t3)
	addiu	$t1, $t1, 4
	bne	$t1, $t2, 1b
	addiu	$t3, $t3, 4
	la	$t1, refill_stub
	la	$t2, refill_stub_end
	move	$t3, $t0
2:	lw	$t4, 0($t1)
	sw	$t4, 0($t3)
	sw	$t4, 0x80($t3)
	addiu	$t1, $t1, 4
	bne	$t1, $t2, 2b
	addiu	$t3, $t3, 4
	jr	$ra
	nop
	.end	install_vectors

general_stub:
	lui	$k0, %hi(general_handler)
	addiu	$k0, $k0, %lo(general_handler)
	jr	$k0
	nop
general_stub_end:

refill_stub:
	lui	$k1, %hi(refill_count)
	lw	$k0, %lo(refill_count)($k1)
	addiu	$k0, $k0, 1
	sw	$k0, %lo(refill_count)($k1)
	mfc0	$k0, $4
	lw	$k1, 0($k0)
	mtc0	$k1, $2
	lw	$k1, 8($k0)
	mtc0	$k1, $3
	nop
	tlbwr
	nop
	eret
refill_stub_end:

general_handler:
	mfc0	$k0, $13
	lui	$k1, %hi(exc_cause)
	sw	$k0, %lo(exc_cause)($k1)
	mfc0	$k0, $14
	lui	$k1, %hi(exc_epc)
	sw	$k0, %lo(exc_epc)($k1)
	mfc0	$k0, $8
	lui	$k1, %hi(exc_badvaddr)
	sw	$k0, %lo(exc_badvaddr)($k1)
	lui	$k1, %hi(exc_count)
	lw	$k0, %lo(exc_count)($k1)
	addiu	$k0, $k0, 1
	sw	$k0, %lo(exc_count)($k1)
	mfc0	$k0, $13
	andi	$k0, $k0, 0x7C
	bnez	$k0, 2f
	nop
	/* Interrupt: clear IE and go back to the interrupted instruction. */
	mfc0	$k0, $12
	srl	$k0, $k0, 1
	sll	$k0, $k0, 1
	mtc0	$k0, $12
	nop
	nop
	eret
2:	lui	$k1, %hi(exc_resume)
	lw	$k0, %lo(exc_resume)($k1)
	bnez	$k0, 3f
	sw	$zero, %lo(exc_resume)($k1)
	mfc0	$k0, $14
	addiu	$k0, $k0, 4
3:	mtc0	$k0, $14
	nop
	nop
	eret

	.data
	.align	2
	.globl	exc_cause, exc_epc, exc_badvaddr, exc_count, exc_resume, refill_count
exc_cause:	.word	0
exc_epc:	.word	0
exc_badvaddr:	.word	0
exc_count:	.word	0
exc_resume:	.word	0
refill_count:	.word	0
