/*
 * Checks on real files that old logs are thinned out by age and that two program runs never share
 * a log file. The fixture works in a scratch folder and fills it with files whose modification
 * times lie in the past. The tests then call the clean-up, the opening of a run log, or both in
 * that order, and read the folder back through a sorted list of names.
 */
#include "nq/test/ScratchFolder.h"

#include "nq/app/LogFiles.h"

#include <gtest/gtest.h>

namespace
{
class LogFolder : public testing::Test
{
protected:
    nq::test::ScratchFolder temporary;
    // Must stay declared after `temporary`: members are initialised in the order of their
    // declaration, and this one reads the other.
    juce::File folder = temporary.get();

    // A file whose modification time lies `ageMinutes` in the past.
    juce::File makeFile (const juce::String& name, int ageMinutes)
    {
        auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (name));
        // The time is set after the text is written, because writing would bring it back to the
        // present.
        EXPECT_TRUE (
            file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (ageMinutes)));
        return file;
    }

    juce::StringArray logNames() const
    {
        juce::StringArray names;
        // The search is not recursive, so a log in a sub-folder does not show up in this list and
        // needs a check of its own.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.log"))
            names.add (file.getFileName());
        // The tests index into the list and compare it whole, while a folder scan promises no
        // order.
        names.sort (false);
        return names;
    }
};

TEST_F (LogFolder, DeleteOldestFilesKeepsTheNewestLogsAndNothingElseIsTouched)
{
    // The number is the age in minutes, padded to two digits so that sorting by name also sorts
    // from newest to oldest.
    for (int age = 1; age <= 25; ++age)
        makeFile ("run " + juce::String (age).paddedLeft ('0', 2) + ".log", age);
    // Older than the numbered logs, so a clean-up that looked at age alone would take it first.
    const auto notes = makeFile ("notes.txt", 500);
    const auto oldLogInSubfolder = folder.getChildFile ("archive").getChildFile ("ancient.log");
    ASSERT_TRUE (oldLogInSubfolder.create().wasOk());
    ASSERT_TRUE (oldLogInSubfolder.setLastModificationTime (juce::Time (2001, 0, 1, 0, 0)));

    nq::app::deleteOldestFiles (folder, nq::app::olderLogFilesKept);

    const auto names = logNames();
    // Of the ages 1 to 25 the 19 smallest stay, so "run 20.log" to "run 25.log" are gone.
    ASSERT_EQ (names.size(), 19);
    EXPECT_EQ (names[0], "run 01.log");
    EXPECT_EQ (names[18], "run 19.log");
    EXPECT_TRUE (notes.existsAsFile());
    EXPECT_TRUE (oldLogInSubfolder.existsAsFile());
}

TEST_F (LogFolder, DeleteOldestFilesWithFewerFilesThanKeptDeletesNothing)
{
    makeFile ("a.log", 3);
    makeFile ("b.log", 2);
    nq::app::deleteOldestFiles (folder, 19);
    EXPECT_EQ (logNames(), juce::StringArray ({ "a.log", "b.log" }));
}

TEST_F (LogFolder, RunLogIsNamedAfterTheStartTimeAndWritesTheWelcomeHeader)
{
    // juce::Time counts months from 0, so 11 is December and the file name shows 12. The last
    // argument makes it local time.
    const juce::Time start (2026, 11, 16, 7, 23, 39, 0, true);
    auto logger = nq::app::openRunLog (folder, start, "Tolvane 1.2.3 (beta, abc), Linux");

    EXPECT_EQ (logger->getLogFile().getFileName(), "Tolvane 2026-12-16 07-23-39.log");
    logger->logMessage ("Sprache: de (System de)");

    const auto text = logger->getLogFile().loadFileAsString();
    EXPECT_TRUE (text.contains ("Tolvane 1.2.3 (beta, abc), Linux\r\n"));
    EXPECT_TRUE (text.endsWith ("Sprache: de (System de)\r\n"));
}

TEST_F (LogFolder, SecondInstanceInTheSameSecondGetsANumberedLogAndLeavesTheFirstIntact)
{
    const juce::Time start (2026, 11, 16, 7, 23, 39, 0, true);
    auto first = nq::app::openRunLog (folder, start, "first");
    first->logMessage ("first run is still writing");

    auto second = nq::app::openRunLog (folder, start, "second");
    auto third = nq::app::openRunLog (folder, start, "third");

    EXPECT_EQ (second->getLogFile().getFileName(), "Tolvane 2026-12-16 07-23-39 (2).log");
    EXPECT_EQ (third->getLogFile().getFileName(), "Tolvane 2026-12-16 07-23-39 (3).log");
    // Written after the other two logs were opened, to show that the first logger still reaches
    // its own file.
    first->logMessage ("and goes on");

    const auto firstText = first->getLogFile().loadFileAsString();
    EXPECT_TRUE (firstText.contains ("first run is still writing\r\nand goes on\r\n"));
    EXPECT_FALSE (firstText.contains ("second"));
    EXPECT_TRUE (second->getLogFile().loadFileAsString().contains ("second"));
}

TEST_F (LogFolder, StartWithTwentyFiveLogsLeavesTwenty)
{
    for (int age = 1; age <= 25; ++age)
        makeFile ("Tolvane old " + juce::String (age).paddedLeft ('0', 2) + ".log", age);

    // The clean-up comes before the new log: 25 files shrink to 19, and the new one makes 20. In
    // the other order the new log would count among the 19.
    nq::app::deleteOldestFiles (folder, nq::app::olderLogFilesKept);
    auto logger = nq::app::openRunLog (folder, juce::Time::getCurrentTime(), "new run");

    const auto names = logNames();
    EXPECT_EQ (names.size(), 20);
    EXPECT_TRUE (names.contains (logger->getLogFile().getFileName()));
    EXPECT_FALSE (names.contains ("Tolvane old 20.log"));
}
} // namespace
