#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <thread>

namespace nq::ampsim
{
/**
    Hands a rendered response to a convolution engine. The framework's engines accept new
    responses only from the thread that runs them (their command queue has one producer), so the
    renderer posts here and the audio thread delivers at the start of its next block; while the
    audio thread is kept out, the message thread may deliver instead. Posting frees a response
    that was never taken on the posting thread; delivering only moves the samples, so the audio
    thread neither allocates nor frees.
*/
class ResponseMailbox
{
public:
    /** Replaces what waits here; one posting thread at a time. */
    void post (juce::AudioBuffer<float>&& response, double sampleRate, bool userFile)
    {
        for (;;)
        {
            int seen = state.load();
            if (seen != taking && state.compare_exchange_weak (seen, writing))
                break;
            std::this_thread::yield();
        }
        buffer = std::move (response);
        rate = sampleRate;
        trimAndNormalise = userFile;
        state.store (full);
    }

    /** Loads what waits into the engine; false when nothing was waiting. */
    bool deliver (juce::dsp::Convolution& engine) noexcept
    {
        int expected = full;
        if (!state.compare_exchange_strong (expected, taking))
            return false;
        using C = juce::dsp::Convolution;
        engine.loadImpulseResponse (std::move (buffer), rate, C::Stereo::no,
                                    trimAndNormalise ? C::Trim::yes : C::Trim::no,
                                    trimAndNormalise ? C::Normalise::yes : C::Normalise::no);
        state.store (empty);
        return true;
    }

private:
    enum : int
    {
        empty,
        writing,
        full,
        taking
    };
    std::atomic<int> state { empty };
    juce::AudioBuffer<float> buffer;
    double rate = 48000.0;
    bool trimAndNormalise = false;
};
} // namespace nq::ampsim
