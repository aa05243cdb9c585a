/*
 * Turns strokes into resynthesised measured hits. A stroke's note selects a zone, its level a hit
 * in that zone, and the gap between level and hit becomes gain before the single voice plays it;
 * render then only pulls samples from that voice. Each stroke also stores the pedal threshold that
 * later pedal moves are measured against. A note without a zone, or a zone without hits, leaves
 * the voice as it was.
 */
#include "nq/drums/model/MeasuredInstrument.h"

#include "nq/dsp/generators/RandomUnit.h"
#include "nq/dsp/generators/Xorshift32.h"

#include <algorithm>
#include <cmath>

namespace nq::drums
{
namespace
{
float keyOf (const MeasuredHit& hit) noexcept { return hit.velocity < 1.0e-6f ? 0.001f : std::sqrt (hit.velocity); }
} // namespace

MeasuredInstrument::MeasuredInstrument (Piece p, const MeasuredPiece& data) : piece (p), measured (data)
{
    float loudest = 0.0f;
    for (const auto& zone : measured.zones)
        for (const auto& hit : zone.hits)
            loudest = std::max (loudest, hit.close.peak);
    // The loudest close peak lands at 0.5, so a peak of 0.8 gives 0.625; with no peak above zero
    // the scale stays 1.
    gainScale = loudest > 0.0f ? 0.5f / loudest : 1.0f;
}

void MeasuredInstrument::configure (const PieceSettings& next)
{
    settings = next;
    MeasuredShaping shaping;
    shaping.pitch = std::pow (2.0f, (measured.tune + settings.tune) / 12.0f);
    // Negative muffling lengthens the decay, 1.5 times at -1; positive muffling leaves this scale
    // alone and adds extra decay instead.
    shaping.decayScale = settings.decay * (settings.muffling < 0.0f ? 1.0f - 0.5f * settings.muffling : 1.0f);
    shaping.extraDecay = settings.muffling > 0.0f ? 12.0f * settings.muffling : 0.0f;
    voice.setShaping (shaping);
}

float MeasuredInstrument::random() noexcept
{
    randomState = dsp::generators::Xorshift32::advance (randomState);
    return dsp::generators::toUnitFloat (randomState);
}

const MeasuredHit* MeasuredInstrument::chooseHit (const MeasuredZone& zone, float level) noexcept
{
    std::array<const MeasuredHit*, 3> kept {};
    std::array<float, 3> distance { 1.0e9f, 1.0e9f, 1.0e9f };
    for (const auto& hit : zone.hits)
    {
        const float d = std::abs (keyOf (hit) - level);
        // Keeps the three nearest hits sorted by insertion; on a tie the earlier hit stays ahead.
        for (std::size_t place = 0; place < 3; ++place)
            if (d < distance[place])
            {
                for (std::size_t later = 2; later > place; --later)
                {
                    kept[later] = kept[later - 1];
                    distance[later] = distance[later - 1];
                }
                kept[place] = &hit;
                distance[place] = d;
                break;
            }
    }
    if (kept[0] == nullptr)
        return nullptr;

    const MeasuredHit* chosen = nullptr;
    for (int attempt = 0; attempt < 4 && chosen == nullptr; ++attempt)
    {
        const auto index = static_cast<std::size_t> (static_cast<int> (random() * 3.0f) % 3);
        const auto* candidate = kept[index];
        if (candidate != nullptr && distance[index] < distance[0] + 0.12f && candidate != recentHits[0] &&
            candidate != recentHits[1])
            chosen = candidate;
    }
    // After four rejected draws the nearest hit plays, even if it repeats.
    if (chosen == nullptr)
        chosen = kept[0];
    recentHits = { chosen, recentHits[0] };
    return chosen;
}

void MeasuredInstrument::strike (const Strike& stroke)
{
    const auto* zone = measured.zoneFor (stroke.note);
    if (zone == nullptr)
        return;
    const auto* hit = chooseHit (*zone, stroke.level);
    if (hit == nullptr)
        return;
    const float ratio = std::clamp (stroke.level / keyOf (*hit), 0.5f, 2.0f);
    const float gain = gainScale * ratio * (1.0f + (random() - 0.5f) * 0.1f * settings.variation);
    pedalThreshold = stroke.openness >= 0.0f ? 1.0f - stroke.openness : 1.0f;
    voice.setExtraDamping (stroke.articulation == Articulation::muted ? 40.0f : 0.0f);
    voice.play (*hit, gain, 1.0f);
}

void MeasuredInstrument::render (const PieceBuffers& buffers, int numSamples)
{
    voice.render (buffers.close, buffers.second, buffers.far, numSamples);
}

void MeasuredInstrument::setPedal (float position)
{
    if (piece != Piece::hihat)
        return;
    // With openness 0.7 the threshold is 0.3, so a pedal at 0.8 damps by 120 * 0.25 = 30.
    const float d = position - pedalThreshold;
    voice.setExtraDamping (d > 0.0f ? 120.0f * d * d : 0.0f);
}
} // namespace nq::drums
