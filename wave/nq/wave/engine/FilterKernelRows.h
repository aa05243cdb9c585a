// A part of the filter lanes' body (FilterKernelBody.h), compiled with it once per instruction set: each
// lane's model values for a chunk, converted to single precision and laid out a row per value, as the
// chunk's coefficients and state take them. Needs the body's V, lanesPerVector, the transposes and the model;
// no include guard, as the body.

/** Every lane's model values for a chunk in single precision, a row per value; idle lanes hold zeros. Each
    model's two runs of values (its coefficients, then its state) are converted four at a time as they lie in
    the model and turned into rows by the samples' transpose, rather than moved one value at a time. */
struct ModelRows
{
    // Rows in the model's own order: the first run from stageStep, the second from voltages, then the flags.
    enum Row : int
    {
        stageStep = 0,
        divider = 4,
        leak = 8,
        inputAttenuation,
        inputResistance,
        resonanceRatio,
        mix = 14,
        voltages = 19,
        currents = 23,
        diagonal = 27,
        coupling = 31,
        lastInput = 35,
        plain,
        converged,
        count = 40 // a whole number of transposes
    };
    static constexpr int coefficientRun = 19, stateRun = 17;
    V rows[count];

    V operator[] (int row) const noexcept { return rows[row]; }
};

// The two runs as the model lays them out, without padding.
static_assert (std::is_standard_layout_v<OtaCascadeModel>);
static_assert (offsetof (OtaCascadeModel, leakConductance) == offsetof (OtaCascadeModel, stageStep) + 8 * 8);
static_assert (offsetof (OtaCascadeModel, resonanceRatio) == offsetof (OtaCascadeModel, stageStep) + 11 * 8);
static_assert (offsetof (OtaCascadeModel, mix) == offsetof (OtaCascadeModel, stageStep) + 14 * 8);
static_assert (offsetof (OtaCascadeModel, lastDiagonal) == offsetof (OtaCascadeModel, voltages) + 8 * 8);
static_assert (offsetof (OtaCascadeModel, lastInput) == offsetof (OtaCascadeModel, voltages) + 16 * 8);

/** n doubles to floats, four at a time. */
NQ_LANE_INLINE void convertRun (const double* from, int n, float* to) noexcept
{
    typedef double D4 __attribute__ ((vector_size (32)));
    typedef float F4 __attribute__ ((vector_size (16)));
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        D4 d;
        std::memcpy (&d, from + i, sizeof (d));
        const F4 f = __builtin_convertvector(d, F4);
        std::memcpy (to + i, &f, sizeof (f));
    }
    for (; i < n; ++i)
        to[i] = static_cast<float> (from[i]);
}

ModelRows rowsOf (const FilterLanes& lanes) noexcept
{
    alignas (32) float block[lanesPerVector][ModelRows::count];
    for (int lane = 0; lane < lanesPerVector; ++lane)
    {
        const auto* m = lanes.models[static_cast<std::size_t> (lane)];
        if (m == nullptr)
        {
            std::memset (block[lane], 0, sizeof (block[lane]));
            continue;
        }
        // The rows past the flags are read by nobody; cleared all the same, in one whole store before the
        // runs and flags land over its start.
        static_assert (ModelRows::count - 8 <= ModelRows::converged + 1);
        std::memset (block[lane] + ModelRows::count - 8, 0, 8 * sizeof (float));
        convertRun (m->stageStep.data(), ModelRows::coefficientRun, block[lane] + ModelRows::stageStep);
        convertRun (m->voltages.data(), ModelRows::stateRun, block[lane] + ModelRows::voltages);
        block[lane][ModelRows::plain] = m->plainLowpass ? 1.0f : 0.0f;
        block[lane][ModelRows::converged] = m->converged ? 1.0f : 0.0f;
    }
    ModelRows r;
    const float* columns[lanesPerVector];
    for (int lane = 0; lane < lanesPerVector; ++lane)
        columns[lane] = block[lane];
    for (int row = 0; row < ModelRows::count; row += lanesPerVector)
        transposeBlock (columns, row, *reinterpret_cast<V (*)[lanesPerVector]> (r.rows + row));
    return r;
}
