/*
 * Tests automatic saving: how the interval is stored and read, when the autosave file is written,
 * and whether a plug-in parameter changed from the plug-in's side ends up in it. The interval
 * lives in the engine's property storage, so a newly built service picks up what an earlier one
 * stored. Writing depends on the project's modified state, so tests first bring the project to an
 * unmodified state and then make one change.
 */
#include "nq/test/EngineContextFixture.h"

#include "nq/engine/EngineContext.h"
#include "nq/services/project/AutosaveService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/te/core/PropertyStorage.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/EditFileOperations.h"
#include "nq/te/model/PluginCache.h"
#include "nq/te/model/TrackUtilities.h"

#include "nq/test/ScratchFolder.h"
#include "nq/test/Vst3Host.h"

#include <gtest/gtest.h>

using nq::services::AutosaveService;
using nq::services::ProjectService;

class AutosaveServiceTest : public nq::test::EngineContextFixture
{
protected:
    nq::te::PropertyStorage& storage() { return context->getEngine().getPropertyStorage(); }
    // Reads the setting directly from storage, so a test can tell the stored value from the one
    // the service holds.
    juce::var stored() { return storage().getPropertyItem (nq::te::SettingID::invalid, "nqAutosaveSeconds"); }

    nq::test::ScratchFolder folder;
};

TEST_F (AutosaveServiceTest, StoredIntervalDecidesTheStartAndNegativeMeansOff)
{
    // Removes any stored value, so that the default of 300 seconds is what the service starts
    // with.
    storage().removePropertyItem (nq::te::SettingID::invalid, "nqAutosaveSeconds");
    ProjectService project (*context);
    EXPECT_EQ (AutosaveService (project, *context).getInterval(), 300);

    // Zero and negative values both read back as 0, which stands for off.
    for (int value : { -5, 0 })
    {
        storage().setPropertyItem (nq::te::SettingID::invalid, "nqAutosaveSeconds", value);
        EXPECT_EQ (AutosaveService (project, *context).getInterval(), 0) << value;
    }

    AutosaveService autosave (project, *context);
    // The negative value is corrected before it is stored, so storage holds 0 and not -1.
    autosave.setInterval (-1);
    EXPECT_EQ (autosave.getInterval(), 0);
    EXPECT_EQ ((int)stored(), 0);
    autosave.setInterval (60);
    EXPECT_EQ ((int)stored(), 60);
    EXPECT_EQ (AutosaveService (project, *context).getInterval(), 60);
}

TEST_F (AutosaveServiceTest, WritesTheAutosaveFileOnlyWhileTheProjectHasChanges)
{
    ProjectService project (*context);
    AutosaveService autosave (project, *context);
    // With no project open the call does nothing, and the time stays at its default value.
    autosave.autosaveNow();
    EXPECT_EQ (autosave.getLastAutosaveTime(), juce::Time());

    ASSERT_TRUE (project.createProject (folder.get(), "Song"));
    const auto file = ProjectService::autosaveFileFor (project.getEditFile());
    // A newly created project has no changes, so no file may appear.
    autosave.autosaveNow();
    EXPECT_FALSE (file.exists());

    auto& edit = *project.getEdit();
    edit.state.setProperty ("nqTestValue", 1, &edit.getUndoManager());
    autosave.autosaveNow();
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_NE (autosave.getLastAutosaveTime(), juce::Time());
    // Autosaving writes to a file of its own and must leave the project modified, since the
    // project file still lacks the change.
    EXPECT_TRUE (project.isModified());
}

TEST_F (AutosaveServiceTest, AKnobTurnedInABraskoWindowIsAChangeTheAutosaveKeeps)
{
    auto& engine = context->getEngine();
    auto bundle = folder.get().getChildFile ("vst3").getChildFile ("Brasko.vst3");
    ASSERT_TRUE (nq::test::vst3BundleInBuildTree ("Brasko").copyDirectoryTo (bundle));
    nq::test::Vst3Host host;
    const auto description = host.describe (bundle);
    ASSERT_TRUE (description.has_value()) << description.error().message;
    // The plug-in is made known to this engine by hand, from a bundle copied into the test's own
    // folder, so no plug-in scan is needed.
    engine.getPluginManager().knownPluginList.addType (*description);

    ProjectService project (*context);
    AutosaveService autosave (project, *context);
    ASSERT_TRUE (project.createProject (folder.get(), "Song"));
    auto& edit = *project.getEdit();
    edit.ensureNumberOfAudioTracks (1);
    auto* track = nq::te::getAudioTracks (edit).getFirst();
    ASSERT_NE (track, nullptr);
    auto node = track->getPluginList().insertPlugin (nq::te::ExternalPlugin::create (engine, *description), 0);
    auto* plugin = dynamic_cast<nq::te::ExternalPlugin*> (edit.getPluginCache().getPluginFor (node).get());
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (plugin->getAudioPluginInstance(), nullptr) << plugin->getLoadError();
    // Inserting the plug-in is a change too. Saving it first means that only the knob can make the
    // project modified below.
    ASSERT_TRUE (project.saveProject());
    ASSERT_FALSE (project.isModified());

    // what JUCE's host does when the plug-in's editor sends beginEdit, performEdit and endEdit
    auto* knob = plugin->getAudioPluginInstance()->getParameters()[0];
    // Picks a value at least 0.3 away from the current one: 0.4 becomes 0.8 and 0.5 becomes 0.2.
    // The old value can then never pass the comparison at the end, which allows 0.001.
    const auto turned = knob->getValue() < 0.5f ? 0.8f : 0.2f;
    knob->beginChangeGesture();
    knob->setValueNotifyingHost (turned);
    knob->endChangeGesture();
    EXPECT_TRUE (project.isModified()) << "closing, quitting or opening another project asks";

    autosave.autosaveNow();
    const auto file = ProjectService::autosaveFileFor (project.getEditFile());
    ASSERT_TRUE (file.existsAsFile());
    // Loads the autosave as a second edit with its own plug-in instance, so the value read from it
    // comes from the file and not from the running plug-in.
    auto reopened = nq::te::loadEditFromFile (engine, file);
    ASSERT_NE (reopened, nullptr);
    auto* copy = dynamic_cast<nq::te::ExternalPlugin*> (
        nq::te::getAudioTracks (*reopened).getFirst()->getPluginList().getPlugins().getFirst().get());
    ASSERT_NE (copy, nullptr);
    ASSERT_NE (copy->getAudioPluginInstance(), nullptr);
    EXPECT_NEAR (copy->getAudioPluginInstance()->getParameters()[0]->getValue(), turned, 1.0e-3f);
    // The second edit is released first, while the engine it was loaded with is still in use, and
    // the project's own edit is closed after it.
    reopened.reset();
    project.closeProject();
    // Takes back the entry added above, so the engine's list no longer names a bundle from the
    // test's folder.
    engine.getPluginManager().knownPluginList.removeType (*description);
}
