/*
 * Fits a drum's measured body to the current settings and strikes it. Preparation sizes the ratio
 * lists and collects the strike positions of the note map, so it has to come first. A change of
 * settings then picks one of two bodies, sends pitch and decay straight to both, and recomputes
 * the morph when a field it depends on has changed. The morph leaves a colour for each extra
 * strike position in shared slots, where a stroke looks up its own by position.
 */
#include "nq/drums/body/BodyMorph.h"
#include "nq/drums/model/MembraneDrum.h"

#include <algorithm>
#include <cmath>

namespace nq::drums
{
namespace
{
/** The settings a body morph depends on; the others reach the body as shaping or not at all. */
bool sameMorphFields (const PieceSettings& a, const PieceSettings& b) noexcept
{
    // Tune, decay, muffling and glide are absent because configureBodies passes them on directly.
    // A further field that shapes the morph has to be compared here, or applyMorph keeps stale
    // ratios.
    return a.model == b.model && a.head == b.head && a.resoTune == b.resoTune && a.wires == b.wires &&
           a.wireTension == b.wireTension && a.port == b.port && a.portSize == b.portSize && a.strike == b.strike &&
           a.micPosition == b.micPosition && a.micDistance == b.micDistance && a.stick == b.stick;
}

/** The close excitation of the loudest hit of the body's first zone, which keeps its energy under a morph. */
const BodyExcitation* loudestClose (const BodyData& data) noexcept
{
    if (data.zones.empty() || data.zones.front().hits.empty())
        return nullptr;
    // Relies on the hits being sorted from soft to loud.
    const auto& hit = data.zones.front().hits.back();
    return hit.close ? &*hit.close : nullptr;
}

constexpr std::size_t ratioCount = ModalBody::maxModes;
} // namespace

void MembraneDrum::setKernelPath (dsp::modal::KernelPath path) noexcept
{
    // Both bodies get the path, whichever plays now, because configureBodies can switch between
    // them later without setting it again.
    body.setKernelPath (path);
    secondBody.setKernelPath (path);
    membraneBank.setKernelPath (path);
    shellBank.setKernelPath (path);
    dense.setKernelPath (path);
    stickResonance.setKernelPath (path);
    wires.setKernelPath (path);
}

int MembraneDrum::variantFor (int modelIndex) const noexcept
{
    return secondBodyData != nullptr && family == Family::kick && (modelIndex == 1 || modelIndex == 4) ? 1 : 0;
}

juce::String MembraneDrum::bodySource() const
{
    const auto* data = playingData();
    return data != nullptr ? data->source : juce::String();
}

void MembraneDrum::prepareBodies()
{
    // The bodies are handed over afresh below, so the next morph must run even with unchanged
    // settings.
    morphValid = false;
    for (auto* list : { &pitchRatios, &decayRatios, &levelRatios, &scratchPitch, &scratchDecay })
        list->assign (ratioCount, 1.0f);

    // Every tom takes the positions of all four toms' zones.
    basePosition = -1.0f;
    for (auto& slot : colourSlots)
        slot.position = -1.0f;
    std::size_t used = 0;
    // The first usable zone of the family gives the base position; later ones fill the slots until
    // these run out. Zones at 0.3, 0.3, 0.7 and 0.7005 give base 0.3 and one slot at 0.7, because
    // the last lies within 0.001 of it, the same tolerance strikeBody matches with.
    for (const auto& zone : allZones())
    {
        if (pieceInfo (zone.piece).family != family || zone.articulation != Articulation::hit || zone.position < 0.0f)
            continue;
        if (basePosition < 0.0f)
        {
            basePosition = zone.position;
            continue;
        }
        const auto near = [&zone] (float position) { return std::abs (position - zone.position) <= 0.001f; };
        if (near (basePosition) || used == colourSlots.size() ||
            std::any_of (colourSlots.begin(), colourSlots.begin() + static_cast<std::ptrdiff_t> (used),
                         [&near] (const ColourSlot& s) { return near (s.position); }))
            continue;
        colourSlots[used].position = zone.position;
        colourSlots[used].gain = 1.0f;
        colourSlots[used].levels.assign (ratioCount, 1.0f);
        ++used;
    }

    // A drum without a measured body leaves its bodies unprepared: they then neither sound nor strike.
    if (bodyData != nullptr)
    {
        body.prepare (sampleRate);
        body.setBody (bodyData.get());
    }
    if (secondBodyData != nullptr)
    {
        secondBody.prepare (sampleRate);
        secondBody.setBody (secondBodyData.get());
    }
}

void MembraneDrum::configureBodies() noexcept
{
    if (bodyData == nullptr)
        return;
    const int wanted = variantFor (settings.model);
    if (wanted != variant)
    {
        variant = wanted;
        morphValid = false;
    }
    const float pitch = std::exp2 (settings.tune / 12.0f);
    const float glideLimit = family == Family::kick ? 0.26f : (family == Family::snare ? 0.02f : 0.2f);
    for (auto* target : { &body, &secondBody })
    {
        // Negative muffling opens the drum up by lengthening it; positive muffling damps it.
        float extra = 0.0f;
        if (settings.muffling < 0.0f)
        {
            // Muffling is negative here, so the factor exceeds 1: muffling -0.5 with decay 1 gives
            // 1.25.
            target->setShaping (pitch, settings.decay * (1.0f - 0.5f * settings.muffling));
        }
        else
        {
            target->setShaping (pitch, settings.decay);
            extra = settings.muffling * (family == Family::kick ? 34.0f : 20.0f);
        }
        // Sent even when it is 0, so opening the drum replaces damping set earlier. Muffling 0.5
        // sends 17 for a kick and 10 otherwise.
        target->setExtraDamping (extra);
        target->setResponse (2.0f * settings.glide, glideLimit, 0.8f, 1.0f);
        if (target == &secondBody)
            target->setCalibration (0.0f, 1.0f, 0.0f, true);
        else if (family == Family::kick)
            target->setCalibration (0.8f, 1.4f, 0.0008f, true);
        else
            target->setCalibration (0.0f, 1.0f, 0.0f, false);
    }
    applyMorph();
}

void MembraneDrum::applyMorph() noexcept
{
    if (bodyData == nullptr || pitchRatios.size() != ratioCount)
        return;
    if (morphValid && sameMorphFields (settings, morphedSettings) && sameMorphFields (reference, morphedReference))
        return;
    morphValid = true;
    morphedSettings = settings;
    morphedReference = reference;
    ++morphCount;
    const BodyData& data = *playingData();

    PieceSettings anchorSettings = reference;
    // The second body takes kick model 4 as its anchor, whatever model the reference names; model
    // 1 is then morphed from there.
    if (variant == 1)
        anchorSettings.model = family == Family::kick ? 4 : 0;
    const MorphBuild target = BodyMorph::build (family, modelFor (settings.model), settings);
    const MorphBuild anchor = BodyMorph::build (family, modelFor (anchorSettings.model), anchorSettings);
    BodyMorph::Residual residual;
    BodyMorph::compute (anchor, target, data.modes, pitchRatios, decayRatios, levelRatios, residual);
    const std::size_t n = std::min (data.modes.size(), ratioCount);
    const BodyExcitation* loudest = loudestClose (data);
    // Without a close excitation m is 0: part is then never called, the energy sums stay 0 and
    // both energy corrections below drop out. Otherwise earlyAmplitude has to hold at least m
    // entries too.
    const std::size_t m = loudest != nullptr ? std::min (loudest->amplitude.size(), n) : 0;
    const auto part = [loudest] (std::size_t j)
    { return static_cast<double> (loudest->amplitude[j]) + loudest->earlyAmplitude[j]; };

    for (auto& slot : colourSlots)
    {
        if (slot.position < 0.0f)
            continue;
        PieceSettings moved = settings;
        // The strike setting carries the slots along at their distance from the base: base 0.3,
        // slot 0.7 and strike 0.4 give 0.8.
        moved.strike = std::clamp (slot.position + settings.strike - basePosition, 0.0f, 1.0f);
        BodyMorph::Residual slotResidual;
        BodyMorph::compute (anchor, BodyMorph::build (family, modelFor (moved.model), moved), data.modes, scratchPitch,
                            scratchDecay, slot.levels, slotResidual);
        slot.gain = slotResidual.level / std::max (0.001f, residual.level);
        // The colour is relative to the morph at the base position, at the loudest hit's energy.
        double morphed = 0.0, coloured = 0.0;
        for (std::size_t j = 0; j < m; ++j)
        {
            const double e = part (j) * part (j);
            morphed += static_cast<double> (levelRatios[j]) * levelRatios[j] * e;
            coloured += static_cast<double> (slot.levels[j]) * slot.levels[j] * e;
        }
        // Gives the slot's ratios the same energy as the base morph, so the colour changes the
        // balance of the modes while slot.gain carries the level.
        const double q = morphed > 0.0 && coloured > 0.0 ? std::sqrt (morphed / coloured) : 1.0;
        // Dividing by the base ratio makes the colour a factor on top of the morph. It overwrites
        // the levels that q was summed from, so q has to be finished first.
        for (std::size_t j = 0; j < n; ++j)
            slot.levels[j] = static_cast<float> (q * slot.levels[j] / std::max (1.0e-4f, levelRatios[j]));
    }

    double plain = 0.0, morphed = 0.0;
    for (std::size_t j = 0; j < m; ++j)
    {
        const double e = part (j) * part (j);
        plain += e;
        morphed += e * levelRatios[j] * levelRatios[j];
    }
    if (plain > 0.0 && morphed > 0.0)
    {
        // Scales the ratios so that the loudest hit keeps its energy. Two modes of equal energy
        // with ratios 2 and 1 give plain 2, morphed 5 and normal 0.632, which leaves ratios 1.265
        // and 0.632.
        const auto normal = static_cast<float> (std::sqrt (plain / morphed));
        for (std::size_t j = 0; j < n; ++j)
            levelRatios[j] *= normal;
    }
    playing().setMorph ({ pitchRatios.data(), n }, { decayRatios.data(), n }, { levelRatios.data(), n }, residual.level,
                        residual.pitch, residual.decay);
}

void MembraneDrum::strikeBody (const Strike& stroke) noexcept
{
    // Stays null for other articulations, for a stroke without a position and for one at the base
    // position; these play the plain morph with an empty colour and unit gain.
    const ColourSlot* found = nullptr;
    if (stroke.articulation == Articulation::hit && stroke.position >= 0.0f)
        for (const auto& slot : colourSlots)
            if (slot.position >= 0.0f && std::abs (slot.position - stroke.position) <= 0.001f)
                found = &slot;
    auto& target = playing();
    if (found != nullptr)
        target.setStrikeColour (found->levels, found->gain);
    else
        target.setStrikeColour ({}, 1.0f);
    target.strike (stroke.note, stroke.level, settings.variation);
    active = true;
}
} // namespace nq::drums
