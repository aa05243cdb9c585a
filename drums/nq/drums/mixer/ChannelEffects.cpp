/*
 * Runs a signal in place through gate, equaliser, compressor, transient shaper and saturation, in
 * that order. prepare comes first, as it sizes the scratch buffer and fixes the sample rate;
 * configure then turns changed settings into coefficients and gains, and process cuts the signal
 * into chunks for processFront, the equaliser jobs and processBack. A caller that drives these
 * steps itself must keep their order and the chunk limit. Gate and compressor both use the scratch
 * buffer, so its contents do not last from one stage to the next.
 */
#include "nq/drums/mixer/ChannelEffects.h"

#include "nq/drums/mixer/Cookbook.h"
#include "nq/drums/mixer/Saturation.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include <xmmintrin.h>

namespace nq::drums
{
namespace
{
// Both the audio path and equalizerMagnitudeDb ask these two helpers, so a displayed curve leaves
// out a cut exactly when the sound does.
bool lowCutRuns (const EffectSettings& s) noexcept { return s.eqLowCut > 21.0f; }
bool highCutRuns (const EffectSettings& s) noexcept { return s.eqHighCut < 19900.0f; }

// One-pole smoothing factor: after the given time the remaining difference has shrunk to 1/e. For
// 1 ms at 48000 Hz it is exp(-1/48), about 0.979 per sample.
float coefficientFor (double seconds, double sampleRate) noexcept
{
    return static_cast<float> (std::exp (-1.0 / (seconds * sampleRate)));
}

} // namespace

void ChannelEffects::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    // The buffer has at least 64 samples and never shrinks, so chunkLength() can be larger than
    // the block size passed last.
    const auto length = static_cast<std::size_t> (std::max (blockSize, 64));
    if (scratch.size() < length)
        scratch.resize (length);
    std::fill (scratch.begin(), scratch.end(), 0.0f);
    for (auto& gate : gates)
    {
        gate.prepare (sampleRate);
        gate.setAttackMs (0.5);
        gate.setHoldMs (30.0);
        gate.setHysteresisDb (6.0f);
    }
    compressor.prepare (sampleRate);
    compressor.setKneeDb (6.0f);
    coefficient1ms = coefficientFor (0.001, sampleRate);
    coefficient20ms = coefficientFor (0.02, sampleRate);
    coefficient40ms = coefficientFor (0.04, sampleRate);
    coefficient400ms = coefficientFor (0.4, sampleRate);
    coefficient2ms = coefficientFor (0.002, sampleRate);
    // Without this, configure would see equal settings and return early, leaving filter
    // coefficients computed for the old sample rate.
    configured = false;
    configure (EffectSettings (settings));
    reset();
}

void ChannelEffects::reset() noexcept
{
    for (auto& gate : gates)
        gate.reset();
    clearFilters();
    compressor.reset();
    resetTransient();
    // configure leaves this reading alone, so it is cleared here.
    gainReduction.store (0.0f);
}

void ChannelEffects::clearFilters() noexcept
{
    for (auto& chain : equaliser)
        chain.reset();
}

// A gain of 1 is the resting state: the first samples after a reset pass at unchanged level until
// the followers move it.
void ChannelEffects::resetTransient() noexcept
{
    fast = slowAttack = shortRelease = 0.0f;
    transientGain = 1.0f;
}

