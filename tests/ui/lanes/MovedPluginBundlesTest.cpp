#include "TrackHeaderFixture.h"

#include "nq/services/mixing/RackService.h"
#include "nq/test/Vst3Host.h"

#include <functional>

namespace
{
using nq::services::TrackKind;

/** The suite's instrument and effect as another home, user or machine has them: scanned in one
    folder when the project is saved, then known only from a fresh scan of the folder they were
    moved to. Their identifiers hold a hash of the bundle's path, so they differ between the two. */
class MovedPluginBundlesTest : public nq::test::TrackHeaderFixture
{
protected:
    void SetUp() override
    {
        TrackHeaderFixture::SetUp();
        if (HasFatalFailure())
            return;
        plugins = std::make_unique<nq::services::PluginService> (*context, *projectService);
        racks = std::make_unique<nq::services::RackService> (*projectService, *tracks);
        firstFolder = folder / "home-a/.vst3";
        secondFolder = folder / "home-b/plugins";
        for (const auto* name : { "Ondrel", "Brasko" })
            ASSERT_TRUE (nq::test::vst3BundleInBuildTree (name).copyDirectoryTo (
                firstFolder.getChildFile (juce::String (name) + ".vst3")));
        scan (firstFolder);
    }

    void TearDown() override
    {
        racks.reset();
        projectService->closeProject();
        forgetScanned();
        plugins.reset();
        TrackHeaderFixture::TearDown();
    }

    /** Describes the folder's bundles in this process (the test program is no scan worker) and
        makes them known, as a scan of that folder does. */
    void scan (const juce::File& pluginFolder)
    {
        nq::test::Vst3Host host;
        for (const auto& bundle : pluginFolder.findChildFiles (juce::File::findDirectories, false, "*.vst3"))
        {
            const auto description = host.describe (bundle);
            ASSERT_TRUE (description) << description.error().message;
            plugins->getKnownPluginList().addType (*description);
        }
    }

    /** The known plug-ins of the test's folders leave the list, as on a machine that never had them. */
    void forgetScanned()
    {
        auto& list = plugins->getKnownPluginList();
        for (const auto& type : list.getTypes())
            if (juce::File::isAbsolutePath (type.fileOrIdentifier) &&
                juce::File (type.fileOrIdentifier).isAChildOf (folder.get()))
                list.removeType (type);
    }

    /** Moves the bundles (as a rename, the way another installation has the same files elsewhere)
        and scans them afresh in their new folder. */
    void moveBundles()
    {
        forgetScanned();
        ASSERT_TRUE (secondFolder.getParentDirectory().createDirectory());
        ASSERT_TRUE (firstFolder.moveFileTo (secondFolder));
        scan (secondFolder);
    }

    nq::services::PluginInfo scanned (bool instrument) const
    {
        for (const auto& info : plugins->getAllPlugins())
            if (info.format == "VST3" && info.isInstrument == instrument)
                return info;
        return {};
    }

    nq::te::AudioTrack* trackNamed (const juce::String& name)
    {
        for (auto* track : tracks->getAudioTracks())
            if (track->getName() == name)
                return track;
        return nullptr;
    }

