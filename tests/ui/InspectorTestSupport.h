/*
 * Sets up an inspector over a test project in which a made-up instrument can be loaded like a real
 * plug-in. SetUp() lists the instrument as known and wraps the engine's creation function, so that
 * a request for its format name is answered here and others pass on. A test then calls
 * makeInspector(), works the controls through the probe and compares what the callbacks recorded.
 * TearDown() undoes both changes to the plug-in manager.
 */
#pragma once

#include "nq/te/engine/Engine.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/test/BareProcessor.h"
#include "nq/ui/mixer/Inspector.h"

#include "ConsoleTestSupport.h"
#include "InspectorProbe.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace nq::test
{
/** An instrument with four stereo outputs, so that a rack of it has output pairs 1+2 and 3+4. */
class FourOutputInstrument : public BareProcessor<juce::AudioPluginInstance>
{
public:
    // One enabled bus of four discrete channels, not four buses; numOutputChannels in describe()
    // has to agree with it.
    FourOutputInstrument()
        : BareProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::discreteChannels (4), true))
    {
    }

    // The one source for the known list, the instance and rackInstrumentId(), so that their
    // identifiers match.
    static juce::PluginDescription describe()
    {
        juce::PluginDescription d;
        d.name = "Four Outs";
        d.manufacturerName = "Test Maker";
        // The creation function in SetUp() tests for this exact text; change both together.
        d.pluginFormatName = "InspectorTest";
        d.fileOrIdentifier = "inspectortest:4";
        d.uniqueId = 0x1e5a0004;
        d.isInstrument = true;
        d.numOutputChannels = 4;
        return d;
    }

    void fillInPluginDescription (juce::PluginDescription& d) const override { d = describe(); }
    const juce::String getName() const override { return "Four Outs"; }
    bool acceptsMidi() const override { return true; }
};

/** The inspector on a project, its callbacks recorded. */
class InspectorTest : public MixerViewsTest<ServicesTest>
{
protected:
    struct BakeCall
    {
        te::AudioTrack* track;
        ui::BakeAction action;
        int count;
        bool operator== (const BakeCall&) const = default;
    };

    void SetUp() override
    {
        MixerViewsTest::SetUp();
        // A fatal failure in the base leaves only the base's function, so it is checked here
        // before the context is used.
        if (HasFatalFailure())
            return;
        auto& manager = context->getEngine().getPluginManager();
        previousCreate = manager.createPluginInstance;
        // The earlier function is captured by value, so forwarding does not call this replacement
        // again.
        manager.createPluginInstance =
            [previous = previousCreate] (const juce::PluginDescription& d, double rate, int block,
                                         juce::String& error) -> std::unique_ptr<juce::AudioPluginInstance>
        {
            if (d.pluginFormatName == "InspectorTest")
                return std::make_unique<FourOutputInstrument>();
            return previous (d, rate, block, error);
        };
        manager.knownPluginList.addType (FourOutputInstrument::describe());
    }

    void TearDown() override
    {
        // The inspector was built on the fixture's services, so it goes before the base takes them
        // down.
        inspector.reset();
        auto& manager = context->getEngine().getPluginManager();
        manager.knownPluginList.removeType (FourOutputInstrument::describe());
        manager.createPluginInstance = previousCreate;
        MixerViewsTest::TearDown();
    }

    // Each call destroys the inspector of the call before, so references to that one become
    // invalid. The recorded calls are kept and go on growing.
    ui::Inspector& makeInspector (int width = 260, int height = 900)
    {
        inspector = std::make_unique<ui::Inspector> (*tracks, *mixer, *plugins, *sends, *racks, *externalMidi);
        inspector->setSize (width, height);
        // The callbacks are set after construction and sizing, so anything reported during those
        // steps is not recorded.
        inspector->onError = [this] (const juce::String& message) { shown.add (message); };
        inspector->onOpenInsert = [this] (const juce::String& id) { openedInserts.add (id); };
        inspector->onOpenInstrument = [this] (const juce::String& id) { openedInstruments.add (id); };
        inspector->onBake = [this] (te::AudioTrack* track, ui::BakeAction action, int count) {
            bakes.push_back ({ track, action, count });
        };
        return *inspector;
    }

    static juce::String rackInstrumentId() { return FourOutputInstrument::describe().createIdentifierString(); }

    te::PluginManager::CreatePluginInstanceFunction previousCreate;
    std::unique_ptr<ui::Inspector> inspector;
    // Entries stay in call order, repeats included, so a test can also check how often a callback
    // came.
    juce::StringArray shown, openedInserts, openedInstruments;
    std::vector<BakeCall> bakes;
};
} // namespace nq::test
