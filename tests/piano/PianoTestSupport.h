#pragma once

#include "nq/piano/engine/PianoEngine.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace nq::piano::test
{
/** A prepared engine on the heap (it is large). */
inline std::unique_ptr<PianoEngine> preparedEngine (double sampleRate = 48000.0,
                                                    ModelKind model = ModelKind::SmallGrand)
{
    auto engine = std::make_unique<PianoEngine>();
    engine->prepare (sampleRate);
    if (model != engine->getModel())
        engine->setModel (model);
    return engine;
}

/** Renders the given number of samples of the direct sound and the zones, mixed to one channel. */
inline std::vector<float> renderMono (PianoEngine& engine, std::size_t samples)
{
    std::vector<float> out;
    out.reserve (samples);
    while (out.size() < samples)
    {
        const auto n = std::min (PianoEngine::maxSection, samples - out.size());
        const auto s = engine.renderSection (n);
        for (std::size_t i = 0; i < n; ++i)
            out.push_back (s.directLeft[i] + s.directRight[i] + s.zones[0][i] + s.zones[1][i] + s.zones[2][i] +
                           s.zones[3][i]);
    }
    return out;
}

inline float peakOf (const std::vector<float>& x, std::size_t from = 0)
{
    float peak = 0.0f;
    for (std::size_t i = from; i < x.size(); ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak;
}

inline bool allFinite (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
}
} // namespace nq::piano::test
