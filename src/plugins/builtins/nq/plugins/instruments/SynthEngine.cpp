/*
 * Renders a stretch of audio in passes over the sounding voices. beginBlock picks them; then, for
 * each control step, all of them render their sources, the filters run in groups, and the results
 * are added to the buffer. The passes must keep this order, since a voice holds just one step at a
 * time.
 */
#include "nq/plugins/instruments/SynthEngine.h"

#include <algorithm>

namespace nq::plugins
{

void SynthEngine::renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    std::array<SynthVoice*, maxVoices> playing {};
    size_t count = 0;
    for (auto* voice : voices)
    {
        auto* synthVoice = dynamic_cast<SynthVoice*> (voice);
        if (synthVoice == nullptr)
            voice->renderNextBlock (buffer, startSample, numSamples);
        else if (count < playing.size() && synthVoice->beginBlock())
            playing[count++] = synthVoice;
    }

    for (int chunkStart = 0; chunkStart < numSamples; chunkStart += SynthVoice::controlInterval)
    {
        const auto length = std::min (SynthVoice::controlInterval, numSamples - chunkStart);
        for (size_t i = 0; i < count; ++i)
            playing[i]->renderSource (length);

        // Five voices make a group of four and a lone one, which takes the single filter; seven
        // make four and three, with one spare lane.
        for (size_t first = 0; first < count; first += 4)
        {
            const auto inGroup = std::min<size_t> (4, count - first);
            if (inGroup == 1)
            {
                playing[first]->getFilter().process (std::span (playing[first]->getSource(), (size_t)length));
                continue;
            }
            std::array<dsp::filters::StateVariableFilter*, 4> filters;
            std::array<float*, 4> samples;
            for (size_t k = 0; k < 4; ++k)
            {
                // A lone voice has left the loop, so an empty lane has k of 2 or 3 and gets a
                // spare of its own.
                filters[k] = k < inGroup ? &playing[first + k]->getFilter() : &spareFilters[k - 1];
                samples[k] = k < inGroup ? playing[first + k]->getSource() : spareSamples[k - 1].data();
            }
            dsp::filters::StateVariableFilter::processLowPassFour (filters, samples, (size_t)length);
        }

        // voice by voice, as the framework adds them
        for (size_t i = 0; i < count; ++i)
            playing[i]->addFiltered (buffer, startSample + chunkStart, length);
    }

    for (size_t i = 0; i < count; ++i)
        playing[i]->endBlock();
}

} // namespace nq::plugins
