/* A compute-bound workload for the interpreter benchmark: CRC-32, a prime
 * sieve and a small integer matrix product, repeated. main() returns a
 * checksum so nothing is optimised away. */
#define ROUNDS 40

static unsigned char data[4096];
static unsigned char composite[8192];
static int ma[16][16], mb[16][16], mc[16][16];

static unsigned crc32(const unsigned char *p, int n) {
    unsigned crc = 0xFFFFFFFFu;
    for (int i = 0; i < n; ++i) {
        crc ^= p[i];
        /* The negated low bit is all ones or zero, so the polynomial is applied without a branch. */
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & -(crc & 1));
    }
    return ~crc;
}

static int sieve(int n) {
    int count = 0;
    /* The array is static and still holds the marks of the previous round; n may not exceed its
       8192 entries. */
    for (int i = 0; i < n; ++i) composite[i] = 0;
    for (int i = 2; i < n; ++i) {
        if (composite[i]) continue;
        ++count;
        for (int j = i + i; j < n; j += i) composite[j] = 1;
    }
    return count;
}

static int matrix(void) {
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) {
            int s = 0;
            for (int k = 0; k < 16; ++k) s += ma[i][k] * mb[k][j];
            mc[i][j] = s;
        }
    /* Row 3 times column 5 sums (3 + k)(k - 5) for k from 0 to 15, which is 760 in every round. */
    return mc[3][5];
}

int main(void) {
    unsigned sum = 0;
    for (int i = 0; i < 4096; ++i) data[i] = (unsigned char)(i * 7 + 3);
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) {
            ma[i][j] = i + j;
            mb[i][j] = i - j;
        }
    for (int r = 0; r < ROUNDS; ++r) {
        /* Changing one more byte each round gives the CRC different input; round 0 changes
           nothing. */
        data[r] ^= (unsigned char)r;
        sum += crc32(data, sizeof data);
        sum += (unsigned)sieve(sizeof composite);
        sum += (unsigned)matrix();
    }
    return (int)sum;
}
