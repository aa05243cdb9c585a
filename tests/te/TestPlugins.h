#pragma once

#include "PlaybackTestSupport.h"

#include "nq/te/devices/CallbackClock.h"
#include "nq/te/model/Plugin.h"
#include "nq/te/model/PluginList.h"

#include <array>
#include <atomic>

namespace nq::te::test
{
/** Delays what passes through it by 100 samples and says so. */
class DelayingPlugin : public Plugin
{
public:
    using Plugin::Plugin;
    static constexpr int delay = 100;
    static inline const char* xmlTypeName = "testdelay";

    int getLatencySamples() const override { return delay; }

    void applyToBuffer (const PluginRenderContext& rc) override
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            auto* data = rc.destBuffer->getWritePointer (ch, rc.bufferStartSample);
            for (int i = 0; i < rc.bufferNumSamples; ++i)
            {
                std::swap (line[(size_t)ch][(size_t)position[(size_t)ch]], data[i]);
                position[(size_t)ch] = (position[(size_t)ch] + 1) % delay;
            }
        }
    }

private:
    std::array<std::array<float, delay>, 2> line {};
    std::array<int, 2> position {};
    void initialise (double, int) override {}
};

/** Delays by 100 samples only while it renders offline, as an engine that oversamples more
    offline does, and says so. */
class OfflineDelayingPlugin : public DelayingPlugin
{
public:
    using DelayingPlugin::DelayingPlugin;
    static inline const char* xmlTypeName = "testofflinedelay";

    int getLatencySamples() const override { return offline.load() ? delay : 0; }
    void setRenderingOffline (bool isOffline) override { offline = isOffline; }
    void applyToBuffer (const PluginRenderContext& rc) override
    {
        if (offline.load())
            DelayingPlugin::applyToBuffer (rc);
    }

private:
    std::atomic<bool> offline { false };
};

/** Plays what its side-chain wires bring in place of its main input. */
class SidechainListeningPlugin : public Plugin
{
public:
    using Plugin::Plugin;
    static inline const char* xmlTypeName = "testsidechain";

    bool canSidechain() override { return true; }

    void applyToBuffer (const PluginRenderContext& rc) override
    {
        for (int ch = 0; ch < 2; ++ch)
            rc.destBuffer->clear (ch, rc.bufferStartSample, rc.bufferNumSamples);
        if (rc.sidechainBuffer == nullptr)
            return;
        for (int w = 0; w < rc.numSidechainWires; ++w)
        {
            auto& wire = rc.sidechainWires[w];
            auto out = wire.destChannel - getFirstSidechainChannel();
            if (out >= 0 && out < 2)
                rc.destBuffer->addFrom (out, rc.bufferStartSample, *rc.sidechainBuffer, wire.sourceChannel, 0,
                                        rc.bufferNumSamples);
        }
    }

private:
    void initialise (double, int) override {}
};

/** A callback clock that only the test (or the burning plug-in below) moves on. */
class SteppedCallbackClock : public CallbackClock
{
public:
    double nowSeconds() noexcept override { return seconds.load(); }
    void advance (double by) noexcept { seconds.store (seconds.load() + by); }

private:
    std::atomic<double> seconds { 0.0 };
};

/** Takes as much time per block as the test asks: on a stepped clock when it has one, else
    really, spinning on the steady clock. Counts the blocks it was given. */
class BurningPlugin : public Plugin
{
public:
    using Plugin::Plugin;
    static inline const char* xmlTypeName = "testburn";

    std::atomic<double> burnSeconds { 0.0 };
    std::atomic<SteppedCallbackClock*> clock { nullptr };
    std::atomic<int> blocks { 0 };

    void applyToBuffer (const PluginRenderContext&) override
    {
        ++blocks;
        const auto burn = burnSeconds.load();
        if (auto* stepped = clock.load())
        {
            stepped->advance (burn);
            return;
        }
        auto& steady = CallbackClock::steady();
        for (const auto start = steady.nowSeconds(); steady.nowSeconds() - start < burn;)
        {
        }
    }

private:
    void initialise (double, int) override {}
};

/** Makes the test plug-ins above for the edit's plug-in cache. */
inline Plugin::Ptr createTestPlugin (Edit& e, const juce::ValueTree& v)
{
    auto type = v.getProperty ("type").toString();
    if (type == DelayingPlugin::xmlTypeName)
        return new DelayingPlugin (e, v);
    if (type == OfflineDelayingPlugin::xmlTypeName)
        return new OfflineDelayingPlugin (e, v);
    if (type == SidechainListeningPlugin::xmlTypeName)
        return new SidechainListeningPlugin (e, v);
    if (type == BurningPlugin::xmlTypeName)
        return new BurningPlugin (e, v);
    return {};
}
/** Playback tests with the test plug-ins available. */
class PluginGraphTest : public PlaybackTest
{
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        edit->getPluginCache().setExternalPluginFactory (createTestPlugin);
    }

    static Plugin& addTestPlugin (Track& track, const char* type, int index)
    {
        auto node = track.getPluginList().insertPlugin (PluginList::createPluginState (track.edit, type), index);
        return *track.edit.getPluginCache().getPluginFor (node);
    }
    static void addDelay (Track& track, int index = 0) { addTestPlugin (track, DelayingPlugin::xmlTypeName, index); }

    /** A single full-scale sample at `sample`. */
    void addImpulse (AudioTrack& track, int sample)
    {
        auto file = writeWav ("impulse.wav", 16, [] (int i) { return i == 0 ? 1.0f : 0.0f; });
        addClip (track, file, sample / rate, (sample + 16) / rate);
    }

    static std::vector<int> impulsesIn (const juce::AudioBuffer<float>& out, int channel = 0)
    {
        std::vector<int> at;
        for (int i = 0; i < out.getNumSamples(); ++i)
            if (std::abs (out.getSample (channel, i)) > 1.0e-3f)
                at.push_back (i);
        return at;
    }
};

} // namespace nq::te::test
