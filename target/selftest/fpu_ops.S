/* FPU control and the operations C does not reach, callable from C. */
	.set	mips3
	.set	noreorder
	.text

	.globl	fcr31_read
	.ent	fcr31_read
fcr31_read:
	cfc1	$v0, $31
	jr	$ra
	nop
	.end	fcr31_read

	.globl	fcr31_write
	.ent	fcr31_write
fcr31_write:
	ctc1	$a0, $31
	jr	$ra
	nop
	.end	fcr31_write

/* double sqrt_d(double) */
	.globl	sqrt_d
	.ent	sqrt_d
sqrt_d:
	jr	$ra
	sqrt.d	$f0, $f12
	.end	sqrt_d

/* float sqrt_s(float) */
	.globl	sqrt_s
	.ent	sqrt_s
sqrt_s:
	jr	$ra
	sqrt.s	$f0, $f12
	.end	sqrt_s

/* double long_to_double(int high, int low): CVT.D.L of the pair */
	.globl	long_to_double
	.ent	long_to_double
long_to_double:
	dsll32	$a0, $a0, 0
	dsll32	$a1, $a1, 0
	dsrl32	$a1, $a1, 0
	or	$a0, $a0, $a1
	dmtc1	$a0, $f0
	jr	$ra
	cvt.d.l	$f0, $f0
	.end	long_to_double

/* int round_w(float), int floor_w(float), int ceil_w(float) */
	.globl	round_w
	.ent	round_w
round_w:
	round.w.s $f0, $f12
	jr	$ra
	mfc1	$v0, $f0
	.end	round_w

	.globl	floor_w
	.ent	floor_w
floor_w:
	floor.w.s $f0, $f12
	jr	$ra
	mfc1	$v0, $f0
	.end	floor_w

	.globl	ceil_w
	.ent	ceil_w
ceil_w:
	ceil.w.s $f0, $f12
	jr	$ra
	mfc1	$v0, $f0
	.end	ceil_w

/* int convert_w(float): CVT.W.S under the current rounding mode */
	.globl	convert_w
	.ent	convert_w
convert_w:
	cvt.w.s	$f0, $f12
	jr	$ra
	mfc1	$v0, $f0
	.end	convert_w

/* float divide_over_five(float a, float b): a / b into a register holding
 * 5.0, so a trapping division shows that it left the register alone. */
	.globl	divide_over_five
	.ent	divide_over_five
divide_over_five:
	lui	$t0, 0x40A0
	mtc1	$t0, $f0
	div.s	$f0, $f12, $f14
	jr	$ra
	nop
	.end	divide_over_five
