// A part of the filter lanes' body (FilterKernelBody.h), compiled with it once per instruction set: moving
// the lanes' samples between one row per lane, as the voices keep them, and one vector per sample, as the
// solve takes them. Needs the body's V, lanesPerVector and NQ_LANE_INLINE; no include guard, as the body.
// Only data moves here: the samples are the same bits either way.

/** Turns a block of samples n .. n + lanes - 1 of every lane (rows[lane] + n) into one vector per sample, or
    back: the block is square, so the same transpose goes both ways. */
NQ_LANE_INLINE void transposeBlock (const float* const (&rows)[lanesPerVector], int n,
                                    V (&out)[lanesPerVector]) noexcept
{
#if defined(__AVX__)
    static_assert (lanesPerVector == 8);
    __m256 r[8];
    for (int i = 0; i < 8; ++i)
        r[i] = _mm256_loadu_ps (rows[i] + n);
    __m256 t[8], u[8];
    for (int i = 0; i < 4; ++i)
    {
        t[2 * i] = _mm256_unpacklo_ps (r[2 * i], r[2 * i + 1]);
        t[2 * i + 1] = _mm256_unpackhi_ps (r[2 * i], r[2 * i + 1]);
    }
    for (int h = 0; h < 2; ++h) // rows 0-3, then 4-7
    {
        u[4 * h] = _mm256_shuffle_ps (t[4 * h], t[4 * h + 2], _MM_SHUFFLE (1, 0, 1, 0));
        u[4 * h + 1] = _mm256_shuffle_ps (t[4 * h], t[4 * h + 2], _MM_SHUFFLE (3, 2, 3, 2));
        u[4 * h + 2] = _mm256_shuffle_ps (t[4 * h + 1], t[4 * h + 3], _MM_SHUFFLE (1, 0, 1, 0));
        u[4 * h + 3] = _mm256_shuffle_ps (t[4 * h + 1], t[4 * h + 3], _MM_SHUFFLE (3, 2, 3, 2));
    }
    for (int i = 0; i < 4; ++i)
    {
        out[i] = (V)_mm256_permute2f128_ps (u[i], u[4 + i], 0x20);
        out[4 + i] = (V)_mm256_permute2f128_ps (u[i], u[4 + i], 0x31);
    }
#elif defined(__SSE__)
    static_assert (lanesPerVector == 4);
    __m128 r0 = _mm_loadu_ps (rows[0] + n), r1 = _mm_loadu_ps (rows[1] + n), r2 = _mm_loadu_ps (rows[2] + n),
           r3 = _mm_loadu_ps (rows[3] + n);
    _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
    out[0] = (V)r0;
    out[1] = (V)r1;
    out[2] = (V)r2;
    out[3] = (V)r3;
#else
    for (int i = 0; i < lanesPerVector; ++i)
        for (int lane = 0; lane < lanesPerVector; ++lane)
            out[i][lane] = rows[lane][n + i];
#endif
}

/** One vector per sample of the lanes' samples 0 .. end - 1: whole blocks through the transpose, the rest one
    element at a time (never reading past a lane's end). */
NQ_LANE_INLINE void gatherSamples (const float* const (&rows)[lanesPerVector], int end, V* out) noexcept
{
    int n = 0;
    for (; n + lanesPerVector <= end; n += lanesPerVector)
        transposeBlock (rows, n, *reinterpret_cast<V (*)[lanesPerVector]> (out + n));
    for (; n < end; ++n)
        for (int lane = 0; lane < lanesPerVector; ++lane)
            out[n][lane] = rows[lane][n];
}

/** The way back: each lane's samples 0 .. end - 1 from one vector per sample. */
NQ_LANE_INLINE void scatterSamples (const V* samples, int end, float* const (&rows)[lanesPerVector]) noexcept
{
    int n = 0;
    for (; n + lanesPerVector <= end; n += lanesPerVector)
    {
        const float* columns[lanesPerVector];
        for (int i = 0; i < lanesPerVector; ++i)
            columns[i] = reinterpret_cast<const float*> (samples + n + i);
        V lanesOut[lanesPerVector];
        transposeBlock (columns, 0, lanesOut);
        for (int lane = 0; lane < lanesPerVector; ++lane)
            std::memcpy (rows[lane] + n, &lanesOut[lane], sizeof (V));
    }
    for (; n < end; ++n)
        for (int lane = 0; lane < lanesPerVector; ++lane)
            rows[lane][n] = samples[n][lane];
}
