// A part of the filter lanes' body (FilterKernelBody.h), compiled with it once per instruction set: a
// sample's Newton iteration between its steps, its step, and the rare steps after the first. Needs the body's
// evaluation and Newton step; no include guard, as the body.

/** A sample's Newton iteration as it stands between steps: kept together so that the rare iterations past the
    first can go to a function of their own. */
struct Solve
{
    V v[4], delta[4];
    // The slopes of the evaluation each lane's last step came from, kept as the lane stops.
    V slopeDiagonal[4], slopeCoupling[4];
    Evaluation current;
    M active, done;
};

/** The Newton step from the current evaluation: lanes whose step is small (or not a number) take it and stop. */
NQ_LANE_INLINE void stepFrom (Solve& solve) noexcept
{
    const auto& D = solve.current.diagonal;
    const auto& C = solve.current.coupling;
    newtonStep (solve.current.residual, D, C, solve.delta);
    M nan = M {};
    V m = splat (0.0f);
    for (int j = 0; j < 4; ++j)
    {
        nan |= solve.delta[j] != solve.delta[j];
        const V a = absolute (solve.delta[j]);
        m = greater (a, m);
    }
    const M small = ~nan & (m <= splat (static_cast<float> (OtaCascadeModel::finalStep)));
    const M finishing = solve.active & (nan | small);
    // Nearly always every lane finishes with the first step: then nothing is kept from before.
    if (all (finishing))
        for (int j = 0; j < 4; ++j)
        {
            solve.slopeDiagonal[j] = D[j];
            solve.slopeCoupling[j] = C[j];
            solve.v[j] = solve.v[j] + solve.delta[j];
        }
    else
    {
        for (int j = 0; j < 4; ++j)
        {
            solve.slopeDiagonal[j] = select (finishing, D[j], solve.slopeDiagonal[j]);
            solve.slopeCoupling[j] = select (finishing, C[j], solve.slopeCoupling[j]);
        }
        for (int j = 0; j < 4; ++j)
            solve.v[j] = select (finishing, solve.v[j] + solve.delta[j], solve.v[j]);
    }
    solve.done |= solve.active & small;
    solve.active &= ~finishing;
}

/** What a sample's iterations past the first step add up, as the chunk keeps it. */
struct Tally
{
    V saturation[5];
    M evaluations;
};

/** The steps after the first, for lanes still going: a line search along the last step, then further steps.
    Out of line, so that the first step's path keeps the sample's terms in registers rather than saving them
    for this rare one; it takes the terms again from the state (the same products, so the same values). */
template <bool recording>
__attribute__ ((noinline)) void solveOn (const Coefficients& k, const State& s, V x, V ic, V ir, Solve& solve,
                                         Tally& tally) noexcept
{
    const Drive drive = driveFor (k, s, x, ic, ir);
    for (int step = 1; step <= 60; ++step)
    {
        // Lanes that accept the full step (nearly always all of them) take the first candidate whole.
        Evaluation trial;
        V lambda = splat (1.0f);
        V point[4];
        for (int j = 0; j < 4; ++j)
            point[j] = solve.v[j] + solve.delta[j];
        evaluate (k, drive, point, trial);
        tally.evaluations -= solve.active;
        if constexpr (recording)
            for (int j = 0; j < 5; ++j)
                tally.saturation[j] = solve.active ? trial.saturation[j] : tally.saturation[j];
        M searching = solve.active & ~(trial.maxResidual <= solve.current.maxResidual);
        for (int attempt = 1; attempt < 11 && any (searching); ++attempt)
        {
            lambda = lambda * splat (0.5f);
            for (int j = 0; j < 4; ++j)
                point[j] = searching ? solve.v[j] + lambda * solve.delta[j] : point[j];
            Evaluation candidate;
            evaluate (k, drive, point, candidate);
            tally.evaluations -= searching;
            take (searching, candidate, trial);
            if constexpr (recording)
                for (int j = 0; j < 5; ++j)
                    tally.saturation[j] = searching ? candidate.saturation[j] : tally.saturation[j];
            searching &= ~(candidate.maxResidual <= solve.current.maxResidual);
        }
        // Lanes that have stopped keep their point: it was set to v, and only searching lanes move it.
        for (int j = 0; j < 4; ++j)
            solve.v[j] = solve.active ? point[j] : solve.v[j];
        solve.current = trial;
        if (step == 60)
            break;
        stepFrom (solve);
        if (!any (solve.active))
            break;
    }
}
