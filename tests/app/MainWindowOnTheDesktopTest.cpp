#include "SpawnedProgram.h"

#include "nq/test/PrivateDesktop.h"
#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>

namespace
{
using nq::test::PrivateDesktop;

// The framework maps a first window of its default size, 128 x 128, for a moment before the
// main window; only the main window is larger.
const PrivateDesktop::Window* mainWindow (const std::vector<PrivateDesktop::Window>& windows)
{
    for (const auto& w : windows)
        if (w.title == "Tolvane" && w.client.width > 128 && w.client.height > 128)
            return &w;
    return nullptr;
}

/** The program on a desktop of its own, with a home of its own that holds over restarts. */
struct ProgramOnDesktop
{
    nq::test::ScratchFolder root { "desktop-runs" };
    juce::File home = root / "home";

    ProgramOnDesktop() { home.createDirectory(); }

    /** Starts the program on the desktop and hands its main window, once shown as `ready`
        wants and settled, to `use`; then closes it with the frame's close button and waits for
        the end. Answers the main
        window as `use` got it. */
    template <typename Ready, typename Use>
    PrivateDesktop::Window run (PrivateDesktop& desktop, Ready ready, Use use)
    {
        juce::StringPairArray env;
        env.set ("HOME", home.getFullPathName());
        env.set ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName());
        env.set ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName());
        env.set ("TMPDIR", root.get().getFullPathName());
        env.set ("LV2_PATH", home.getChildFile (".lv2").getFullPathName());
        env.set ("DISPLAY", juce::String (desktop.displayName()));
        nq::test::SpawnedProgram program ({ NQ_TOLVANE_EXECUTABLE }, env, root / "stdout.txt");
        EXPECT_TRUE (program.started());
        const auto shown = [&] (const auto& windows)
        { return mainWindow (windows) != nullptr && ready (*mainWindow (windows)); };
        if (!program.started() || !desktop.runUntil (shown))
        {
            ADD_FAILURE() << "the main window is not shown as expected";
            return {};
        }
        EXPECT_TRUE (desktop.settle (mainWindow));
        const auto settled = desktop.windows();
        const auto* shownNow = mainWindow (settled);
        if (shownNow == nullptr)
        {
            ADD_FAILURE() << "the main window went";
            return {};
        }
        const auto window = *shownNow;
        use (window);
        desktop.close (window.id);
        EXPECT_TRUE (desktop.runUntil ([] (const auto& windows) { return mainWindow (windows) == nullptr; }));
        EXPECT_EQ (program.waitForExit (60000), 0);
        return window;
    }
};

const auto anyWay = [] (const PrivateDesktop::Window&) { return true; };
} // namespace

TEST (MainWindowOnTheDesktop, ComesBackWhereItWasInsideALaptopsWorkAreaAtEveryStart)
{
    ProgramOnDesktop program;
    const PrivateDesktop::Frame frame { 38, 2, 2, 2 };
    {
        // maximised on a large display, then left there
        PrivateDesktop large (1920, 1080, { 0, 0, 1920, 1080 }, frame);
        ASSERT_TRUE (large.isRunning());
        program.run (large, anyWay,
                     [&] (const PrivateDesktop::Window& window)
                     {
                         large.setMaximised (window.id, true);
                         ASSERT_TRUE (large.runUntil (
                             [] (const auto& windows) {
                                 return mainWindow (windows) != nullptr && mainWindow (windows)->client.height > 1000;
                             }));
                         EXPECT_TRUE (large.settle (mainWindow));
                     });
    }

    const PrivateDesktop::Area laptop { 0, 27, 1366, 741 }; // 1366 x 768 below a panel
    PrivateDesktop small (1366, 768, laptop, frame);
    ASSERT_TRUE (small.isRunning());
    const auto maximised = [] (const PrivateDesktop::Window& w) { return w.maximised; };
    program.run (small, maximised,
                 [&] (const PrivateDesktop::Window& window)
                 {
                     EXPECT_EQ (window.outer, laptop) << "maximised again: " << window.outer.describe();
                     small.setMaximised (window.id, false); // the user's own choice for the next start
                     ASSERT_TRUE (small.runUntil (
                         [] (const auto& windows)
                         { return mainWindow (windows) != nullptr && !mainWindow (windows)->maximised; }));
                     EXPECT_TRUE (small.settle (mainWindow));
                 });

    std::vector<PrivateDesktop::Area> places;
    for (int start = 0; start < 3; ++start)
    {
        const auto window = program.run (
            small, [] (const PrivateDesktop::Window& w) { return !w.maximised; },
            [] (const PrivateDesktop::Window&) {});
        EXPECT_TRUE (laptop.contains (window.outer)) << start << ": " << window.outer.describe();
        places.push_back (window.client);
    }
    ASSERT_EQ (places.size(), 3u);
    EXPECT_EQ (places[1], places[0]) << places[1].describe() << " after " << places[0].describe();
    EXPECT_EQ (places[2], places[0]) << places[2].describe() << " after " << places[0].describe();
    EXPECT_GT (places[0].height, 600) << "as large as the display leaves room for";
}

TEST (MainWindowOnTheDesktop, AFirstStartOnALaptopShowsTheWholeWindow)
{
    ProgramOnDesktop program;
    const PrivateDesktop::Area laptop { 0, 27, 1366, 741 };
    PrivateDesktop small (1366, 768, laptop, { 38, 2, 2, 2 });
    ASSERT_TRUE (small.isRunning());
    const auto window = program.run (small, anyWay, [] (const PrivateDesktop::Window&) {});
    EXPECT_TRUE (laptop.contains (window.outer)) << window.outer.describe();
}