void ChannelEffects::configure (const EffectSettings& next) noexcept
{
    // Defaulted == compares floats as values, so a NaN always counts as a change.
    if (configured && next == settings)
        return;
    // The old values are needed below to tell a stage that was just switched on from one that was
    // on already.
    const EffectSettings previous = settings;
    const bool first = !configured;
    settings = next;
    configured = true;

    if (first)
    {
        for (auto& gate : gates)
            gate.reset();
        clearFilters();
        compressor.reset();
        resetTransient();
    }
    else
    {
        // A stage that was off still holds the state of whatever it last heard, so it starts
        // afresh when switched on. Stages that stay on keep their state, so moving a control does
        // not interrupt the running sound.
        if (settings.gate && !previous.gate)
            for (auto& gate : gates)
                gate.reset();
        if (settings.eq && !previous.eq)
            clearFilters();
        if (settings.comp && !previous.comp)
            compressor.reset();
        if (settings.trans && !previous.trans)
            resetTransient();
    }

    for (auto& gate : gates)
    {
        gate.setThresholdDb (settings.gateThreshold);
        gate.setReleaseMs (settings.gateRelease);
    }
    // Both channels get the same coefficients but keep separate filter memories. The curve index
    // is also the section index in the chain.
    const EqualizerCurve curve = makeEqualizerCurve (settings, sampleRate);
    for (auto& chain : equaliser)
        for (std::size_t i = 0; i < curve.size(); ++i)
            chain.setCoefficients (i, curve[i]);
    compressor.setThresholdDb (settings.compThreshold);
    compressor.setRatio (std::max (settings.compRatio, 1.0f));
    compressor.setAttackMs (settings.compAttack);
    compressor.setReleaseMs (settings.compRelease);
    compressor.setMakeupGainDb (settings.compMakeup);
    satDrive = std::pow (10.0f, settings.satDrive / 20.0f);
    // Takes back 55 % of the drive in dB. A drive of 12 dB gives satDrive 3.98 and an output of
    // -6.6 dB, or 0.468.
    satOutput = std::pow (10.0f, -0.55f * settings.satDrive / 20.0f);
}

ChannelEffects::EqualizerCurve ChannelEffects::makeEqualizerCurve (const EffectSettings& s, double rate) noexcept
{
    // The upper limit keeps each corner below half the sample rate: at 44100 Hz a 20 kHz setting
    // becomes 19845 Hz.
    auto w = [rate] (double f) { return cookbook::omega (std::clamp (f, 10.0, 0.45 * rate), rate); };
    // The floor of 0.1 prevents a division by zero when q is 0 or negative.
    auto alphaQ = [] (double omega, float q)
    { return std::sin (omega) / (2.0 * (q <= 0.1f ? 0.1 : static_cast<double> (q))); };
    EqualizerCurve curve;
    const double low = w (s.eqLowCut), high = w (s.eqHighCut);
    // Dividing by 1.414 means a Q of about 0.707, the flattest passband for a second-order cut.
    // The cuts must stay at indices 0 and 5, because the section ranges elsewhere drop them by
    // shortening either end.
    curve[0] = cookbook::highPass (low, std::sin (low) / 1.414);
    const double w1 = w (s.bands[0].freq), w2 = w (s.bands[1].freq), w3 = w (s.bands[2].freq), w4 = w (s.bands[3].freq);
    curve[1] = cookbook::lowShelf (w1, s.bands[0].gain, alphaQ (w1, s.bands[0].q));
    curve[2] = cookbook::peaking (w2, s.bands[1].gain, alphaQ (w2, s.bands[1].q));
    curve[3] = cookbook::peaking (w3, s.bands[2].gain, alphaQ (w3, s.bands[2].q));
    curve[4] = cookbook::highShelf (w4, s.bands[3].gain, alphaQ (w4, s.bands[3].q));
    curve[5] = cookbook::lowPass (high, std::sin (high) / 1.414);
    return curve;
}

// Evaluates each section's transfer function on the unit circle and adds the decibels, since the
// sections run in series. The curve must come from the same settings and rate; whether the
// equaliser is switched on is not looked at.
float ChannelEffects::equalizerMagnitudeDb (const EqualizerCurve& curve, const EffectSettings& s, double frequency,
                                            double rate) noexcept
{
    const double w = cookbook::omega (frequency, rate);
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = std::polar (1.0, -2.0 * w);
    const std::size_t first = lowCutRuns (s) ? 0 : 1;
    const std::size_t last = highCutRuns (s) ? 5 : 4;
    double sum = 0.0;
    for (std::size_t i = first; i <= last; ++i)
    {
        const auto& c = curve[i];
        // std::norm is the squared magnitude, hence 10 and not 20 times the logarithm below: a
        // ratio of 4 reads 6.02 dB. A section with a true zero counts as -120 dB instead of minus
        // infinity.
        const double numerator =
            std::norm (static_cast<double> (c.b0) + static_cast<double> (c.b1) * z1 + static_cast<double> (c.b2) * z2);
        const double denominator = std::norm (1.0 + static_cast<double> (c.a1) * z1 + static_cast<double> (c.a2) * z2);
        sum += numerator <= 0.0 || denominator <= 0.0 ? -120.0 : 10.0 * std::log10 (numerator / denominator);
    }
    return static_cast<float> (sum);
}

