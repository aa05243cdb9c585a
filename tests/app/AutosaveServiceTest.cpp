/*
 * Checks how the autosave interval is read from and written to the engine's property storage, and
 * when autosaveNow() really writes a file. The tests share one storage key, and a service picks up
 * its value when it is constructed, so several checks build a fresh service.
 */
#include "EngineContextFixture.h"

#include "nq/engine/EngineContext.h"
#include "nq/services/project/AutosaveService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/te/model/Edit.h"
#include "nq/te/core/PropertyStorage.h"

#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>

using nq::services::AutosaveService;
using nq::services::ProjectService;

class AutosaveServiceTest : public nq::test::EngineContextFixture
{
protected:
    nq::te::PropertyStorage& storage() { return context->getEngine().getPropertyStorage(); }
    juce::var stored() { return storage().getPropertyItem (nq::te::SettingID::invalid, "nqAutosaveSeconds"); }

    nq::test::ScratchFolder folder;
};

TEST_F (AutosaveServiceTest, StoredIntervalDecidesTheStartAndNegativeMeansOff)
{
    // Clears any stored value first, so the next check sees the default of 300.
    storage().removePropertyItem (nq::te::SettingID::invalid, "nqAutosaveSeconds");
    ProjectService project (*context);
    EXPECT_EQ (AutosaveService (project, *context).getInterval(), 300);

    for (int value : { -5, 0 })
    {
        storage().setPropertyItem (nq::te::SettingID::invalid, "nqAutosaveSeconds", value);
        EXPECT_EQ (AutosaveService (project, *context).getInterval(), 0) << value;
    }

    AutosaveService autosave (project, *context);
    // The clamped value is stored, not the given one: -1 ends up as 0 in the storage as well.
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
    // No project is open yet, so the call must leave the time at its default.
    autosave.autosaveNow();
    EXPECT_EQ (autosave.getLastAutosaveTime(), juce::Time());

    ASSERT_TRUE (project.createProject (folder.get(), "Song"));
    const auto file = ProjectService::autosaveFileFor (project.getEditFile());
    autosave.autosaveNow();
    EXPECT_FALSE (file.exists());

    auto& edit = *project.getEdit();
    // This property change makes the project count as modified, so the same call that wrote
    // nothing above now writes the file.
    edit.state.setProperty ("nqTestValue", 1, &edit.getUndoManager());
    autosave.autosaveNow();
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_NE (autosave.getLastAutosaveTime(), juce::Time());
    // An autosave does not replace a save: the project stays modified.
    EXPECT_TRUE (project.isModified());
}
