/* CP0 and TLB access for the TLB self-test, callable from C. */
	.set	noreorder
	.text

/* void tlb_write(unsigned index, unsigned entry_hi, unsigned lo0, unsigned lo1);
 * 4 KB pages. */
	.globl	tlb_write
	.ent	tlb_write
tlb_write:
	mtc0	$a0, $0
	mtc0	$a1, $10
	mtc0	$a2, $2
	mtc0	$a3, $3
	mtc0	$zero, $5
	nop
	tlbwi
	jr	$ra
	nop
	.end	tlb_write

/* unsigned tlb_probe(unsigned entry_hi): the Index register after TLBP. */
	.globl	tlb_probe
	.ent	tlb_probe
tlb_probe:
	mtc0	$a0, $10
	nop
	tlbp
	nop
	jr	$ra
	mfc0	$v0, $0
	.end	tlb_probe

/* unsigned tlb_read_hi(unsigned index): EntryHi after TLBR. */
	.globl	tlb_read_hi
	.ent	tlb_read_hi
tlb_read_hi:
	mtc0	$a0, $0
	nop
	tlbr
	nop
	jr	$ra
	mfc0	$v0, $10
	.end	tlb_read_hi

/* void cp0_set_context(unsigned), void cp0_set_wired(unsigned),
 * void cp0_set_asid(unsigned) */
	.globl	cp0_set_context
	.ent	cp0_set_context
cp0_set_context:
	jr	$ra
	mtc0	$a0, $4
	.end	cp0_set_context

	.globl	cp0_set_wired
	.ent	cp0_set_wired
cp0_set_wired:
	jr	$ra
	mtc0	$a0, $6
	.end	cp0_set_wired

	.globl	cp0_set_asid
	.ent	cp0_set_asid
cp0_set_asid:
	jr	$ra
	mtc0	$a0, $10
	.end	cp0_set_asid

/* A position-independent leaf the test copies into a mapped page. */
	.globl	mapped_leaf, mapped_leaf_end
	.ent	mapped_leaf
mapped_leaf:
	li	$v0, 0x1234
	jr	$ra
	addu	$v0, $v0, $a0
mapped_leaf_end:
	.end	mapped_leaf
