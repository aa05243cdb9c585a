/*
 * Checks that a later run of the program finds the same project and item ids again. Two managers
 * on one engine stand for two runs: the first makes a project from a folder and fills it with an
 * edit and a wave, the second does the same with a project of its own, and the ids must agree.
 * Adding the same folder or file twice within one run must return the object already there.
 */
#include "ModelTestSupport.h"

#include "nq/te/core/ProjectManager.h"

namespace nq::te
{
using ProjectManagerTest = test::ModelTest;

TEST_F (ProjectManagerTest, ProjectsAndItemsKeepTheirIdsAcrossRuns)
{
    ProjectManager first (*engine), second (*engine);
    EXPECT_EQ (first.getProject (folder), nullptr);
    EXPECT_EQ (first.addProjectToList (folder.getChildFile ("missing")), nullptr);

    auto a = first.addProjectToList (folder);
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (first.addProjectToList (folder), a);
    EXPECT_NE (a->getProjectID(), 0);

    auto editFile = folder.getChildFile ("Song.tracktionedit");
    auto wave = folder.getChildFile ("Audio/kick.wav");
    auto editItem = a->createNewItem (editFile, "edit", "Song", {}, ProjectItem::Category::edit, true);
    auto waveItem = a->createNewItem (wave, "wave", "kick", {}, ProjectItem::Category::imported, false);
    auto editAgain = a->createNewItem (editFile, "edit", "Song", {}, ProjectItem::Category::edit, true);
    EXPECT_EQ (editAgain, editItem);
    EXPECT_EQ (a->getNumItems(), 2);
    EXPECT_NE (editItem->getID(), waveItem->getID());
    EXPECT_EQ (first.findSourceFile (waveItem->getID()), wave);

    // another run of the program: the same folder and file give the same references
    auto b = second.addProjectToList (folder);
    EXPECT_EQ (b->getProjectID(), a->getProjectID());
    // The wave comes first here but second above, so ids handed out in order of creation would be
    // swapped and fail below.
    auto waveFirstThisTime = b->createNewItem (wave, "wave", "kick", {}, ProjectItem::Category::imported, false);
    auto editSecondThisTime = b->createNewItem (editFile, "edit", "Song", {}, ProjectItem::Category::edit, true);
    EXPECT_EQ (editSecondThisTime->getID(), editItem->getID());
    EXPECT_EQ (waveFirstThisTime->getID(), waveItem->getID());
    EXPECT_EQ (b->getItem (0), editSecondThisTime); // placed at the top of the list
}
} // namespace nq::te