void ChannelEffects::process (float* left, float* right, int numSamples) noexcept
{
    // An empty scratch buffer means prepare has not run; the chunk would then be 0 and the loop
    // below would never advance.
    if (!isActive() || left == nullptr || numSamples < 1 || scratch.empty())
        return;
    const int chunk = static_cast<int> (scratch.size());
    // With a 512-sample buffer, 1200 samples run as 512, 512 and 176. Filter and follower state
    // carries over between chunks.
    for (int offset = 0; offset < numSamples; offset += chunk)
    {
        const int n = std::min (chunk, numSamples - offset);
        float* const l = left + offset;
        float* const r = right != nullptr ? right + offset : nullptr;
        processFront (l, r, n);
        std::array<ChainJob<6>, 2> jobs;
        const std::size_t count = equaliserJobs (l, r, jobs.data());
        for (std::size_t j = 0; j < count; ++j)
            jobs[j].chain->process (jobs[j].indices, jobs[j].count, jobs[j].samples, n);
        processBack (l, r, n);
    }
}

void ChannelEffects::processFront (float* left, float* right, int numSamples) noexcept
{
    // A chunk longer than the scratch buffer is left ungated, because the key would not fit;
    // process never passes one.
    if (!settings.gate || left == nullptr || numSamples < 1 || numSamples > chunkLength())
        return;
    const auto n = static_cast<std::size_t> (numSamples);
    const std::span<float> l (left, n);
    const std::span<float> key (scratch.data(), n);
    if (right != nullptr)
    {
        const std::span<float> r (right, n);
        // The key takes the louder side of each sample with its sign: -0.5 and 0.3 give -0.5.
        // Feeding both gates the same key makes them open and close together, which keeps the
        // stereo image still.
        for (std::size_t k = 0; k < n; ++k)
            key[k] = std::abs (l[k]) < std::abs (r[k]) ? r[k] : l[k];
        gates[0].process (l, key);
        gates[1].process (r, key);
    }
    else
    {
        std::copy (l.begin(), l.end(), key.begin());
        gates[0].process (l, key);
    }
}

std::size_t ChannelEffects::equaliserJobs (float* left, float* right, ChainJob<6>* jobs) noexcept
{
    if (!settings.eq || left == nullptr)
        return 0;
    // Static because the jobs keep pointers into this array after the function has returned.
    static constexpr std::array<std::size_t, 6> sections { 0, 1, 2, 3, 4, 5 };
    const std::size_t first = lowCutRuns (settings) ? 0 : 1;
    const std::size_t last = highCutRuns (settings) ? 5 : 4;
    // With the low cut idle and the high cut running, first is 1 and last is 5, so the job lists
    // the five sections 1 to 5.
    jobs[0] = { &equaliser[0], sections.data() + first, last - first + 1, left };
    if (right == nullptr)
        return 1;
    jobs[1] = { &equaliser[1], sections.data() + first, last - first + 1, right };
    return 2;
}

void ChannelEffects::processBack (float* left, float* right, int numSamples) noexcept
{
    // Each stage checks its own switch, so this order holds for whichever of them are on.
    processCompressor (left, right, numSamples);
    processTransientStage (left, right, numSamples);
    processSaturation (left, right, numSamples);
}

void ChannelEffects::processCompressor (float* left, float* right, int numSamples) noexcept
{
    if (!settings.comp || left == nullptr || numSamples < 1 || numSamples > chunkLength())
        return;
    const auto n = static_cast<std::size_t> (numSamples);
    const std::span<float> l (left, n);
    if (right != nullptr)
    {
        compressor.process (l, std::span<float> (right, n));
    }
    else
    {
        // The compressor works on two channels, so mono passes a copy as the second one and
        // discards what becomes of it.
        const std::span<float> key (scratch.data(), n);
        std::copy (l.begin(), l.end(), key.begin());
        compressor.process (l, key);
    }
    const float reduction = compressor.getCurrentGainReductionDb();
    float stored = gainReduction.load();
    // Keeps the deepest value: -5 replaces -3, while -2 leaves it. If a reader clears the value in
    // between, the exchange fails and reloads stored with 0, and the comparison is made again
    // against that.
    while (reduction < stored && !gainReduction.compare_exchange_weak (stored, reduction))
    {
    }
}

