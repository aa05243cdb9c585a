// The cabinet's audio path: convolution, stereo mix and the two cut filters.
#include "nq/ampsim/cab/CabModule.h"

#include "nq/dsp/filters/BiquadDesign.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
// Turns channel 0 of a block into the cabinet's stereo sound. The input is convolved with the
// close pair and, when it sounds, the room pair; both are then mixed to left and right and run
// through the low and high cut. Two atomic flags keep the engines from being used here while they
// are prepared again. The filter corners are checked once per block, after the mix and before the
// filters run.
void CabModule::updateFilters() noexcept
{
    const double low = valueOf (cabLowCut);
    const double high = valueOf (cabHighCut);
    const auto design =
        [this] (dsp::filters::FilterType type, double f, std::array<dsp::filters::Biquad<float>, 2>& pair)
    {
        const auto coefficients = dsp::filters::toFloat (dsp::filters::designBiquad (type, sampleRate, f, 0.707));
        for (auto& section : pair)
            section.setCoefficients (coefficients);
    };
    // The corners are compared exactly, so coefficients are designed only after a change. The
    // stored corners start at -1, which no setting matches, so the first block designs both
    // filters.
    if (low != lastLowCut)
    {
        lastLowCut = low;
        design (dsp::filters::FilterType::highPass, low, lowCut);
    }
    if (high != lastHighCut)
    {
        lastHighCut = high;
        // Keeps the corner below half the sample rate: at 44100 Hz a setting of 20000 becomes
        // 19845, at 48000 Hz it stays.
        design (dsp::filters::FilterType::lowPass, std::min (0.45 * sampleRate, high), highCut);
    }
}

void CabModule::runCutFilters (float* left, float* right, int count) noexcept
{
    // The four sections run in one pass: their recurrences overlap instead of waiting for each other.
    const auto n = static_cast<std::size_t> (count);
    dsp::filters::Biquad<float>::processCascadedPair (lowCut[0], highCut[0], { left, n }, lowCut[1], highCut[1],
                                                      { right, n });
}

void CabModule::clearCutFilters() noexcept
{
    for (auto& section : lowCut)
        section.reset();
    for (auto& section : highCut)
        section.reset();
}

void CabModule::process (juce::dsp::AudioBlock<float> block) noexcept
{
    if (block.getNumChannels() < 2)
        return;
    const int n = (int)std::min<size_t> (block.getNumSamples(), (size_t)micBuffer.getNumSamples());

    // A close pair that was never given responses plays the input dry.
    audioInside.store (true);
    // The inside mark has to be set before the hold is read. The preparing thread does the
    // reverse, setting the hold and then waiting for the mark to clear, so at least one of the two
    // sees the other.
    if (holdAudio.load() || n <= 0)
    {
        audioInside.store (false);
        block.clear();
        return;
    }

    // The input is copied out for both pairs before the mix, which overwrites this same channel.
    const float* input = block.getChannelPointer (0);
    for (int ch = 0; ch < 2; ++ch)
        micBuffer.copyFrom (ch, 0, input, n);
    closeEngine.process (micBuffer.getArrayOfWritePointers(), n);

    const float roomLevel = valueOf (cabRoomMix);
    // At room level 0 the room convolution is skipped, which saves its cost.
    const bool roomRuns = roomLoaded.load() && roomLevel > 0.0f;
    if (roomRuns)
    {
        for (int ch = 0; ch < 2; ++ch)
            roomBuffer.copyFrom (ch, 0, input, n);
        roomEngine.process (roomBuffer.getArrayOfWritePointers(), n);
    }
    audioInside.store (false);

    const float m = valueOf (cabMix) / 100.0f;
    const float w = valueOf (cabWidth) / 100.0f;
    // Inverting the phase flips the second microphone's sign and leaves the first as it is.
    const float s = valueOf (cabPhase) > 0.5f ? -m : m;
    const float r = roomRuns ? roomLevel / 100.0f : 0.0f;
    const float* mic1 = micBuffer.getReadPointer (0);
    const float* mic2 = micBuffer.getReadPointer (1);
    const float* roomLeft = roomBuffer.getReadPointer (0);
    const float* roomRight = roomBuffer.getReadPointer (1);
    float* left = block.getChannelPointer (0);
    float* right = block.getChannelPointer (1);
    for (int i = 0; i < n; ++i)
    {
        // Width sets how much of each microphone leaks into the other side. With mix 30, width 50
        // and normal phase, left is 0.7 of mic 1 plus 0.15 of mic 2, and right is 0.35 of mic 1
        // plus 0.3 of mic 2. At width 0 both sides get the same microphone mix, at 100 each side
        // gets one microphone.
        const float l = (1.0f - m) * mic1[i] + (1.0f - w) * s * mic2[i] + (roomRuns ? r * roomLeft[i] : 0.0f);
        const float rr = (1.0f - w) * (1.0f - m) * mic1[i] + s * mic2[i] + (roomRuns ? r * roomRight[i] : 0.0f);
        left[i] = l;
        right[i] = rr;
    }
    // Samples beyond the working buffers were not convolved and still hold raw input, so they are
    // silenced.
    if ((size_t)n < block.getNumSamples())
        block.getSubBlock ((size_t)n).clear();

    updateFilters();
    runCutFilters (left, right, n);
}

void CabModule::processBypassed (juce::dsp::AudioBlock<float> block)
{
    // The cabinet reads channel 0 alone, so bypass puts that channel on both sides too.
    if (block.getNumChannels() >= 2)
        block.getSingleChannelBlock (1).copyFrom (block.getSingleChannelBlock (0));
}

double CabModule::getTailSeconds() const
{
    const bool roomSounds = roomLoaded.load() && valueOf (cabRoomMix) > 0.0f;
    // The longer of the two counts, as they ring at the same time: 0.2 s close and 1.5 s room give
    // 1.5 s.
    return std::max ((double)closeSeconds.load(), roomSounds ? (double)roomSeconds.load() : 0.0);
}

void CabModule::reset()
{
    // Same handshake as in process: engines being prepared again are left alone, while the filters
    // are cleared either way.
    audioInside.store (true);
    if (!holdAudio.load())
    {
        closeEngine.reset();
        roomEngine.reset();
    }
    audioInside.store (false);
    clearCutFilters();
}
} // namespace nq::ampsim
