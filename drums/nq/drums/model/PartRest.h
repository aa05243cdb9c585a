#pragma once

#include <algorithm>

namespace nq::drums
{
/** When one part of a piece (a drum's dense ring) may rest: once what it adds to the piece's sound
    has stayed 100 dB under the loudest the piece sounded since its input last began (the stroke's
    peak), with nothing coming in, for longer than the part holds a sound. Every sample it held has
    then reached its output at that level; what a filter after the part hides of it (the ring's low
    end) is dropped too and reaches the next stroke only through the part's nonlinearity, still far
    below hearing. Levels are peak magnitudes. */
class PartRest
{
public:
    /** After a chunk of n samples: the piece's and the part's peaks in it, whether input reached the
        part, and how many samples the part holds. True when the part is to be cleared now. */
    bool settle (float piecePeak, float partPeak, bool fed, int n, unsigned holdSamples) noexcept
    {
        // A soft stroke after a loud one is measured by its own peak.
        if (fed && !feeding)
            loudest = 0.0f;
        feeding = fed;
        loudest = std::max (loudest, piecePeak);
        // A part that is not finite is never taken for silent.
        if (fed || !(partPeak <= loudest * 1e-5f))
        {
            quietSamples = 0;
            return false;
        }
        quietSamples += static_cast<unsigned> (std::max (n, 0));
        if (quietSamples <= holdSamples)
            return false;
        reset();
        return true;
    }
    void reset() noexcept
    {
        loudest = 0.0f;
        quietSamples = 0;
        feeding = false;
    }

private:
    float loudest = 0.0f;
    unsigned quietSamples = 0;
    bool feeding = false;
};
} // namespace nq::drums
