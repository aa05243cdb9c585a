#pragma once

#include "nq/services/midi/ExternalMidiService.h"
#include "nq/services/mixing/MixerService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/mixing/RackService.h"
#include "nq/services/mixing/SendService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/test/Vst3Host.h"

#include "ServicesFixture.h"

#include <gtest/gtest.h>

namespace nq::test
{
/** The services the mix console and the inspector work with, on a project of the base fixture
    (ServicesTest, or JackServicesTest for playback), with the built-in plug-ins known. */
template <typename Base>
class MixerViewsTest : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure())
            return;
        Base::context->registerInternalPlugins();
        auto& project = *this->projectService;
        tracks = std::make_unique<services::TrackService> (project);
        mixer = std::make_unique<services::MixerService> (project);
        plugins = std::make_unique<services::PluginService> (*Base::context, project);
        sends = std::make_unique<services::SendService> (project, *tracks);
        transport = std::make_unique<services::TransportService> (project);
        racks = std::make_unique<services::RackService> (project, *tracks);
        externalMidi = std::make_unique<services::ExternalMidiService> (project, *tracks, *transport);
    }

    void TearDown() override
    {
        if (transport != nullptr)
            transport->stop();
        externalMidi.reset();
        racks.reset();
        transport.reset();
        sends.reset();
        plugins.reset();
        mixer.reset();
        tracks.reset();
        Base::TearDown();
    }

    /** The identifier of a built-in plug-in by name. */
    juce::String builtIn (const juce::String& name) const
    {
        for (const auto& info : plugins->getAllPlugins())
            if (info.name == name && info.format == "NQ")
                return info.identifier;
        ADD_FAILURE() << "no built-in " << name;
        return {};
    }

    /** The identifier of the first built-in instrument. */
    juce::String builtInInstrument() const
    {
        for (const auto& info : plugins->getAvailableInstruments())
            if (info.format == "NQ")
                return info.identifier;
        ADD_FAILURE() << "no built-in instrument";
        return {};
    }

    /** The identifier of a suite bundle copied into a plug-in folder of this test alone. */
    juce::String privateVst3 (const juce::String& bundleName)
    {
        const auto bundle = this->folder.get().getChildFile ("vst3").getChildFile (bundleName + ".vst3");
        bundle.getParentDirectory().createDirectory();
        if (!bundle.isDirectory() && !vst3BundleInBuildTree (bundleName).copyDirectoryTo (bundle))
        {
            ADD_FAILURE() << "could not copy " << bundleName;
            return {};
        }
        // described in this process: the engine's scan would start this test program as its worker
        auto description = Vst3Host().describe (bundle);
        if (!description)
        {
            ADD_FAILURE() << description.error().message;
            return {};
        }
        plugins->getKnownPluginList().addType (*description);
        return description->createIdentifierString();
    }

    /** Inserts a plug-in and returns the insert's id. */
    juce::String insert (te::AudioTrack& track, const juce::String& identifier)
    {
        auto inserted = plugins->insertPlugin (track, identifier);
        EXPECT_TRUE (inserted) << messageOf (inserted);
        return inserted ? *inserted : juce::String();
    }

    std::unique_ptr<services::TrackService> tracks;
    std::unique_ptr<services::MixerService> mixer;
    std::unique_ptr<services::PluginService> plugins;
    std::unique_ptr<services::SendService> sends;
    std::unique_ptr<services::TransportService> transport;
    std::unique_ptr<services::RackService> racks;
    std::unique_ptr<services::ExternalMidiService> externalMidi;
};
} // namespace nq::test