void ChannelEffects::processTransientStage (float* left, float* right, int numSamples) noexcept
{
    if (settings.trans && left != nullptr && numSamples > 0)
    {
        processTransient (left, right, numSamples);
        recoverTransient();
    }
}

// One test covers all four values, because a NaN or infinity in any of them makes the sum
// non-finite. It runs once per chunk, not per sample.
void ChannelEffects::recoverTransient() noexcept
{
    // The followers are recursions: one NaN or infinite sample would stay in them for good.
    if (!std::isfinite (fast + slowAttack + shortRelease + transientGain))
        resetTransient();
}

void ChannelEffects::processSaturation (float* left, float* right, int numSamples) noexcept
{
    if (!settings.sat || left == nullptr || numSamples < 1)
        return;
    saturate (left, numSamples, satDrive, satOutput);
    if (right != nullptr)
        saturate (right, numSamples, satDrive, satOutput);
}

// Needs four different strips, each with isPlainTransient() true and a non-null left pointer; none
// of this is checked here. State is loaded into one lane per strip and written back after the
// loop, so a strip given twice would keep only the later lane's result.
void ChannelEffects::processPlainTransientFour (const std::array<ChannelEffects*, 4>& strips,
                                                const std::array<float*, 4>& left, const std::array<float*, 4>& right,
                                                int numSamples) noexcept
{
    auto lanes = [&strips] (auto field)
    { return _mm_setr_ps (field (*strips[0]), field (*strips[1]), field (*strips[2]), field (*strips[3])); };
    __m128 fast = lanes ([] (const ChannelEffects& e) { return e.fast; });
    __m128 slowAttack = lanes ([] (const ChannelEffects& e) { return e.slowAttack; });
    __m128 shortRelease = lanes ([] (const ChannelEffects& e) { return e.shortRelease; });
    __m128 gain = lanes ([] (const ChannelEffects& e) { return e.transientGain; });
    const __m128 c1 = lanes ([] (const ChannelEffects& e) { return e.coefficient1ms; });
    const __m128 c20 = lanes ([] (const ChannelEffects& e) { return e.coefficient20ms; });
    const __m128 c40 = lanes ([] (const ChannelEffects& e) { return e.coefficient40ms; });
    const __m128 c400 = lanes ([] (const ChannelEffects& e) { return e.coefficient400ms; });
    const __m128 c2 = lanes ([] (const ChannelEffects& e) { return e.coefficient2ms; });
    // -0.0f has just the sign bit set, so and-not with it yields the absolute value.
    const __m128 one = _mm_set1_ps (1.0f), sign = _mm_set1_ps (-0.0f);
    // A mono lane reads its one channel twice: the larger of two equal levels is that level.
    std::array<float*, 4> second;
    for (std::size_t i = 0; i < 4; ++i)
        second[i] = right[i] != nullptr ? right[i] : left[i];
    // Comparison masks are all ones or all zeros per lane, so and/and-not/or picks one of the two
    // values without a branch.
    auto select = [] (__m128 mask, __m128 whenTrue, __m128 whenFalse)
    { return _mm_or_ps (_mm_and_ps (mask, whenTrue), _mm_andnot_ps (mask, whenFalse)); };
    auto follow = [&select] (__m128& e, __m128 v, __m128 rising, __m128 falling)
    { e = _mm_add_ps (v, _mm_mul_ps (_mm_sub_ps (e, v), select (_mm_cmplt_ps (e, v), rising, falling))); };
    for (int k = 0; k < numSamples; ++k)
    {
        const __m128 l = _mm_setr_ps (left[0][k], left[1][k], left[2][k], left[3][k]);
        const __m128 r = _mm_setr_ps (second[0][k], second[1][k], second[2][k], second[3][k]);
        const __m128 levelLeft = _mm_andnot_ps (sign, l), levelRight = _mm_andnot_ps (sign, r);
        // Picks the left level on a tie or a NaN, the same choice std::max makes in
        // processTransient.
        const __m128 v = select (_mm_cmplt_ps (levelLeft, levelRight), levelRight, levelLeft);
        // The followers run although they do not affect the gain here, so their levels are current
        // once an amount is turned up.
        follow (fast, v, c1, c400);
        follow (slowAttack, v, c20, c400);
        follow (shortRelease, v, c1, c40);
        // At zero amounts the target is 1, so the gain just glides back from any earlier shaping
        // and no logarithms are needed.
        gain = _mm_add_ps (one, _mm_mul_ps (_mm_sub_ps (gain, one), c2));
        alignas (16) float outLeft[4], outRight[4];
        _mm_store_ps (outLeft, _mm_mul_ps (l, gain));
        _mm_store_ps (outRight, _mm_mul_ps (r, gain));
        for (std::size_t i = 0; i < 4; ++i)
        {
            left[i][k] = outLeft[i];
            if (right[i] != nullptr)
                right[i][k] = outRight[i];
        }
    }
    alignas (16) float f[4], s[4], h[4], g[4];
    _mm_store_ps (f, fast);
    _mm_store_ps (s, slowAttack);
    _mm_store_ps (h, shortRelease);
    _mm_store_ps (g, gain);
    for (std::size_t i = 0; i < 4; ++i)
    {
        strips[i]->fast = f[i];
        strips[i]->slowAttack = s[i];
        strips[i]->shortRelease = h[i];
        strips[i]->transientGain = g[i];
        strips[i]->recoverTransient();
    }
}

