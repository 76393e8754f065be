/* Counts for a few seconds of the simulated board's time, then ends: a
 * target for waited runs that outlast any fixed number of polls. The count
 * is a variable so the debugger may shorten or lengthen the run. */
volatile unsigned long_run_count = 150000000;
volatile unsigned long_run_total;

int main(void)
{
    unsigned total = 0;
    for (unsigned i = long_run_count; i != 0; --i)
        total += i;
    long_run_total = total;
    return 0;
}
