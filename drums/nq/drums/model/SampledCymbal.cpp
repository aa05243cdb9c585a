/*
 * Plays recorded cymbal strokes on a pool of voices, bent towards the current settings by playback
 * rate, damping and a shelf filter. configure derives these three from the distance between the
 * settings and the reference, so the reference has to be set first. strike picks a recording and
 * fills a voice; render advances the voices, mixes them and filters the sum. A voice is free when
 * its hit is null, and pedal, choke and later strokes act on a sounding one only by raising its
 * damping.
 */
#include "nq/drums/model/SampledCymbal.h"

#include "nq/dsp/generators/Lcg32.h"
#include "nq/dsp/generators/RandomUnit.h"

#include "nq/drums/model/ContactTime.h"
#include "nq/drums/model/CymbalPhysics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::drums
{
namespace
{
using std::numbers::pi;
// The square root of 1e-9, the power below which hitLevel uses it, so the level runs on without a
// jump at that threshold.
constexpr float quietestLevel = 3.1622778e-5f;

std::span<const CymbalModel> catalogFor (Piece piece) noexcept
{
    switch (piece)
    {
        case Piece::hihat: return hihatModels();
        case Piece::ride: return rideModels();
        default: return crashModels();
    }
}

// An index outside the catalog takes the first or last row. The catalog must not be empty.
const CymbalModel& rowAt (std::span<const CymbalModel> catalog, int model) noexcept
{
    return catalog[static_cast<std::size_t> (std::clamp (model, 0, static_cast<int> (catalog.size()) - 1))];
}

double stickLevelAt6k (int stick) noexcept
{
    const auto sticks = handSticks();
    const auto& data =
        stickData (sticks[static_cast<std::size_t> (std::clamp (stick, 0, static_cast<int> (sticks.size()) - 1))]);
    return ContactTime::contactLevel (6000.0, 0.5 * ContactTime::contactSeconds (data));
}

// The geometric mean of the two decay figures, so both count by ratio: 8 and 2 give 4, not 5.
double geometricDecay (const CymbalSpec& spec) noexcept
{
    const auto [low, high] = cymbalDecay (spec);
    return std::sqrt (low * high);
}

// The recording's level relative to its zone, which puts it on the scale of a stroke's level in
// strike.
float hitLevel (const SampleHit& hit, const SampleZone& zone) noexcept
{
    const float own = hit.power < 1.0e-9f ? quietestLevel : std::sqrt (hit.power);
    return own / zone.level;
}
} // namespace

SampledCymbal::SampledCymbal (Piece p, Family f, std::shared_ptr<const SamplePiece> samples)
    : piece (p), family (f), sampleSet (std::move (samples))
{
    jassert (sampleSet != nullptr);
}

// Clearing hit is enough to free a voice, since strike writes every field when it takes one.
// Forgetting the previous hit lets the first stroke afterwards use any recording.
void SampledCymbal::freeVoices() noexcept
{
    for (auto& voice : voices)
        voice.hit = nullptr;
    for (auto& shelf : shelves)
        shelf.reset();
    previousHit = nullptr;
}

void SampledCymbal::prepare (double rate)
{
    randomStart.restart (randomState); // the same strokes after a preparation vary alike
    sampleRate = rate;
    // Source frames per output sample at the recorded pitch: a 44100 Hz set at 48000 Hz steps by
    // 0.91875. Tuning and the shelf's coefficients for the new rate come from configure, which
    // therefore has to follow.
    step = sampleSet->sampleRate / sampleRate;
    freeVoices();
}

void SampledCymbal::reset() { freeVoices(); }

// Changes to step and the shelf reach voices already sounding; damping and variation take effect
// with the next stroke.
void SampledCymbal::configure (const PieceSettings& settings)
{
    const auto catalog = catalogFor (piece);
    const auto& referenceRow = rowAt (catalog, reference.model);
    const auto& currentRow = rowAt (catalog, settings.model);
    const auto referenceSpec = cymbalSpecFor (referenceRow, reference.weight);
    const auto currentSpec = cymbalSpecFor (currentRow, settings.weight);

    // A thicker or smaller plate rings higher.
    const double size = referenceSpec.radius / currentSpec.radius;
    // Pitch rises with thickness and with the inverse square of the radius: 1.2 times as thick and
    // 10% smaller gives 1.2 * 1.235 = 1.48. The clamp limits how far a recording is stretched.
    const double ratio = std::clamp (currentSpec.thickness / referenceSpec.thickness * size * size, 0.6, 1.7);
    step = sampleSet->sampleRate / sampleRate * ratio * std::pow (2.0, static_cast<double> (settings.tune) / 12.0);

    // A cymbal that rings shorter than the recorded one gets the difference as damping.
    const double e = geometricDecay (referenceSpec);
    // With e = 4 and a current decay of 2, shorter is 2 and the damping 6.9 / 4 = 1.73 per second.
    // Above 3 it stays at the value reached there, since (3 - 1) * 6.9 = 13.8. A longer-ringing
    // cymbal gets none: damping can't lengthen a recording.
    const double shorter = e / geometricDecay (currentSpec);
    double compensation = 0.0;
    if (shorter > 3.0)
        compensation = 13.8 / std::max (0.2, e);
    else if (shorter > 1.0)
        compensation = (shorter - 1.0) * 6.9 / std::max (0.2, e);

    // A decay of 0.5 adds 2 per second and 0.1 adds 18, where the lower branch holds it, so zero
    // is never divided by. Settings of 1 and above add nothing.
    double decaySetting = 0.0;
    if (settings.decay < 0.1f)
        decaySetting = 18.0;
    else if (settings.decay < 1.0f)
        decaySetting = 2.0 * (1.0 / static_cast<double> (settings.decay) - 1.0);

    damping = static_cast<float> (compensation + decaySetting);
    variation = settings.variation;

    // In decibels: the new stick's level at 6 kHz against the reference stick's, less 5 per unit
    // of extra hammering and 3 per unit of extra lathing. Equal settings give 0, which leaves the
    // shelf off.
    const double tilt =
        20.0 * std::log10 (std::max (0.001, stickLevelAt6k (settings.stick) / stickLevelAt6k (reference.stick))) -
        5.0 * (currentRow.hammering - referenceRow.hammering) - 3.0 * (currentRow.lathing - referenceRow.lathing);
    setTilt (static_cast<float> (tilt));
}

void SampledCymbal::setTilt (float db) noexcept
{
    if (db < -10.0f || db > 6.0f)
    {
        db = std::clamp (db, -10.0f, 6.0f);
        shelfOn = true;
    }
    else
    {
        shelfOn = std::abs (db) > 0.05f;
    }

    if (!shelfOn)
    {
        for (auto& shelf : shelves)
            shelf.setCoefficients ({});
        return;
    }

    // A high shelf at 3 kHz, each coefficient divided by a0. Low frequencies pass at gain 1 and
    // the top at a squared, hence the 40: 6 dB gives a = 1.41 and a top gain of 2.
    const double a = std::pow (10.0, static_cast<double> (db) / 40.0);
    const double w0 = 2.0 * pi * 3000.0 / sampleRate;
    const double alpha = std::sin (w0) / 1.414;
    const double c = std::cos (w0);
    const double root = 2.0 * std::sqrt (a) * alpha;
    const double a0 = (a + 1.0) - (a - 1.0) * c + root;
    for (auto& shelf : shelves)
        shelf.setCoefficients ({ static_cast<float> (a * ((a + 1.0) + (a - 1.0) * c + root) / a0),
                                 static_cast<float> (-2.0 * a * ((a - 1.0) + (a + 1.0) * c) / a0),
                                 static_cast<float> (a * ((a + 1.0) + (a - 1.0) * c - root) / a0),
                                 static_cast<float> (2.0 * ((a - 1.0) - (a + 1.0) * c) / a0),
                                 static_cast<float> (((a + 1.0) - (a - 1.0) * c - root) / a0) });
}

float SampledCymbal::draw() noexcept
{
    randomState = dsp::generators::Lcg32::advance (randomState);
    return dsp::generators::toUnitFloat (randomState);
}

float SampledCymbal::random() noexcept { return draw() - 0.5f; }

// Taking the larger rate means a gentler fade never slows one already under way.
void SampledCymbal::fade (Voice& voice, float rate) noexcept { voice.damping = std::max (voice.damping, rate); }

void SampledCymbal::strike (const Strike& stroke)
{
    int note = stroke.note;
    // Other articulations keep their note, and if no zone serves it the stroke is dropped below
    // before any voice, draw or previous hit is touched. When several bow zones match, the last
    // one wins.
    if (!sampleSet->hasZone (note))
    {
        if (stroke.articulation == Articulation::footSplash)
        {
            note = 46;
        }
        else if (stroke.articulation == Articulation::hit || stroke.articulation == Articulation::bell)
        {
            // A bell or bow stroke the set lacks plays its bow recordings.
            for (const auto& zone : sampleSet->zones)
                if (const int first = zone.notes.front(); first == 51 || first == 76 || first == 79)
                    note = first;
        }
    }
    const SampleZone* zone = sampleSet->zoneFor (note);
    if (zone == nullptr)
        return;

    const auto& hits = zone->hits;
    const int n = static_cast<int> (hits.size());
    int best = 0;
    // A zone needs at least one hit. Of two equally near recordings the earlier is kept.
    float bestDistance = std::abs (hitLevel (hits[0], *zone) - stroke.level);
    for (int h = 1; h < n; ++h)
        if (const float distance = std::abs (hitLevel (hits[static_cast<std::size_t> (h)], *zone) - stroke.level);
            distance < bestDistance)
        {
            best = h;
            bestDistance = distance;
        }
    const auto& nearest = hits[static_cast<std::size_t> (best)];
    // The peak to aim for comes from the nearest recording, even if a neighbour is played, so
    // variation changes the timbre more than the loudness. Level 0.4, peak 0.5 and a stroke of 0.6
    // give 0.5 * 1.5 = 0.75.
    const float target =
        nearest.peak * std::clamp (stroke.level / std::max (0.001f, hitLevel (nearest, *zone)), 0.5f, 2.0f);

    int chosen = best;
    // From three recordings on, lo to hi spans at least two, so stepping off the previous hit
    // always finds another. With best 2 of 5, spread 1 and a draw of 0.5, the range is 1 to 3 and
    // chosen is 1 + int (1.5) = 2.
    if (n >= 3)
    {
        const int spread = variation > 0.6f ? 2 : 1;
        const int lo = std::max (0, best - spread);
        const int hi = std::min (n - 1, best + spread);
        if (variation > 0.0f)
            chosen = std::clamp (lo + static_cast<int> (static_cast<float> (hi - lo + 1) * draw()), lo, hi);
        if (&hits[static_cast<std::size_t> (chosen)] == previousHit)
            chosen = chosen < hi ? chosen + 1 : lo;
    }
    const SampleHit* hit = &hits[static_cast<std::size_t> (chosen)];
    previousHit = hit;

    bool pedalDamped = false;
    if (piece == Piece::hihat)
    {
        // A closing stroke damps the open voices at 230 per second, gone in about 40 ms; another
        // open stroke at 55 takes about 170 ms. Closed strokes aren't marked pedalDamped, so later
        // strokes and the pedal let them ring out.
        const bool closed = note == 22 || note == 42 || note == 44 || stroke.articulation == Articulation::pedal;
        for (auto& voice : voices)
            if (voice.hit != nullptr && voice.pedalDamped)
                fade (voice, closed ? 230.0f : 55.0f);
        pedalDamped = !closed;
    }
    else
    {
        // Each new stroke adds 0.5 per second to the older voices up to 5, so fast rolls don't
        // pile up: 4.8 becomes 5, while a choked voice at 70 stays there.
        for (auto& voice : voices)
            if (voice.hit != nullptr)
                voice.damping = std::min (std::max (5.0f, voice.damping), voice.damping + 0.5f);
    }

    Voice* slot = nullptr;
    for (auto& voice : voices)
        if (voice.hit == nullptr)
        {
            slot = &voice;
            break;
        }
    if (slot == nullptr)
    {
        // Take over the quietest voice, weighting each by how much of its recording is left.
        float quietest = 0.0f;
        for (auto& voice : voices)
        {
            // Squared below, so a voice halfway through its recording counts a quarter and is
            // taken before a fresh one equally loud.
            const float left = 1.0f - static_cast<float> (voice.position / std::max (voice.hit->frames, 1));
            const float loudness = voice.gain * voice.hit->peak * voice.envelope * left * left;
            if (slot == nullptr || loudness < quietest)
            {
                slot = &voice;
                quietest = loudness;
            }
        }
    }

    const float spreadGain = 1.0f + random() * 0.1f * variation;
    slot->hit = hit;
    slot->position = 0.0;
    slot->envelope = 1.0f;
    slot->damping = damping;
    slot->pedalDamped = pedalDamped;
    slot->gain = std::clamp (target / std::max (1.0e-6f, hit->peak), 0.35f, 3.0f) * spreadGain;
}

// Catmull-Rom cubic: t = 0 gives x[i] and t = 1 gives x[i + 1]. The first frame stands in for the
// one before it, and zeros follow the last. index must lie within the frames.
float SampledCymbal::interpolate (const float* x, int i, int frames, float t) noexcept
{
    const float xm1 = x[i > 0 ? i - 1 : 0];
    const float x0 = x[i];
    const float x1 = i + 1 < frames ? x[i + 1] : 0.0f;
    const float x2 = i + 2 < frames ? x[i + 2] : 0.0f;
    return x0 + t * (0.5f * (x1 - xm1) +
                     t * ((xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2) + t * 0.5f * (3.0f * (x0 - x1) + x2 - xm1)));
}

void SampledCymbal::render (const PieceBuffers& buffers, int numSamples)
{
    const bool three = sampleSet->hasCloseChannel;
    const int leftChannel = three ? 1 : 0;
    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (256, numSamples - done);
        std::array<float, 256> c {}, l {}, r {};

        for (auto& voice : voices)
        {
            if (voice.hit == nullptr)
                continue;
            const SampleHit& hit = *voice.hit;
            const float* left = hit.channel (leftChannel);
            const float* right = hit.channel (leftChannel + 1);
            const float* close = three ? hit.channel (0) : nullptr;
            // The envelope's factor per output sample: 230 per second at 48 kHz gives about
            // 0.9952. Once per chunk will do, as damping doesn't change during render.
            const float factor = voice.damping > 0.0f
                                     ? static_cast<float> (std::exp (-static_cast<double> (voice.damping) / sampleRate))
                                     : 1.0f;
            for (int k = 0; k < n; ++k)
            {
                // Compared before the cast: a position past any int would wrap to a negative index.
                if (!(voice.position < static_cast<double> (hit.frames)))
                {
                    voice.hit = nullptr;
                    break;
                }
                const auto i = static_cast<int> (voice.position);
                const auto t = static_cast<float> (voice.position - i);
                const float m = voice.envelope * voice.gain;
                voice.envelope *= factor;
                const auto s = static_cast<std::size_t> (k);
                l[s] += m * interpolate (left, i, hit.frames, t);
                r[s] += m * interpolate (right, i, hit.frames, t);
                if (close != nullptr)
                    c[s] += m * interpolate (close, i, hit.frames, t);
                voice.position += step;
            }
            // 80 dB below its start a voice is given up, though its recording may have frames
            // left.
            if (voice.envelope < 1.0e-4f)
                voice.hit = nullptr;
        }

        for (int k = 0; k < n; ++k)
        {
            const auto s = static_cast<std::size_t> (k);
            // A set without a close channel lends its stereo pair, at half the level the far
            // buffer gets.
            float closeSample = three ? c[s] : 0.25f * (l[s] + r[s]);
            float leftSample = l[s], rightSample = r[s];
            if (shelfOn)
            {
                // One filter per channel, since each carries its own past samples.
                closeSample = shelves[0].processSample (closeSample);
                leftSample = shelves[1].processSample (leftSample);
                rightSample = shelves[2].processSample (rightSample);
            }
            const int out = done + k;
            buffers.close[out] += closeSample;
            buffers.far[out] += 0.5f * (leftSample + rightSample);
            // The left pointer answers for both overheads: when it is set, the right one must be
            // too.
            if (buffers.overheadLeft != nullptr)
            {
                buffers.overheadLeft[out] += leftSample;
                buffers.overheadRight[out] += rightSample;
            }
        }
        done += n;
    }
}

void SampledCymbal::setPedal (float position)
{
    // A negative position puts the pedal back to 0 without damping anything.
    if (position < 0.0f)
    {
        pedal = 0.0f;
        return;
    }
    position = std::min (position, 1.0f);
    // Only a closing movement past halfway damps, and only open strokes. The rate runs from 69 per
    // second just above 0.5 to 230 at 1, the same as a closed stroke's.
    if (piece == Piece::hihat && position > 0.5f && position > pedal)
        for (auto& voice : voices)
            if (voice.hit != nullptr && voice.pedalDamped)
                fade (voice, (0.3f + 1.4f * (position - 0.5f)) * 230.0f);
    pedal = position;
}

// The voices fade at 70 per second at least, about 130 ms to the cut-off in render, so the piece
// stays active for a while after a choke.
void SampledCymbal::choke()
{
    for (auto& voice : voices)
        if (voice.hit != nullptr)
            fade (voice, 70.0f);
}

bool SampledCymbal::isActive() const
{
    return std::any_of (voices.begin(), voices.end(), [] (const Voice& voice) { return voice.hit != nullptr; });
}
} // namespace nq::drums