    std::unique_ptr<nq::services::PluginService> plugins;
    std::unique_ptr<nq::services::RackService> racks;
    juce::File firstFolder, secondFolder;
};

TEST_F (MovedPluginBundlesTest, AProjectOpenedAfterItsBundlesMovedKeepsItsInstrumentTrackAndInsert)
{
    const auto instrument = scanned (true), effect = scanned (false);
    ASSERT_TRUE (instrument.identifier.isNotEmpty() && effect.identifier.isNotEmpty());
    auto created = tracks->createInstrumentTrack ("Lead", instrument.identifier);
    ASSERT_TRUE (created) << nq::test::messageOf (created);
    ASSERT_TRUE (plugins->insertPlugin (**created, effect.identifier));
    ASSERT_TRUE (plugins->saveUserPreset (plugins->getInstrument (**created)->id, "Warm"));
    ASSERT_TRUE (projectService->saveProject());
    const auto songFile = projectService->getEditFile();
    projectService->closeProject();

    moveBundles();
    ASSERT_NE (scanned (true).identifier, instrument.identifier) << "the identifier holds the bundle's path";
    ASSERT_TRUE (projectService->openProject (songFile));
    auto* track = trackNamed ("Lead");
    ASSERT_NE (track, nullptr);

    const auto info = tracks->getTrackInfo (*track);
    EXPECT_EQ (info.kind, TrackKind::instrument);
    EXPECT_EQ (info.instrumentName, instrument.name);
    const auto loaded = plugins->getInstrument (*track);
    ASSERT_TRUE (loaded.has_value());
    EXPECT_EQ (loaded->name, instrument.name);
    const auto inserts = plugins->getInserts (*track);
    ASSERT_EQ (inserts.size(), 1);
    EXPECT_EQ (inserts[0].name, effect.name);

    auto& header = makeHeader (*track);
    EXPECT_TRUE (iconButton (header, nq::ui::Icon::pluginWindow).isVisible()) << "the instrument's window button";
    juce::String midiInput;
    for (const auto& input : tracks->getAvailableMidiInputs())
        if (input.id == info.inputId)
            midiInput = input.name;
    EXPECT_TRUE (midiInput.isNotEmpty()) << info.inputId;
    EXPECT_EQ (boxOf (header).getText(), midiInput) << "the header offers the MIDI inputs and shows the track's";

    const auto missing = projectService->findMissingContent();
    EXPECT_TRUE (missing.empty()) << missing.front().name;
    EXPECT_TRUE (plugins->loadUserPreset (loaded->id, "Warm")) << "a preset saved before the move";
}

TEST_F (MovedPluginBundlesTest, IdentifiersStoredBeforeTheMoveStillNameTheirPlugins)
{
    const auto instrument = scanned (true), effect = scanned (false);
    auto before = tracks->createInstrumentTrack ("Before", instrument.identifier);
    ASSERT_TRUE (before) << nq::test::messageOf (before);
    ASSERT_TRUE (plugins->saveUserPreset (plugins->getInstrument (**before)->id, "Warm"));
    moveBundles();
    auto& host = **tracks->createAudioTrack ("Host", 2);

    struct Case
    {
        const char* what;
        std::function<juce::String()> use; // the failure's message, empty on success
    };
    const Case cases[] {
        { "an instrument track",
          [&] { return nq::test::messageOf (tracks->createInstrumentTrack ("Keys", instrument.identifier)); } },
        { "an insert", [&] { return nq::test::messageOf (plugins->insertPlugin (host, effect.identifier)); } },
        { "a replaced instrument",
          [&] { return nq::test::messageOf (plugins->setInstrument (host, instrument.identifier)); } },
        { "a rack instrument",
          [&] { return nq::test::messageOf (racks->createRackInstrument (instrument.identifier, "Rack")); } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.use(), juce::String()) << c.what;
    EXPECT_EQ (tracks->getTrackInfo (*trackNamed ("Keys")).kind, TrackKind::instrument);
    EXPECT_EQ (plugins->getInstrument (host)->name, instrument.name);

    // the preset names the plug-in as it was known where it was saved
    auto now = tracks->createInstrumentTrack ("After", scanned (true).identifier);
    ASSERT_TRUE (now) << nq::test::messageOf (now);
    EXPECT_TRUE (plugins->loadUserPreset (plugins->getInstrument (**now)->id, "Warm"));

    // a plug-in that is not there stays not found
    auto unknown = instrument.identifier.upToLastOccurrenceOf ("-", true, false) + "12345678";
    EXPECT_TRUE (nq::test::messageOf (tracks->createInstrumentTrack ("None", unknown)).contains ("not found"));
}
} // namespace
