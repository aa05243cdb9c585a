/*
 * Resynthesises measured hits for three microphones as decaying modes plus noise shaped band by
 * band. play() puts a hit into one of four slots, tunes the noise filters and plucks the modal
 * banks; render() lets the banks sound and adds filtered noise, whose levels updateEnvelopes()
 * works out from the slots every 32 samples. Overlapping hits share one set of filters and one
 * noise source, so for the noise only their levels are mixed. prepare() comes before the first
 * hit, and a hit's data stays in use until its slot is freed.
 */
#include "nq/drums/model/MeasuredVoice.h"

#include "nq/dsp/generators/RandomUnit.h"
#include "nq/dsp/generators/Xorshift32.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::drums
{
namespace
{
using std::numbers::pi;
// Q of each of the two band-pass sections in series. The coefficients and the power sum in
// configureBands() both use it, so the gain follows a change here.
constexpr double q = 2.78208;
} // namespace

void MeasuredVoice::prepare (double rate)
{
    sampleRate = rate;
    for (auto& bank : banks)
        bank.prepare (rate, maxModes);
    // With no bands on record, the next hit that has bands designs its filters for the new rate.
    bandCount = 0;
    centre.fill (0.0f);
    reset();
}

void MeasuredVoice::reset() noexcept
{
    for (auto& slot : slots)
        slot = {};
    for (auto& bank : banks)
        bank.reset();
    for (auto& mic : microphones)
        mic = {};
    // Far above the 0.1 s limit in render() and isActive(), so the noise loop stays off until
    // play() sets this to zero.
    silenceTime = 1.0e9f;
}

const MeasuredSignal& MeasuredVoice::signalOf (const MeasuredHit& hit, int microphone) noexcept
{
    return microphone == 0 ? hit.close : microphone == 1 ? hit.second : hit.far;
}

void MeasuredVoice::play (const MeasuredHit& hit, float level, float farGain) noexcept
{
    // The search for a free slot starts at nextSlot and wraps round. With nextSlot 2 and slots 2
    // and 3 busy, a free slot 0 is taken and nextSlot becomes 1. With all four busy, the hit at
    // nextSlot is replaced.
    int chosen = nextSlot;
    for (int k = 0; k < slotCount; ++k)
        if (const int index = (nextSlot + k) % slotCount; !slots[static_cast<std::size_t> (index)].active)
        {
            chosen = index;
            break;
        }
    nextSlot = (chosen + 1) % slotCount;
    slots[static_cast<std::size_t> (chosen)] = { &hit, level, 0.0, 1.0f, true, farGain };

    // The close microphone's band centres tune the filters of all three microphones, also for hits
    // still sounding.
    configureBands (hit.close);

    for (int m = 0; m < 3; ++m)
    {
        const auto& modes = signalOf (hit, m).modes;
        if (modes.empty())
            continue;
        const std::size_t n = std::min (maxModes, modes.size());
        std::array<dsp::modal::Mode, maxModes> loaded {};
        std::array<float, maxModes> amplitudes {};
        for (std::size_t k = 0; k < n; ++k)
        {
            const auto& record = modes[k];
            // A mode falls by 60 dB, a factor of 1000, in t60 seconds, so its rate is ln 1000 =
            // 6.91 over t60. A t60 of 0.5 s with decayScale 2 becomes 1 s, or 6.91 per second
            // before extra damping.
            const double t60 = static_cast<double> (record.t60) * static_cast<double> (shaping.decayScale);
            loaded[k] = { static_cast<double> (shaping.pitch) * static_cast<double> (record.frequency),
                          6.91 / t60 + static_cast<double> (shaping.extraDecay) + static_cast<double> (extraDamping),
                          0.0, 1.0f, 0.0f };
            amplitudes[k] = level * record.amplitude;
        }
        auto& bank = banks[static_cast<std::size_t> (m)];
        bank.setModes ({ loaded.data(), n });
        bank.pluck (std::span<const float> (amplitudes.data(), n));
    }
    // render() decrements before it tests, so zero makes the very next sample read the new hit's
    // envelope.
    updateCounter = 0;
    silenceTime = 0.0f;
}

void MeasuredVoice::configureBands (const MeasuredSignal& signal) noexcept
{
    const int n = std::min (maxBands, static_cast<int> (signal.bandCentres.size()));
    // The design below is costly, so it is kept while no centre has moved by more than 0.01 Hz.
    // centre holds the frequency before clamping, so a clamped band also compares equal next time.
    bool same = n == bandCount;
    for (int j = 0; same && j < n; ++j)
        same = std::abs (shaping.pitch * signal.bandCentres[static_cast<std::size_t> (j)] -
                         centre[static_cast<std::size_t> (j)]) <= 0.01f;
    if (same)
        return;

    bandCount = n;
    for (int j = n; j < maxBands; ++j)
    {
        const auto i = static_cast<std::size_t> (j);
        // runBands() runs all 32 lanes whatever bandCount is; zero gain is what mutes the unused
        // ones.
        b0[i] = b2[i] = a1[i] = a2[i] = gain[i] = 0.0f;
        // A silent band's envelope no longer updates: stop its ramp so it cannot drift.
        for (auto& mic : microphones)
            mic.step[i] = 0.0f;
    }
    for (int j = 0; j < n; ++j)
    {
        const auto i = static_cast<std::size_t> (j);
        const float f = shaping.pitch * signal.bandCentres[i];
        centre[i] = f;
        const double fc = std::min (std::max (static_cast<double> (f), 20.0), 0.45 * sampleRate);
        designFrequency[i] = static_cast<float> (fc);
        const double w = 2.0 * pi * fc / sampleRate;
        const double alpha = std::sin (w) / (2.0 * q);
        // Band-pass with unit gain at its centre. The middle feed-forward coefficient is zero,
        // hence no b1.
        b0[i] = static_cast<float> (alpha / (1.0 + alpha));
        b2[i] = static_cast<float> (-alpha / (1.0 + alpha));
        a1[i] = static_cast<float> (-2.0 * std::cos (w) / (1.0 + alpha));
        a2[i] = static_cast<float> ((1.0 - alpha) / (1.0 + alpha));

        // Power gain of the two sections for white noise, so the band comes out at unit RMS.
        const double bilinear = std::tan (w / 2.0);
        // Averages the response from zero to half the sample rate: h is the power response of one
        // section, h * h that of both.
        double power = 0.0;
        for (int k = 1; k < 4096; ++k)
        {
            const double x = std::tan (pi * k / 8192.0) / bilinear;
            const double r = (x / q) * (x / q);
            const double h = r / ((1.0 - x * x) * (1.0 - x * x) + r);
            power += h * h / 4096.0;
        }
        // Uniform noise from -1 to 1 has a power of 1/3. A mean response of 0.03 thus leaves 0.01,
        // and the gain is 10.
        gain[i] = static_cast<float> (1.0 / std::sqrt (std::max (power, 1.0e-9) / 3.0));
        timeConstant[i] = static_cast<float> (std::min (1.374 / fc, 0.005));
    }
}

float MeasuredVoice::envelopeDb (const MeasuredSignal& signal, int band, double time) const noexcept
{
    if (band >= static_cast<int> (signal.bands.size()) || signal.times.empty())
        return -120.0f;
    // Maps playing time back to measured time. With decayScale 2, 0.035 s reads the envelope at
    // 0.025 s; the first 15 ms are read unstretched.
    const double stretched = time < 0.015 ? time : 0.015 + (time - 0.015) / static_cast<double> (shaping.decayScale);
    const auto t = static_cast<float> (stretched);
    const auto& times = signal.times;
    if (t >= times.back())
        return -120.0f;
    const auto& row = signal.bands[static_cast<std::size_t> (band)];
    // Index of the first point later than t. The test against times.back() ensures that one
    // exists, so next stays in range.
    const auto next = static_cast<std::size_t> (std::upper_bound (times.begin(), times.end(), t) - times.begin());
    if (next == 0)
        return row[0];
    const float span = times[next] - times[next - 1];
    const float fraction = span > 0.0f ? (t - times[next - 1]) / span : 0.0f;
    return row[next - 1] + fraction * (row[next] - row[next - 1]);
}

void MeasuredVoice::updateEnvelopes() noexcept
{
    const double delta = 32.0 / sampleRate;
    const auto g = static_cast<float> (std::exp (-static_cast<double> (shaping.extraDecay + extraDamping) * delta));

    for (int m = 0; m < 3; ++m)
    {
        auto& mic = microphones[static_cast<std::size_t> (m)];
        for (int j = 0; j < bandCount; ++j)
        {
            const auto i = static_cast<std::size_t> (j);
            float sum = 0.0f;
            for (const auto& slot : slots)
            {
                if (!slot.active)
                    continue;
                const double tau = timeConstant[i];
                float level = std::pow (10.0f, envelopeDb (signalOf (*slot.hit, m), j, tau + slot.time) / 20.0f);
                level *= (1.0f + static_cast<float> (std::exp (-slot.time / std::max (tau, 0.0001)))) * slot.level *
                         slot.fade;
                if (m == 2)
                    level *= slot.farGain;
                // Powers add, not levels: two slots at 0.3 and 0.4 give a target of 0.5.
                sum += level * level;
            }
            mic.target[i] = std::sqrt (sum);
            // The ramp starts from the present level and arrives when the next update is due, so
            // levels change without jumps.
            mic.step[i] = (mic.target[i] - mic.current[i]) / 32.0f;
        }
    }

    bool anyActive = false;
    for (auto& slot : slots)
    {
        if (!slot.active)
            continue;
        slot.time += delta;
        slot.fade *= g;
        const auto& times = slot.hit->close.times;
        // The stretch of envelopeDb() the other way round: a last point at 0.515 s with decayScale
        // 2 ends at 1.015 s.
        const double end =
            times.empty()
                ? 0.0
                : (static_cast<double> (times.back()) - 0.015) * static_cast<double> (shaping.decayScale) + 0.015;
        if (slot.time > end || slot.fade < 0.0001f)
            slot = {};
        else
            anyActive = true;
    }
    silenceTime = anyActive ? 0.0f : silenceTime + static_cast<float> (delta);
}

float MeasuredVoice::noise() noexcept
{
    noiseState = dsp::generators::Xorshift32::advance (noiseState);
    return 2.0f * dsp::generators::toUnitFloat (noiseState) - 1.0f;
}

void MeasuredVoice::render (float* close, float* second, float* far, int numSamples) noexcept
{
    const std::array<float*, 3> outputs { close, second, far };
    for (std::size_t m = 0; m < 3; ++m)
        if (outputs[m] != nullptr && banks[m].size() > 0 && numSamples > 0)
            banks[m].renderBlock ({ outputs[m], static_cast<std::size_t> (numSamples) }, {});

    // The banks are rendered before this test because modes may ring longer than the noise. The
    // noise runs on for 0.1 s after the last slot ends, which lets the ramps and filters die out.
    if (silenceTime > 0.1f || numSamples <= 0)
        return;

    alignas (32) Lanes noiseValues {};
    const BandFilters filters { b0.data(), b2.data(), a1.data(), a2.data(), gain.data() };
    for (int k = 0; k < numSamples; ++k)
    {
        // The count carries over between calls, so the update points do not depend on the block
        // size.
        if (--updateCounter <= 0)
        {
            updateEnvelopes();
            updateCounter = 32;
        }
        // One value per lane, shared by the three microphones: they hear the same noise at
        // different levels. All lanes draw, so the sequence does not depend on the number of
        // bands.
        for (auto& value : noiseValues)
            value = noise();
        for (std::size_t m = 0; m < 3; ++m)
        {
            if (outputs[m] == nullptr)
                continue;
            const float sum = bandKernel (filters, microphones[m], noiseValues.data());
            outputs[m][k] += sum;
        }
    }
}

// The 32 bands are compiled twice: for any x86-64 processor and for AVX2 with FMA, four groups of
// eight lanes. Summing the bands last, in band order, keeps the paths apart by rounding only.
__attribute__ ((always_inline)) inline float MeasuredVoice::runBands (const BandFilters& f, Microphone& mic,
                                                                      const float* noiseValues) noexcept
{
    // s1 and s2 belong to the first section, whose output y feeds the second with s3 and s4. Both
    // use the same coefficients.
    alignas (32) Lanes z {};
    // The coefficients and the states never overlap.
#pragma GCC ivdep
    for (std::size_t b = 0; b < static_cast<std::size_t> (maxBands); ++b)
    {
        const float x = noiseValues[b] * mic.current[b];
        const float y = f.b0[b] * x + mic.s1[b];
        mic.s1[b] = mic.s2[b] - f.a1[b] * y;
        mic.s2[b] = f.b2[b] * x - f.a2[b] * y;
        const float w = f.b0[b] * y + mic.s3[b];
        mic.s3[b] = mic.s4[b] - f.a1[b] * w;
        mic.s4[b] = f.b2[b] * y - f.a2[b] * w;
        mic.current[b] += mic.step[b];
        z[b] = w * f.gain[b];
    }
    float sum = 0.0f;
    for (const float value : z)
        sum += value;
    return sum;
}

float MeasuredVoice::bandsBaseline (const BandFilters& f, Microphone& mic, const float* noiseValues) noexcept
{
    return runBands (f, mic, noiseValues);
}

#if defined(__x86_64__) || defined(__i386__)
// runBands() is forced inline so that its loop is compiled here with AVX2 and FMA. This may only
// run on a processor that has both, which setKernelPath() checks first.
__attribute__ ((target ("avx2,fma"))) float MeasuredVoice::bandsAvx2Fma (const BandFilters& f, Microphone& mic,
                                                                         const float* noiseValues) noexcept
{
    return runBands (f, mic, noiseValues);
}
#else
float MeasuredVoice::bandsAvx2Fma (const BandFilters& f, Microphone& mic, const float* noiseValues) noexcept
{
    return runBands (f, mic, noiseValues);
}
#endif

void MeasuredVoice::setKernelPath (dsp::modal::KernelPath path) noexcept
{
    const bool vector = path == dsp::modal::KernelPath::avx2Fma && dsp::modal::detail::isAvailable (path);
    bandKernel = vector ? bandsAvx2Fma : bandsBaseline;
    for (auto& bank : banks)
        bank.setKernelPath (path);
}

bool MeasuredVoice::isActive() const noexcept
{
    // The same 0.1 s tail as in render(); after it only the ringing of the banks counts.
    if (silenceTime < 0.1f)
        return true;
    return std::any_of (banks.begin(), banks.end(),
                        [] (const auto& bank) { return bank.size() > 0 && bank.outputEnergy() > 1.0e-12f; });
}
} // namespace nq::drums
