/* TLB-mapped data and code: indexed writes, probes, a software refill
 * handler walking a page table, invalid and modified pages, and ASIDs. */
#include "selftest.h"

void tlb_write(unsigned index, unsigned entry_hi, unsigned lo0, unsigned lo1);
unsigned tlb_probe(unsigned entry_hi);
unsigned tlb_read_hi(unsigned index);
void cp0_set_context(unsigned value);
void cp0_set_wired(unsigned value);
void cp0_set_asid(unsigned value);
extern const unsigned mapped_leaf[], mapped_leaf_end[];

#define V 2u
#define D 4u
#define G 1u
#define LO(paddr, flags) ((((paddr) >> 12) << 6) | (flags))
#define KSEG0(paddr) ((volatile unsigned *)(0x80000000u | (paddr)))
#define MAPPED(vaddr) ((volatile unsigned *)(vaddr))

/* The refill handler's page table: 16 bytes per even/odd pair, indexed by
 * VPN2 from the base 0x80000000 that Context holds. */
static void page_table_set(unsigned vaddr, unsigned lo0, unsigned lo1) {
    volatile unsigned *slot = KSEG0((vaddr >> 13) << 4);
    slot[0] = lo0;
    slot[2] = lo1;
}

int main(void) {
    install_vectors();
    cp0_set_wired(4);
    cp0_set_context(0x80000000u);
    cp0_set_asid(0);

    /* 1-3: an indexed global entry: even page dirty, odd page clean. */
    tlb_write(0, 0x00400000u, LO(0x100000u, V | D | G), LO(0x101000u, V | G));
    *KSEG0(0x100010u) = 0xCAFE0001u;
    CHECK(1, *MAPPED(0x00400010u) == 0xCAFE0001u);
    *MAPPED(0x00400020u) = 0xCAFE0002u;
    CHECK(2, *KSEG0(0x100020u) == 0xCAFE0002u);
    *KSEG0(0x101000u) = 7;
    CHECK(3, *MAPPED(0x00401000u) == 7);

    /* 4-6: storing into the clean page raises Mod and stores nothing. */
    exc_count = 0;
    *MAPPED(0x00401000u) = 8;
    CHECK(4, exc_count == 1 && EXC_CODE(exc_cause) == 1);
    CHECK(5, exc_badvaddr == 0x00401000u);
    CHECK(6, *KSEG0(0x101000u) == 7);

    /* 7-8: probes. */
    CHECK(7, tlb_probe(0x00400000u) == 0);
    CHECK(8, tlb_probe(0x00E00000u) & 0x80000000u);

    /* 9-11: a miss refilled from the page table. */
    page_table_set(0x00800000u, LO(0x110000u, V | D | G), LO(0x111000u, V | D | G));
    *KSEG0(0x111004u) = 0x5151u;
    exc_count = 0;
    refill_count = 0;
    CHECK(9, *MAPPED(0x00801004u) == 0x5151u);
    CHECK(10, refill_count == 1 && exc_count == 0);
    CHECK(11, *MAPPED(0x00800000u) == 0 && refill_count == 1);

    /* 12-13: a refilled entry that is invalid raises TLBL at the general vector. */
    page_table_set(0x00A00000u, LO(0x120000u, G), LO(0x121000u, G));
    refill_count = 0;
    volatile unsigned sink = *MAPPED(0x00A00008u);
    (void)sink;
    CHECK(12, refill_count == 1 && exc_count == 1 && EXC_CODE(exc_cause) == 2);
    CHECK(13, exc_badvaddr == 0x00A00008u);

    /* 14: code runs from a mapped page. */
    for (const unsigned *p = mapped_leaf; p < mapped_leaf_end; ++p)
        KSEG0(0x102000u)[p - mapped_leaf] = *p;
    tlb_write(1, 0x00C02000u, LO(0x103000u, G), LO(0x102000u, V | G));
    unsigned (*leaf)(unsigned) = (unsigned (*)(unsigned))0x00C03000u;
    CHECK(14, leaf(1) == 0x1235u);

    /* 15-16: a non-global entry matches only its ASID. */
    tlb_write(2, 0x00E00005u, LO(0x130000u, V | D), LO(0x131000u, V | D));
    CHECK(15, tlb_probe(0x00E00004u) & 0x80000000u);
    CHECK(16, tlb_probe(0x00E00005u) == 2);
    cp0_set_asid(5);
    *KSEG0(0x130000u) = 99;
    CHECK(17, *MAPPED(0x00E00000u) == 99);
    cp0_set_asid(0);
    CHECK(18, (tlb_read_hi(2) & 0xFF) == 5);
    return 0;
}