void ChannelEffects::processTransient (float* left, float* right, int numSamples) noexcept
{
    // With transAttack 0.5, a is 1: when fast is twice slowAttack the logarithm gives one octave
    // and the gain heads for 2, about +6 dB.
    const float a = 2.0f * settings.transAttack;
    const float s = 2.0f * settings.transSustain;
    const bool shaping = a != 0.0f || s != 0.0f;
    // 6.0206 dB is one doubling, so the limit is about 2.99 octaves, a gain between 0.126 and
    // 7.94.
    constexpr float maxOctaves = 18.0f / 6.0205999f; // 18 dB
    auto follow = [] (float& e, float v, float rising, float falling) { e = v + (e - v) * (e < v ? rising : falling); };
    for (int k = 0; k < numSamples; ++k)
    {
        float v = std::abs (left[k]);
        if (right != nullptr)
            v = std::max (v, std::abs (right[k]));
        // fast and slowAttack differ in rise time alone, so their ratio exceeds 1 at an onset and
        // marks the attack. fast and shortRelease rise alike but fall at 400 and 40 ms, so their
        // ratio grows in the tail and marks the sustain.
        follow (fast, v, coefficient1ms, coefficient400ms);
        follow (slowAttack, v, coefficient20ms, coefficient400ms);
        follow (shortRelease, v, coefficient1ms, coefficient40ms);
        // The gain in octaves of amplitude: two logarithms of level ratios and one power of two
        // instead of three decibel readings and a power of ten. At zero amounts the target is 1.
        float target = 1.0f;
        if (shaping)
        {
            // The floor of 1e-5 keeps zero out of the logarithm and the division. In silence all
            // levels sit on it, the ratios are 1 and the target stays 1.
            const float f = std::max (fast, 1e-5f);
            const float octaves =
                a * std::log2 (f / std::max (slowAttack, 1e-5f)) + s * std::log2 (f / std::max (shortRelease, 1e-5f));
            target = std::exp2 (std::clamp (octaves, -maxOctaves, maxOctaves));
        }
        // Gliding to the target over 2 ms keeps gain jumps from being heard as clicks. One gain
        // serves both channels, so the stereo balance does not shift.
        transientGain = target + (transientGain - target) * coefficient2ms;
        left[k] *= transientGain;
        if (right != nullptr)
            right[k] *= transientGain;
    }
}
} // namespace nq::drums
