// A part of the filter lanes' body (FilterKernelBody.h), compiled with it once per instruction set: each
// lane's model values for a chunk, converted to single precision and laid out a row per value, as the
// chunk's coefficients and state take them. Needs the body's V, lanesPerVector and the model; no include
// guard, as the body.

/** Every lane's model values for a chunk in single precision, a row per value, taken in one pass over each
    model rather than one pass over the lanes per value; idle lanes hold zeros. */
struct ModelRows
{
    enum Row : int
    {
        stageStep = 0,
        divider = 4,
        voltages = 8,
        currents = 12,
        diagonal = 16,
        coupling = 20,
        mix = 24,
        lastInput = 29,
        leak,
        inputAttenuation,
        inputResistance,
        resonanceRatio,
        plain,
        converged,
        count
    };
    alignas (32) float rows[count][lanesPerVector] {};

    // Through memory: one vector load, not an element insert per lane.
    V operator[] (int row) const noexcept
    {
        V out;
        std::memcpy (&out, rows[row], sizeof (out));
        return out;
    }
};

ModelRows rowsOf (const FilterLanes& lanes) noexcept
{
    ModelRows r;
    for (int lane = 0; lane < lanesPerVector; ++lane)
    {
        const auto* m = lanes.models[static_cast<std::size_t> (lane)];
        if (m == nullptr)
            continue;
        const auto put = [&r, lane] (int row, double value) { r.rows[row][lane] = static_cast<float> (value); };
        for (std::size_t j = 0; j < 4; ++j)
        {
            const int at = static_cast<int> (j);
            put (ModelRows::stageStep + at, m->stageStep[j]);
            put (ModelRows::divider + at, m->dividerRatios[j]);
            put (ModelRows::voltages + at, m->voltages[j]);
            put (ModelRows::currents + at, m->currents[j]);
            put (ModelRows::diagonal + at, m->lastDiagonal[j]);
            put (ModelRows::coupling + at, m->lastCoupling[j]);
        }
        for (std::size_t j = 0; j < 5; ++j)
            put (ModelRows::mix + static_cast<int> (j), m->mix[j]);
        put (ModelRows::lastInput, m->lastInput);
        put (ModelRows::leak, m->leakConductance);
        put (ModelRows::inputAttenuation, m->inputAttenuation);
        put (ModelRows::inputResistance, m->inputResistance);
        put (ModelRows::resonanceRatio, m->resonanceRatio);
        put (ModelRows::plain, m->plainLowpass ? 1.0 : 0.0);
        put (ModelRows::converged, m->converged ? 1.0 : 0.0);
    }
    return r;
}
