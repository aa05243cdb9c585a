#include "nq/te/playback/TimeStretcher.h"

#include <rubberband/RubberBandStretcher.h>

#include <cmath>

namespace nq::te::TimeStretcher
{
namespace
{
/** The output position of an input position, by the line through the key frames; before the first
    and after the last it continues with the slope of the section next to it. */
class OutputLine
{
public:
    OutputLine (const std::vector<KeyFrame>& keyFrames, int inputLength, int outputLength)
    {
        points.push_back ({ 0, 0 });
        for (auto& k : keyFrames)
            if (k.input > points.back().input && k.output > points.back().output && k.input < inputLength &&
                k.output < outputLength)
                points.push_back (k);
        points.push_back ({ inputLength, outputLength });
    }

    double at (double input) const noexcept
    {
        size_t i = 1;
        while (i + 1 < points.size() && input > (double)points[i].input)
            ++i;
        auto& a = points[i - 1];
        auto& b = points[i];
        return (double)a.output +
               (input - (double)a.input) * (double)(b.output - a.output) / (double)(b.input - a.input);
    }

private:
    std::vector<KeyFrame> points;
};
} // namespace

juce::AudioBuffer<float> stretch (const juce::AudioBuffer<float>& input, int inputStart, int inputLength,
                                  int outputLength, const std::vector<KeyFrame>& keyFrames, double pitchSemitones,
                                  double sampleRate, EngineOption engine)
{
    auto numChannels = juce::jmax (1, input.getNumChannels());
    juce::AudioBuffer<float> output (numChannels, juce::jmax (1, outputLength));
    output.clear();
    inputStart = juce::jlimit (0, input.getNumSamples(), inputStart);
    inputLength = juce::jlimit (0, input.getNumSamples() - inputStart, inputLength);
    if (input.getNumChannels() == 0 || inputLength < 2 || outputLength < 2 || !(sampleRate > 0.0) ||
        !std::isfinite (pitchSemitones))
        return output;

    // Rubber Band's offline key-frame map drifts from the key frames in its finer engine, so the
    // ratio is steered block by block in its real-time mode instead. A ratio set now reaches the
    // frames that are the start delay behind the input, so each block gets the slope found there.
    OutputLine line (keyFrames, inputLength, outputLength);
    constexpr int block = 256;
    auto ratioAt = [&] (double position)
    {
        auto r = (line.at (position + block) - line.at (position)) / block;
        return std::isfinite (r) && r > 0.0 ? juce::jlimit (0.01, 100.0, r) : 1.0;
    };

    using RB = RubberBand::RubberBandStretcher;
    // one thread: the result must not depend on how busy the machine is
    RB::Options options = RB::OptionProcessRealTime | RB::OptionThreadingNever |
                          (engine == EngineOption::finer ? RB::OptionEngineFiner : RB::OptionEngineFaster);
    RB stretcher ((size_t)std::lround (sampleRate), (size_t)numChannels, options, ratioAt (0.0),
                  std::pow (2.0, juce::jlimit (-48.0, 48.0, pitchSemitones) / 12.0));
    stretcher.setMaxProcessSize (block);
    auto pad = (int)stretcher.getPreferredStartPad();
    auto delay = (double)stretcher.getStartDelay();

    juce::AudioBuffer<float> silence (numChannels, block);
    silence.clear();
    juce::AudioBuffer<float> chunk (numChannels, 4096);
    auto toDrop = (int)delay, written = 0;
    auto collect = [&]
    {
        for (int available = stretcher.available(); available > 0 && written < outputLength;
             available = stretcher.available())
        {
            auto n = (int)stretcher.retrieve (chunk.getArrayOfWritePointers(),
                                              (size_t)juce::jmin (available, chunk.getNumSamples()));
            auto skip = juce::jmin (toDrop, n);
            toDrop -= skip;
            auto keep = juce::jmin (n - skip, outputLength - written);
            for (int ch = 0; ch < numChannels; ++ch)
                output.copyFrom (ch, written, chunk, ch, skip, keep);
            written += keep;
        }
    };

    std::vector<const float*> in ((size_t)numChannels);
    auto feed = [&] (const juce::AudioBuffer<float>& source, int start, int n, double position)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            in[(size_t)ch] = source.getReadPointer (juce::jmin (ch, source.getNumChannels() - 1), start);
        stretcher.setTimeRatio (ratioAt (position - delay));
        stretcher.process (in.data(), (size_t)n, false);
        collect();
    };

    // primed with silence, so the first input sample is heard at the first output sample
    for (int p = 0; p < pad; p += block)
        feed (silence, 0, juce::jmin (block, pad - p), (double)(p - pad));
    for (int p = 0; p < inputLength; p += block)
        feed (input, inputStart + p, juce::jmin (block, inputLength - p), (double)p);
    // silence after the input pushes its end out; a stretcher that stops giving output ends it
    for (int p = inputLength, idle = 0; written < outputLength && idle < 64; p += block)
    {
        auto before = written;
        feed (silence, 0, block, (double)p);
        idle = written > before ? 0 : idle + 1;
    }
    return output;
}
} // namespace nq::te::TimeStretcher
