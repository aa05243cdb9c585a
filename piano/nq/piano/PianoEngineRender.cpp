/*
 * Turns the sounding keys into blocks of audio. renderSection mixes them into four soundboard
 * zones and a direct stereo pair, weighting each key by pan, register and zone gains that
 * setStereoImage and setRegisterLevels have worked out beforehand. The spans it returns point into
 * the engine's own buffers, so a caller has to use them before the next call overwrites them.
 * render folds the same spans into plain stereo, while publishActivity passes key peaks and pedal
 * state on about every 20 ms.
 */
#include "nq/piano/PianoEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::piano
{
PianoEngine::Section PianoEngine::renderSection (std::size_t n) noexcept
{
    // A longer request is cut to maxSection, so callers split their block first, as render does,
    // or go by the size of the returned spans.
    n = std::min (n, maxSection);
    moveDampers (n);

    for (auto& zone : zones)
        std::fill_n (zone.begin(), n, 0.0f);
    std::fill_n (directLeft.begin(), n, 0.0f);
    std::fill_n (directRight.begin(), n, 0.0f);

    const auto& board = getBoard();
    for (std::size_t i = 0; i < (std::size_t)keyCount; ++i)
    {
        auto& key = keys[i];
        if (!key.isSounding())
            continue;
        // PianoKey::render adds to this span and squares what it finds there, so samples left by
        // the previous key would leak into this one.
        std::fill_n (keyScratch.begin(), n, 0.0f);
        key.render (std::span (keyScratch.data(), n));

        // Continues from the stored peak, because one publishing interval can span several
        // sections.
        float peak = keyPeak[i];
        const float g = registerGain[i];
        const float left = 0.012f * panLeft[i] * g, right = 0.012f * panRight[i] * g;
        for (std::size_t s = 0; s < n; ++s)
        {
            const float v = keyScratch[s];
            peak = std::max (peak, std::abs (v));
            directLeft[s] += left * v;
            directRight[s] += right * v;
        }
        keyPeak[i] = peak;

        const auto w = board.zoneWeights ((int)i);
        for (std::size_t z = 0; z < 4; ++z)
        {
            if (w[z] == 0.0f)
                continue;
            const float gz = w[z] * zoneLevel[i] * g;
            for (std::size_t s = 0; s < n; ++s)
                zones[z][s] += gz * keyScratch[s];
        }
        // Comes after the mix, so the last quiet samples are still heard before the key drops out
        // of the loop.
        key.releaseIfSilent();
    }

    std::fill_n (boardLeft.begin(), n, 0.0f);
    std::fill_n (boardRight.begin(), n, 0.0f);

    const float zoneScale = outputGain * 0.07f * boardGain;
    for (std::size_t z = 0; z < 4; ++z)
    {
        const float g = zoneScale * zoneGain[z];
        for (std::size_t s = 0; s < n; ++s)
            zones[z][s] *= g;
    }

    for (std::size_t s = 0; s < n; ++s)
    {
        directLeft[s] = directFilter[0].processSample (directLeft[s]) * outputGain;
        directRight[s] = directFilter[1].processSample (directRight[s]) * outputGain;
    }

    Section section;
    section.boardLeft = std::span (boardLeft.data(), n);
    section.boardRight = std::span (boardRight.data(), n);
    for (std::size_t z = 0; z < 4; ++z)
        section.zones[z] = std::span (zones[z].data(), n);
    section.directLeft = std::span (directLeft.data(), n);
    section.directRight = std::span (directRight.data(), n);
    // Has to follow the key loop, since it reads the peaks gathered there and then clears them.
    publishActivity (n);
    return section;
}

void PianoEngine::render (std::span<float> left, std::span<float> right) noexcept
{
    const float z = zoneDirectGain();
    // The size of left alone drives the loop; right must be at least as long.
    for (std::size_t start = 0; start < left.size(); start += maxSection)
    {
        const auto n = std::min (maxSection, left.size() - start);
        const auto section = renderSection (n);
        for (std::size_t s = 0; s < n; ++s)
        {
            const float zoneSum = section.zones[0][s] + section.zones[1][s] + section.zones[2][s] + section.zones[3][s];
            left[start + s] = section.boardLeft[s] + z * zoneSum;
            right[start + s] = section.boardRight[s] + z * zoneSum;
        }
    }
}

float PianoEngine::zoneDirectGain() const noexcept
{
    // The 2.0 and the 0.5 cancel, leaving 1.2 / (pi * surfaceDizo): a surfaceDizo of 10 gives
    // about 0.038. It must not be zero.
    return (float)(1.2 / (2.0 * std::numbers::pi * getBoard().surfaceDizo * 0.5));
}

void PianoEngine::setStereoImage (float newWidth, float newPosition) noexcept
{
    newWidth = std::clamp (newWidth, 0.0f, 1.0f);
    newPosition = std::clamp (newPosition, 0.0f, 1.0f);
    // Compared after clamping, so repeated calls with unchanged settings skip the trigonometry for
    // all keys.
    if (newWidth == width && newPosition == micPosition)
        return;
    width = newWidth;
    micPosition = newPosition;
    updatePanning();
}

void PianoEngine::updatePanning() noexcept
{
    constexpr float quarterPi = std::numbers::pi_v<float> / 4.0f;
    for (std::size_t i = 0; i < (std::size_t)keyCount; ++i)
    {
        // The distance from the microphone sets both angle and level. With micPosition 0.5 and
        // width 1, key 87 has a = 0.5, b = 1 and theta = pi/2, so it sits fully right at 1 / 1.375
        // = 0.73. Width 0 puts each key at pi/4, equal on both sides.
        const float a = (float)i / 87.0f - micPosition;
        const float b = 2.0f * a * width;
        const float theta = (std::clamp (b, -1.0f, 1.0f) + 1.0f) * quarterPi;
        const float f = 1.0f / (1.0f + 1.5f * a * a);
        panLeft[i] = f * std::cos (theta);
        panRight[i] = f * std::sin (theta);
    }
    const auto& board = getBoard();
    for (std::size_t z = 0; z < 4; ++z)
    {
        const double c = (board.zones[z].centreKey - 21) / 87.0;
        const double d = c - micPosition;
        // Dividing by the falloff at position 0.5 leaves just the zoneDb level when the microphone
        // is centred. A zone at c = 1 rises by 1.375 when micPosition goes to 1.
        zoneGain[z] = (float)(std::pow (10.0, board.zoneDb[z] / 20.0) * (1.0 / (1.0 + 1.5 * d * d)) / (1.0 / (1.0 + 1.5 * (c - 0.5) * (c - 0.5))));
    }
}

void PianoEngine::setRegisterLevels (float bass, float treble) noexcept
{
    // registerValid lets the first call through even if its levels equal the stored ones.
    if (registerValid && bass == bassDb && treble == trebleDb)
        return;
    registerValid = true;
    bassDb = bass;
    trebleDb = treble;
    for (std::size_t i = 0; i < (std::size_t)keyCount; ++i)
    {
        // The bass weight is full up to key 15 and gone at key 27; the treble weight starts at key
        // 45 and is full from 63. Key 21 with 6 dB of bass gets half of it, 3 dB, a factor of
        // 1.41.
        const double wb = std::clamp ((27.0 - (double)i) / 12.0, 0.0, 1.0);
        const double wt = std::clamp (((double)i - 45.0) / 18.0, 0.0, 1.0);
        registerGain[i] = (float)std::pow (10.0, (wb * bass + wt * treble) / 20.0);
    }
}

void PianoEngine::publishActivity (std::size_t n) noexcept
{
    publishCountdown -= (std::int32_t)n;
    if (publishCountdown >= 1)
        return;
    // Counted in samples: 960 at 48 kHz. The overshoot is not carried over, so sections of 256
    // publish after four of them, 1024 samples.
    publishCountdown = (std::int32_t) (0.02 / samplePeriod);
    for (std::size_t i = 0; i < (std::size_t)keyCount; ++i)
    {
        activity->keyLevel[i] = keys[i].isSounding() ? keyPeak[i] : 0.0f;
        activity->damperLift[i] = (float)(1.0 - damperEngagement[i]);
        keyPeak[i] = 0.0f;
    }
    activity->sustain = sustain;
    activity->unaCorda = unaCorda;
    activity->sostenuto = sostenuto;
}
} // namespace nq::piano
