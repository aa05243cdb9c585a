/*
 * Covers the small JSON file that keeps the view settings: reading it with repairs or refusal,
 * writing it in a fixed form, and choosing its location. Files are made in scratch folders, while
 * the location test compares paths without creating anything.
 */
#include "EditorFixtures.h"

#include "nq/drums/ui/DrumsEditor.h"
#include "nq/drums/ui/ViewSettings.h"

namespace
{
using namespace nq::drums;
using nq::drums::test::ScopedEnvironment;
using nq::drums::test::ScratchFolder;

TEST (DrumViewSettings, ReadsClampsAndRefusesWhatIsNotAnObject)
{
    ScratchFolder folder;
    const auto file = folder.get().getChildFile ("view.json");
    struct Case
    {
        const char* text;
        // Empty when the text must be refused as a whole.
        std::optional<ViewSettings> expected;
    };
    // Quality is clamped, so 7 becomes 2 and -3 becomes 0. A camera out of range goes back to 0
    // and not to the nearest valid one, so 5 gives 0 while 4 is kept. Missing keys take the
    // defaults true, 1 and 0, unknown keys are ignored, and a number given as text is converted.
    const Case cases[] = {
        { R"({"show3d": false, "quality": 7, "camera": 4})", ViewSettings { false, 2, 4 } },
        { R"({"quality": -3, "camera": 5})", ViewSettings { true, 0, 0 } },
        { R"({"camera": -1, "other": [1, 2]})", ViewSettings { true, 1, 0 } },
        { R"({"quality": "2", "show3d": 0})", ViewSettings { false, 2, 0 } },
        { "{}", ViewSettings {} },
        { "[1, 2, 3]", std::nullopt },
        { "5", std::nullopt },
        { "{\"show3d\": fal", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithText (c.text));
        EXPECT_EQ (readViewSettings (file), c.expected) << c.text;
    }

    // Deep nesting is refused before the parser sees it; a folder or a missing file is no file.
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("[", 5000)));
    EXPECT_EQ (readViewSettings (file), std::nullopt);
    EXPECT_EQ (readViewSettings (folder.get()), std::nullopt);
    EXPECT_EQ (readViewSettings (folder.get().getChildFile ("none.json")), std::nullopt);
}

TEST (DrumViewSettings, WritesCrLfWithoutByteOrderMarkIntoANewFolder)
{
    ScratchFolder folder;
    const auto file = folder.get().getChildFile ("a/b/view.json");
    // The folders a and b do not exist yet, so writing has to create them.
    writeViewSettings (file, { false, 2, 3 });
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const juce::String text = bytes.toString();
    ASSERT_GT (bytes.getSize(), 3u);
    // 0xef would be the first byte of a UTF-8 byte order mark.
    EXPECT_NE (static_cast<unsigned char> (bytes[0]), 0xef);
    EXPECT_TRUE (text.contains ("\r\n"));
    // With the CR LF pairs taken out, a line feed that is left over had no carriage return.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1);
    EXPECT_LT (text.indexOf ("show3d"), text.indexOf ("quality"));
    EXPECT_LT (text.indexOf ("quality"), text.indexOf ("camera"));
    // All three values differ from the defaults, so a key lost in writing would show up here.
    EXPECT_EQ (readViewSettings (file), (ViewSettings { false, 2, 3 }));
}

TEST (DrumViewSettings, LocationFromTheEnvironmentOnlyWhenAbsolute)
{
    ScratchFolder folder;
    const auto standard = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Tolvane/Kettavo/view.json");
    const auto absolute = folder.get().getChildFile ("mine.json").getFullPathName().toStdString();
    // An unset variable and a relative path both lead to the standard place; an absolute path is
    // taken as given.
    const std::pair<std::optional<std::string>, juce::File> cases[] = {
        { std::nullopt, standard },
        { std::string(), standard },
        { std::string ("relative/view.json"), standard },
        { absolute, juce::File (absolute) },
    };
    for (const auto& [value, expected] : cases)
    {
        // Lives for one pass of the loop, so it is gone before the next case sets the variable.
        ScopedEnvironment environment ("KETTAVO_VIEW_SETTINGS", value);
        EXPECT_EQ (DrumsEditor::viewSettingsFile(), expected) << value.value_or ("(unset)");
    }
}
} // namespace
