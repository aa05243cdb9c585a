/*
 * Checks the run of still pictures that a 3D view starts when a folder is named in the
 * environment. The variable has to be set before the view is made, because the run is settled by
 * the time makeView returns. After that the view is stepped by hand, and the shot index, the
 * picture files and info.txt show how far the run came and what it left behind.
 */
#include "Kit3DFixtures.h"

namespace
{
using namespace nq::drums;
using nq::drums::test::ScopedEnvironment;
using nq::drums::test::ScratchFolder;

class Kit3DShots : public nq::drums::test::PreparedProcessor
{
protected:
    std::unique_ptr<ui3d::Kit3DView> makeView()
    {
        auto view = std::make_unique<ui3d::Kit3DView> (processor->getParameterState(), [] (Piece) { return 0.0f; });
        view->setSize (640, 360);
        return view;
    }

    ScratchFolder shots { "kettavo-shots" };
};

TEST_F (Kit3DShots, AnEmptyFolderVariableStartsNoRun)
{
    ScopedEnvironment dir { "KETTAVO_3D_SHOT_DIR", std::string() };
    EXPECT_EQ (makeView()->getStills().getShotIndex(), -1);
}

TEST_F (Kit3DShots, AFailedCaptureKeepsTheEarlierShotAndStillLogsIt)
{
    const auto folder = shots.get().getChildFile ("run");
    ScopedEnvironment dir { "KETTAVO_3D_SHOT_DIR", folder.getFullPathName().toStdString() };
    auto view = makeView();
    EXPECT_TRUE (folder.isDirectory()) << "the folder is made at once";
    const auto earlier = folder.getChildFile ("01_overview.png");
    ASSERT_TRUE (earlier.replaceWithText ("an earlier picture"));
    ASSERT_TRUE (folder.getChildFile ("info.txt").replaceWithText ("earlier line\r\n"));

    // The first set-up is at the 40th step, its capture at the 48th; this view renders nothing.
    for (int step = 1; step <= 39; ++step)
        view->advance (1.0 / 30.0);
    // The index rises at the set-up and again at the capture: 0 up to step 39, 1 at step 40, 2 at
    // step 48.
    EXPECT_EQ (view->getStills().getShotIndex(), 0);
    view->advance (1.0 / 30.0);
    EXPECT_EQ (view->getStills().getShotIndex(), 1);
    for (int step = 41; step <= 48; ++step)
        view->advance (1.0 / 30.0);
    EXPECT_EQ (view->getStills().getShotIndex(), 2);

    EXPECT_EQ (earlier.loadFileAsString(), "an earlier picture");
    // A failed capture must not leave an empty picture file behind either.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        EXPECT_GT (file.getSize(), 0) << file.getFileName();
    juce::StringArray lines;
    lines.addTokens (folder.getChildFile ("info.txt").loadFileAsString(), "\n", {});
    // Splitting at \n alone keeps the \r on the lines, and the last line break yields an empty
    // third token.
    ASSERT_EQ (lines.size(), 3) << "the earlier line, the new one and the end";
    EXPECT_EQ (lines[0], "earlier line\r");
    EXPECT_TRUE (lines[1].startsWith ("01_overview.png: ")) << lines[1];
    // The view is 640 by 360, but without a picture the logged size is 0x0.
    EXPECT_TRUE (lines[1].contains (", 0x0, ")) << lines[1];
    EXPECT_TRUE (lines[1].endsWith (" Knoten\r")) << lines[1];
    EXPECT_TRUE (lines[1].contains (" ms, Prozessor ") && lines[1].contains (" Zeichenaufrufe, "));
}
} // namespace
