#include "nq/plugins/i18n/FoundationTranslations.h"
#include "nq/plugins/i18n/LanguageSetting.h"
#include "nq/plugins/i18n/Translator.h"

#include "nq/test/Fuzz.h"
#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace nq::plugins::i18n;

namespace
{

class SharedSettingsFile : public testing::Test
{
protected:
    nq::test::ScratchFolder folder;
    juce::File file = folder.get().getChildFile ("Tolvane").getChildFile ("common.json");

    void write (const juce::String& text)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    juce::StringArray memberNames() const
    {
        juce::StringArray names;
        const auto content = juce::JSON::parse (file.loadFileAsString());
        if (auto* object = content.getDynamicObject())
            for (const auto& property : object->getProperties())
                names.add (property.name.toString());
        return names;
    }
};

} // namespace

TEST_F (SharedSettingsFile, RoundTripCreatesTheFolderAndWritesCrlfJson)
{
    SharedSettings settings (file);
    EXPECT_EQ (settings.getValue ("language"), "");
    EXPECT_TRUE (settings.load().isVoid());

    ASSERT_TRUE (settings.setValue ("language", "de").has_value());
    ASSERT_TRUE (settings.setValue ("brasko.view", juce::String::fromUTF8 ("3d \xc3\xa4")).has_value());

    EXPECT_EQ (settings.getValue ("language"), "de");
    EXPECT_EQ (settings.getValue ("brasko.view"), juce::String::fromUTF8 ("3d \xc3\xa4"));
    EXPECT_EQ (SharedSettings (file).getValue ("language"), "de"); // no cache: a second reader sees it

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto raw = bytes.toString();
    EXPECT_TRUE (raw.contains ("\r\n"));
    EXPECT_FALSE (raw.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_FALSE (raw.startsWith ("\xef\xbb\xbf"));
    EXPECT_EQ (folder.get().getChildFile ("Tolvane").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (SharedSettingsFile, UnknownMembersAreKeptInPlace)
{
    write (R"({ "language": "de", "ondrel.lastPreset": "Glass Pad", "count": 3 })");
    SharedSettings settings (file);

    ASSERT_TRUE (LanguageSetting (settings).choose (Language::English).has_value());

    EXPECT_EQ (memberNames(), (juce::StringArray { "language", "ondrel.lastPreset", "count" }));
    EXPECT_EQ (settings.getValue ("language"), "en");
    EXPECT_EQ (settings.getValue ("ondrel.lastPreset"), "Glass Pad");
    EXPECT_EQ (settings.getValue ("count"), "3");
}

TEST_F (SharedSettingsFile, ContentThatIsNotAnObjectReadsEmptyAndIsReplaced)
{
    for (const auto* content : { "[ \"de\" ]", "{ broken", "\"de\"", "" })
    {
        write (content);
        SharedSettings settings (file);
        EXPECT_EQ (settings.getValue ("language"), "") << content;

        ASSERT_TRUE (LanguageSetting (settings).choose (Language::German).has_value());
        EXPECT_EQ (memberNames(), juce::StringArray { "language" }) << content;
        EXPECT_EQ (settings.getValue ("language"), "de");
    }
}

TEST_F (SharedSettingsFile, HostileFilesReadAsNoSettingsWithoutWaitingOrCrashing)
{
    const int levels = 50000;
    const juce::String cases[] = {
        "{\"language\": \"de\", \"x\": " + juce::String::repeatedString ("[", levels) +
            juce::String::repeatedString ("]", levels) + "}",
        "{\"language\": \"de\", \"x\": \"" + juce::String::repeatedString ("]", levels) + "\", \"y\": " +
            juce::String::repeatedString ("{\"a\":", levels) + "1" + juce::String::repeatedString ("}", levels) + "}",
        "{\"language\": \"de\", \"pad\": \"" + juce::String::repeatedString ("x", (int)SharedSettings::maxFileSize) +
            "\"}",
    };
    for (const auto& text : cases)
    {
        write (text);
        EXPECT_TRUE (SharedSettings (file).load().isVoid());
        EXPECT_EQ (SharedSettings (file).getValue ("language"), "");
    }

    file.deleteFile();
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_TRUE (SharedSettings (file).load().isVoid());
}

TEST_F (SharedSettingsFile, DamagedFilesNeverCrashTheReader)
{
    const std::string good = R"({ "language": "de", "brasko.view": "3d", "list": [1, 2, {"a": "b"}], "n": 1.5 })";
    nq::test::TextDamage damage (2026);
    for (int i = 0; i < 3000; ++i)
    {
        auto damaged = damage.damage (good);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (damaged.data(), damaged.size()));
        (void)SharedSettings (file).getValue ("language");
    }
}

TEST_F (SharedSettingsFile, WriteFailureReportsFileAccessAndKeepsTheOldFile)
{
    // The settings folder's place is taken by a plain file, so neither folder nor file can be made.
    const auto blocker = folder.get().getChildFile ("blocked");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    SharedSettings blocked (blocker.getChildFile ("common.json"));

    const auto result = blocked.setValue ("language", "de");
    ASSERT_FALSE (result.has_value());
    EXPECT_EQ (result.error().code, nq::core::ErrorCode::fileAccess);
    EXPECT_EQ (result.error().message, ("Could not save settings: " + blocked.getFile().getFullPathName() +
                                        " (a part of the path is not a folder)")
                                           .toStdString());
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");

    // The message and its reason are translated before the path is filled in.
    Translator::apply (Language::German, foundationTranslations());
    const auto german = blocked.setValue ("language", "de");
    Translator::apply (Language::English, {});
    ASSERT_FALSE (german.has_value());
    EXPECT_EQ (german.error().message,
               ("Einstellungen konnten nicht gespeichert werden: " + blocked.getFile().getFullPathName() +
                juce::String::fromUTF8 (" (ein Teil des Pfads ist kein Ordner)"))
                   .toStdString());

    // A target that is a folder with content cannot be replaced; it stays as it was.
    ASSERT_TRUE (file.getChildFile ("keep.txt").create().wasOk());
    const auto onFolder = SharedSettings (file).setValue ("language", "de");
    ASSERT_FALSE (onFolder.has_value());
    EXPECT_EQ (onFolder.error().code, nq::core::ErrorCode::fileAccess);
    EXPECT_TRUE (file.getChildFile ("keep.txt").existsAsFile());
}

TEST_F (SharedSettingsFile, LanguageResolvesStoredChoiceThenSystemThenEnglish)
{
    LanguageSetting setting { SharedSettings (file) };
    struct Case
    {
        const char* stored;
        const char* system;
        Language expected;
    };
    const Case cases[] = {
        { nullptr, "de_CH", Language::German },
        { nullptr, "pt_BR", Language::English },
        { nullptr, "", Language::English },
        { "en", "de", Language::English },
        { "de", "en_US", Language::German },
        { "fr", "de_DE", Language::German }, // an unknown stored code is no choice
    };

    for (const auto& c : cases)
    {
        file.deleteFile();
        if (c.stored != nullptr)
            write (juce::String ("{ \"language\": \"") + c.stored + "\" }");

        EXPECT_EQ (setting.resolve (c.system), c.expected) << (c.stored ? c.stored : "-") << " / " << c.system;
    }

    file.deleteFile();
    EXPECT_FALSE (setting.getChosen().has_value());
    ASSERT_TRUE (setting.choose (Language::German).has_value());
    EXPECT_EQ (setting.getChosen(), Language::German);
    EXPECT_EQ (setting.resolve(), Language::German);
    EXPECT_EQ (LanguageSetting::fromSystem ("xx"), Language::English);
}

TEST (SharedSettingsDefault, IsCommonJsonInTheSuiteFolder)
{
    const auto file = SharedSettings::defaultFile();
    EXPECT_EQ (file.getFileName(), "common.json");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Tolvane");
    EXPECT_EQ (file.getParentDirectory().getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}
