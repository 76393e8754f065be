/* Runs forever, counting: a target for stopping a running program. */
volatile unsigned spin_count;

int main(void)
{
    for (;;)
        spin_count++;
}
