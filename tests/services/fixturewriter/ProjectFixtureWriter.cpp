// Writes the stored-project fixture into the folder named by NQ_FIXTURE_OUT: a project with several
// built-ins whose values are changed, and the values a fresh open of it reads. Run once with a build
// whose projects the current code must keep loading.
#include "nq/test/ParameterDump.h"
#include "ServicesFixture.h"

#include "nq/services/plugins/PluginService.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/model/TrackUtilities.h"

#include <cmath>

namespace
{
/** The built-ins on each track of the project, instrument first where there is one. */
const std::vector<std::pair<const char*, juce::StringArray>> chains {
    { "Drums", { "NQ Compressor", "NQ EQ", "NQ Reverb" } },
    { "Keys", { "NQ Synth", "NQ Chorus", "NQ Delay" } },
};

// Collects one entry per hosted plug-in in track and chain order. Plug-ins that are not external,
// or have no running instance, are skipped, so the list can be shorter than the plug-in chains.
juce::var projectValues (nq::te::Edit& edit)
{
    juce::Array<juce::var> plugins;
    for (auto* track : nq::te::getAudioTracks (edit))
        for (auto* plugin : track->getPluginList().getPlugins())
            if (auto* external = dynamic_cast<nq::te::ExternalPlugin*> (plugin))
                if (auto* instance = external->getAudioPluginInstance())
                {
                    // The object is reference counted. The var made from it below takes over
                    // ownership, so it needs no delete.
                    auto* entry = new juce::DynamicObject();
                    entry->setProperty ("track", track->getName());
                    entry->setProperty ("plugin", external->getName());
                    entry->setProperty ("values", nq::test::parameterValues (*instance));
                    plugins.add (juce::var (entry));
                }
    return plugins;
}
} // namespace

class ProjectFixtureWriter : public nq::test::ServicesTest
{
};

TEST_F (ProjectFixtureWriter, WritesTheProjectAndItsValues)
{
    const auto out = juce::SystemStats::getEnvironmentVariable ("NQ_FIXTURE_OUT", {});
    // The test needs the output folder from the environment and fails without it, so it is not
    // meant to run along with the ordinary tests.
    ASSERT_TRUE (out.isNotEmpty());
    const juce::File folderOut (out);
    ASSERT_TRUE (folderOut.createDirectory());

    context->registerInternalPlugins();
    nq::services::PluginService plugins (*context, *projectService);
    // Looks a built-in up by name and format, so that an external plug-in of the same name is not
    // taken. An unknown name gives an empty string, which the caller asserts against.
    auto builtIn = [&] (const juce::String& name)
    {
        for (const auto& info : plugins.getAllPlugins())
            if (info.name == name && info.format == "NQ")
                return info.identifier;
        return juce::String();
    };
    for (const auto& [trackName, names] : chains)
    {
        auto& track = addTrack (trackName);
        for (const auto& name : names)
        {
            const auto id = builtIn (name);
            ASSERT_TRUE (id.isNotEmpty()) << name;
            // The synth goes into the instrument slot, and the effects are inserted in the order
            // of the table.
            const auto inserted =
                name == "NQ Synth" ? plugins.setInstrument (track, id) : plugins.insertPlugin (track, id);
            ASSERT_TRUE (inserted) << nq::test::messageOf (inserted);
        }
    }
    int changed = 0;
    for (auto* track : nq::te::getAudioTracks (edit()))
        for (auto* plugin : track->getPluginList().getPlugins())
            if (auto* external = dynamic_cast<nq::te::ExternalPlugin*> (plugin))
                if (auto* instance = external->getAudioPluginInstance();
                    instance != nullptr && external->getName().startsWith ("NQ ") && external->getName() != "NQ Trim")
                {
                    const auto& parameters = instance->getParameters();
                    for (int i = 0; i < parameters.size(); ++i)
                    {
                        // Spreads the values over 0 to 1 by index: 0.31, 0.723, then 1.136, which
                        // wraps to 0.136. Neighbouring parameters differ, so values loaded into
                        // the wrong parameter would show.
                        auto target = (float)std::fmod (0.31 + 0.413 * i, 1.0);
                        // A value near the default would not prove that it was loaded. It is moved
                        // by half the range: with a default of 0.3, 0.31 becomes 0.81.
                        if (std::abs (target - parameters[i]->getDefaultValue()) < 0.05f)
                            target = (float)std::fmod (target + 0.5, 1.0);
                        parameters[i]->setValueNotifyingHost (target);
                    }
                    // The values so far live in the plug-in instance only. They have to be written
                    // into the edit's tree before saving, or the file would miss them.
                    external->flushPluginStateToValueTree();
                    ++changed;
                }
    // Two chains of three built-ins make six. A plug-in that failed to load has no instance and
    // would be missing from the count.
    ASSERT_EQ (changed, 6);
    auto saved = projectService->saveProject();
    ASSERT_TRUE (saved) << nq::test::messageOf (saved);

    const auto editFile = projectService->getEditFile();
    const auto copy = folderOut.getChildFile ("Song.tracktionedit");
    ASSERT_TRUE (editFile.copyFileTo (copy));

    // The values are those this build reads from the project when it opens it again.
    closeProject();
    // Opens a second copy, so that nothing done to an open project can alter the fixture file
    // already written.
    nq::test::ScratchFolder reopenFolder ("reopen");
    const auto reopened = reopenFolder / "Song.tracktionedit";
    ASSERT_TRUE (copy.copyFileTo (reopened));
    auto opened = projectService->openProject (reopened);
    ASSERT_TRUE (opened) << nq::test::messageOf (opened);
    // Read from the reopened project and not taken from the targets above, because a parameter may
    // round what it is given.
    const auto values = projectValues (edit());
    ASSERT_TRUE (folderOut.getChildFile ("Song.values.json").replaceWithText (juce::JSON::toString (values) + "\n"));
}
