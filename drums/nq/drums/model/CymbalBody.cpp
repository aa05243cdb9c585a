/*
 * Prepares a cymbal's measured body, bends it toward the chosen model and strikes it. The
 * reference and current settings each become a physical spec, and the differences between the two
 * give per-mode decay and gain factors plus one overall frequency factor. prepareBody allocates
 * the factor arrays, so applyBodyRule does nothing until it has run. When both settings agree on
 * model, weight and stick, the morph changes nothing. A strike first settles how closed the hi-hat
 * is, then updates the damping, and only then excites the body.
 */
#include "nq/drums/body/BodyMorph.h"
#include "nq/drums/model/Cymbal.h"

#include <algorithm>
#include <cmath>

namespace nq::drums
{
CymbalSpec Cymbal::buildFor (const PieceSettings& from) const noexcept
{
    return cymbalSpecFor (modelFor (from.model), from.weight);
}

void Cymbal::prepareBody()
{
    modalBody.prepare (sampleRate);
    modalBody.setBody (body.get());
    modalBody.setCalibration (0.0f, 1.0f, 0.0f, true);
    // Sized for the largest mode count, so applyBodyRule can write its factors in place without
    // allocating.
    frequencyFactors.assign (ModalBody::maxModes, 1.0f);
    decayFactors.assign (ModalBody::maxModes, 1.0f);
    gainFactors.assign (ModalBody::maxModes, 1.0f);

    // Recorded hits differ in level by articulation; these even them out against the model's strokes.
    if (family == Family::hihat)
    {
        for (const auto& [note, level] : { std::pair { 46, 0.53f },
                                           { 25, 0.53f },
                                           { 23, 0.5f },
                                           { 24, 0.5f },
                                           { 42, 0.56f },
                                           { 44, 0.56f },
                                           { 22, 0.79f } })
            modalBody.setNoteLevel (note, level);
        for (const auto& [note, level] : { std::pair { 42, 0.36f }, { 44, 0.45f }, { 22, 0.56f } })
            modalBody.setNoteFarLevel (note, level);
    }
    else if (piece == Piece::ride)
    {
        for (const auto& [note, level] : { std::pair { 59, 1.5f }, { 51, 1.33f }, { 82, 1.33f }, { 53, 1.4f } })
            modalBody.setNoteFarLevel (note, level);
    }
}

void Cymbal::applyBodyRule() noexcept
{
    if (body == nullptr || decayFactors.empty())
        return;
    const auto ref = buildFor (reference);
    const auto cur = buildFor (settings);
    const auto count = std::min (body->modes.size(), ModalBody::maxModes);

    const auto [refLow, refHigh] = cymbalDecay (ref);
    const auto [curLow, curHigh] = cymbalDecay (cur);
    // The reference time is divided by the current one, so 4 s against 2 s gives 2, a faster
    // decay. A zero current time or a non-finite quotient falls back to 1, no change.
    const auto ratio = [] (double a, double b)
    { return b > 0.0 && std::isfinite (a / b) ? std::clamp (a / b, 0.33, 3.0) : 1.0; };
    const double rl = ratio (refLow, curLow);
    const double rh = ratio (refHigh, curHigh);
    // Plate frequencies rise with thickness and fall with the square of the radius: at equal
    // radii, a plate 1.2 times as thick gives 1.2.
    const double p = std::clamp ((cur.thickness / ref.thickness) * std::pow (ref.radius / cur.radius, 2.0), 0.6, 1.7);

    const auto sticks = handSticks();
    const double tr = BodyMorph::contactSeconds (stickData (sticks[clampIndex (reference.stick, sticks.size())]));
    const double tc = BodyMorph::contactSeconds (stickData (sticks[clampIndex (settings.stick, sticks.size())]));
    // In dB per decade above 1 kHz: hammering 0.2 above the reference gives -1 dB.
    const double tilt = -5.0 * (cur.hammering - ref.hammering) - 3.0 * (cur.highDamping - ref.highDamping);

    for (std::size_t j = 0; j < count; ++j)
    {
        double fj = body->modes[j].frequency;
        double F = 0.0, G = 0.0;
        if (fj < 20.0)
            fj = 20.0;
        else
        {
            // Log-scale position between 200 Hz and 10 kHz, held to 0 to 1; 1414 Hz lies at about
            // 0.5.
            F = std::clamp (std::log2 (fj / 200.0) / std::log2 (50.0), 0.0, 1.0);
            G = std::clamp (std::log10 (fj / 1000.0), 0.0, 1.3);
        }
        frequencyFactors[j] = 1.0f;
        // Interpolated in the logarithm, so factors 2 and 0.5 meet at 1 halfway, not at 1.25.
        decayFactors[j] = static_cast<float> (std::exp ((1.0 - F) * std::log (rl) + F * std::log (rh)));
        const double contact = BodyMorph::contactLevel (fj, tc / 2.0) / BodyMorph::contactLevel (fj, tr / 2.0);
        gainFactors[j] = static_cast<float> (std::clamp (contact * std::pow (10.0, G * tilt / 20.0), 0.25, 4.0));
    }

    // The loudest recorded hit keeps its energy under the morph.
    if (const auto& hit = body->zones.front().hits.back(); hit.close)
    {
        const auto& e = *hit.close;
        const auto n = std::min ({ count, e.amplitude.size(), e.earlyAmplitude.size(), e.bloom.size() });
        double S = 0.0, T = 0.0;
        for (std::size_t j = 0; j < n; ++j)
        {
            const double ej = static_cast<double> (e.amplitude[j]) + e.earlyAmplitude[j] + e.bloom[j];
            S += ej * ej;
            T += ej * ej * gainFactors[j] * gainFactors[j];
        }
        if (S > 0.0 && T > 0.0 && std::abs (T / S - 1.0) > 1e-9)
        {
            const auto scale = static_cast<float> (std::pow (S / T, 0.25));
            for (std::size_t j = 0; j < count; ++j)
                gainFactors[j] *= scale;
        }
    }

    const double high = std::clamp (BodyMorph::contactLevel (6000.0, tc / 2.0) /
                                        BodyMorph::contactLevel (6000.0, tr / 2.0) * std::pow (10.0, tilt / 20.0),
                                    0.25, 2.5);
    modalBody.setMorph ({ frequencyFactors.data(), count }, { decayFactors.data(), count },
                        { gainFactors.data(), count }, static_cast<float> (high), 1.0f, static_cast<float> (rh));
    // Twelve semitones of tune double the frequency. The size and thickness factor p is applied
    // here for the whole body, so the per-mode frequency factors stay at 1.
    modalBody.setShaping (static_cast<float> (std::exp2 (settings.tune / 12.0) * p), settings.decay);
}

void Cymbal::strikeBody (const Strike& stroke) noexcept
{
    switch (stroke.articulation)
    {
        case Articulation::closedTip:
        case Articulation::closedEdge: closednessOverride = std::max (0.9f, pedalClosedness); break;
        // Openness 0.3 gives closedness 0.7; a negative openness counts as not given and yields
        // 0.1.
        case Articulation::open:
            closednessOverride =
                stroke.openness >= 0.0f ? std::clamp (1.0f - stroke.openness, 0.0f, 0.95f) : 1.0f - 0.9f;
            break;
        case Articulation::pedal: closednessOverride = 1.0f; break;
        default: break;
    }
    const int note = stroke.note;
    recordedClosedness = family != Family::hihat                    ? 0.0f
                         : (note == 42 || note == 44 || note == 22) ? 1.0f
                         : (note == 23 || note == 24)               ? 0.55f
                                                                    : 0.0f;
    // Back to its initial value, which lies outside the closedness range, before the damping is
    // updated for this stroke.
    lastClosedness = -1.0f;
    applyDamping();
    modalBody.strike (note, stroke.level, settings.variation);
    active = modalBody.isActive();
}
} // namespace nq::drums
