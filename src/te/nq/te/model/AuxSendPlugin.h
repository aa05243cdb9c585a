#pragma once

#include "nq/te/model/Plugin.h"

#include <atomic>

namespace nq::te
{
/** A send (node type "auxsend"): adds the signal at its place in the chain to an aux bus,
    at a level on the fader law (`auxSendSliderPos`), and passes the signal on unchanged.
    Ahead of the track's fader it is a pre-fader send, after it a post-fader one. */
class AuxSendPlugin
    : public Plugin
    , private juce::ValueTree::Listener
{
public:
    AuxSendPlugin (Edit&, const juce::ValueTree&);
    ~AuxSendPlugin() override;

    static inline const char* xmlTypeName = "auxsend";
    /** The node of a new send to bus 0 at 0 dB (the plug-in list gives its id). */
    static juce::ValueTree create();

    juce::String getName() const override { return "Send"; }

    int getBusNumber() const;
    void setBusNumber (int);
    /** The level as a fader position (0..1, see VolumeLaw.h). */
    float getSliderPos() const;
    float getGainDb() const;
    /** -100..+6 dB; outside values are held at the ends. */
    void setGainDb (float dB);

    void applyToBuffer (const PluginRenderContext&) override;

private:
    std::atomic<float> targetGain { 1.0f };
    std::atomic<int> bus { 0 };
    float lastGain = 1.0f;

    void initialise (double, int) override { lastGain = targetGain.load(); }
    void update();
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { update(); }
};

/** A return (node type "auxreturn"): adds what the sends to its bus gathered in this block
    to the track's signal. */
class AuxReturnPlugin
    : public Plugin
    , private juce::ValueTree::Listener
{
public:
    AuxReturnPlugin (Edit&, const juce::ValueTree&);
    ~AuxReturnPlugin() override;
    static inline const char* xmlTypeName = "auxreturn";
    static juce::ValueTree create();

    juce::String getName() const override { return "Return"; }
    int getBusNumber() const;
    void setBusNumber (int);

    void applyToBuffer (const PluginRenderContext&) override;

private:
    std::atomic<int> bus { 0 };

    void initialise (double, int) override {}
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { bus.store (getBusNumber()); }
};
} // namespace nq::te
