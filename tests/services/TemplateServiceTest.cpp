/*
 * Checks listing, saving and deleting of project templates against a folder on disk. Each test has
 * its own fixture members, with the templates in a subfolder that the fixture itself does not
 * create. Listing and deleting work without an open project, while saving needs one.
 */
#include "nq/test/EngineContextFixture.h"

#include "nq/engine/EngineContext.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/project/TemplateService.h"

#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>

using nq::services::TemplateService;

class TemplateServiceTest : public nq::test::EngineContextFixture
{
protected:
    // The order of these members matters: the template service is built from the two above it and
    // has to be destroyed before them.
    nq::test::ScratchFolder folder;
    nq::services::ProjectService project { *context };
    TemplateService templates { project, folder / "Vorlagen" };
};

TEST_F (TemplateServiceTest, ListsTemplatesInNaturalOrderIgnoringCase)
{
    EXPECT_TRUE (templates.getTemplates().isEmpty());
    // create() also makes missing parent folders. The text file and the template in the subfolder
    // must not turn up in the list; of the rest, a9 comes before a10 because digits compare as
    // numbers.
    for (const auto* name : { "b", "A", "a10", "a9" })
        (folder / "Vorlagen").getChildFile (juce::String (name) + ".tracktionedit").create();
    (folder / "Vorlagen/notes.txt").create();
    (folder / "Vorlagen/sub/c.tracktionedit").create();

    juce::StringArray names;
    for (const auto& file : templates.getTemplates())
        names.add (file.getFileNameWithoutExtension());
    EXPECT_EQ (names, (juce::StringArray { "A", "a9", "a10", "b" }));
}

TEST_F (TemplateServiceTest, SavesUnderALegalNameReplacingAndRefusesEmptyNames)
{
    // A name of blanks and one made up only of characters not allowed in file names both come down
    // to nothing. No project is open yet, so the name is evidently checked before the project.
    for (const auto* name : { "   ", "\"*?" })
    {
        auto refused = templates.saveAsTemplate (name);
        ASSERT_FALSE (refused) << name;
        EXPECT_EQ (refused.error().message, "The template needs a name.");
    }

    auto noProject = templates.saveAsTemplate ("Band");
    ASSERT_FALSE (noProject);
    EXPECT_EQ (noProject.error().message, "No project is open.");

    ASSERT_TRUE (project.createProject (folder.get(), "Song"));
    // The outer blanks and the colon go, which leaves "Band Live"; saving under that name below
    // therefore hits the same file.
    auto saved = templates.saveAsTemplate ("  Band: Live ");
    ASSERT_TRUE (saved);
    EXPECT_EQ (*saved, (folder / "Vorlagen").getChildFile ("Band Live.tracktionedit"));
    EXPECT_TRUE (saved->existsAsFile());

    // The marker text shows whether the second save really writes the file anew.
    saved->replaceWithText ("old");
    ASSERT_TRUE (templates.saveAsTemplate ("Band Live"));
    EXPECT_NE (saved->loadFileAsString(), "old");
}

TEST_F (TemplateServiceTest, DeletesOnlyFilesOfTheTemplateFolder)
{
    const auto outside = folder / "elsewhere.tracktionedit";
    outside.create();
    auto refused = templates.deleteTemplate (outside);
    ASSERT_FALSE (refused);
    EXPECT_EQ (refused.error().message, "This is not a template.");
    EXPECT_TRUE (outside.exists());

    const auto inside = folder / "Vorlagen/x.tracktionedit";
    inside.create();
    EXPECT_TRUE (templates.deleteTemplate (inside));
    EXPECT_FALSE (inside.exists());

    const auto busy = folder / "Vorlagen/busy.tracktionedit";
    busy.getChildFile ("inside").create(); // a folder with content cannot be deleted as a file
    auto failed = templates.deleteTemplate (busy);
    ASSERT_FALSE (failed);
    EXPECT_EQ (failed.error().code, nq::core::ErrorCode::fileAccess);
    EXPECT_EQ (failed.error().message, "Could not delete the template: " + busy.getFullPathName().toStdString());
}
