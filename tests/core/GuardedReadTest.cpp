#include "nq/core/FolderCopy.h"
#include "nq/core/GuardedRead.h"
#include "nq/test/Fuzz.h"
#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <fstream>
#include <sys/stat.h>

namespace nq::core
{
namespace
{
namespace fs = std::filesystem;

void write (const fs::path& file, const std::string& content) { std::ofstream (file, std::ios::binary) << content; }

int juceDepth (const juce::XmlElement& e)
{
    int deepest = 0;
    for (auto* child : e.getChildIterator())
        if (!child->isTextElement()) // text is held as a child, but parsed without recursion
            deepest = std::max (deepest, juceDepth (*child));
    return deepest + 1;
}

int juceDepth (const juce::var& v)
{
    int deepest = 0;
    if (auto* array = v.getArray())
        for (auto& item : *array)
            deepest = std::max (deepest, juceDepth (item));
    else if (auto* object = v.getDynamicObject())
        for (auto& property : object->getProperties())
            deepest = std::max (deepest, juceDepth (property.value));
    else
        return 0;
    return deepest + 1;
}

std::string repeat (std::string_view s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}
} // namespace

TEST (GuardedRead, ReadsOnlyRegularFilesOfBoundedSizeAndNeverWaits)
{
    const nq::test::ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path();
    write (folder / "small.xml", "<A/>");
    write (folder / "large.xml", std::string (2000, 'x'));
    ASSERT_EQ (::mkfifo ((folder / "fifo.xml").c_str(), 0600), 0);
    fs::create_directory (folder / "folder.xml");
    fs::create_symlink (folder / "small.xml", folder / "link.xml");

    EXPECT_EQ (readRegularFile ((folder / "small.xml").string(), 1000, "Test file").value(), "<A/>");
    EXPECT_EQ (readRegularFile ((folder / "link.xml").string(), 1000, "Test file").value(), "<A/>");

    struct Case
    {
        fs::path path;
        ErrorCode code;
        const char* reason;
    };
    const Case refused[] = {
        { folder / "large.xml", ErrorCode::unsupportedContent, "is too large" },
        { folder / "fifo.xml", ErrorCode::unsupportedContent, "is not a regular file" },
        { "/dev/zero", ErrorCode::unsupportedContent, "is not a regular file" },
        { folder / "folder.xml", ErrorCode::unsupportedContent, "is not a regular file" },
        { folder / "missing.xml", ErrorCode::notFound, "cannot be read" },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.path.string());
        auto result = readRegularFile (c.path.string(), 1000, "Test file");
        ASSERT_FALSE (result.has_value());
        EXPECT_EQ (result.error().code, c.code);
        EXPECT_EQ (result.error().message, "Test file " + std::string (c.reason) + ": " + c.path.string());
    }
    EXPECT_TRUE (isRegularFile ((folder / "link.xml").string()));
    EXPECT_FALSE (isRegularFile ((folder / "fifo.xml").string()));
    EXPECT_FALSE (isRegularFile ("/dev/zero"));
}

TEST (GuardedRead, XmlDepthCountsOnlyRealElements)
{
    const auto hidden = repeat ("</a>", 50);
    struct Case
    {
        std::string text;
        int depth;
    };
    const Case cases[] = {
        { "<A/>", 1 },
        { "<?xml version=\"1.0\"?><A><B x=\"</B>\" y='>'/><C>text &lt; more</C></A>", 2 },
        { "<A><!--" + hidden + "-->" + repeat ("<a>", 3) + repeat ("</a>", 3) + "</A>", 4 },
        { "<A><![CDATA[" + hidden + "]]><a><a></a></a></A>", 3 },
        { "<A><?pi ?>text</A>", -1 }, // the parser would loop forever
        { "<!DOCTYPE A [ <!ENTITY e \"<a><a></a></a>\"> ]><A>&e;</A>", -1 }, // entities expand unseen
        { "<A><?pi \xe8T> ?>text</A>", -1 }, // not UTF-8: the parser would loop
        { "<A>\xc3\xa4</A>", 1 },
        { "<A>\xf0\x9f\x8e\xb8 \xe2\x82\xac \xed\x9f\xbf \xf4\x8f\xbf\xbf</A>", 1 },
        // Found by fuzzing: the parser reads 0xC0 0xA6 as "&", then past the text's end.
        { "<ED>\r\ng&#xF;>\xc0\xa6<p>\xc0\xa6g&#xF;+{&#xF;D=", -1 },
        { "<A>\xe0\x80\xbc</A>", -1 }, // "<" again, in three bytes
        { "<A>\xf0\x80\x80\xbc</A>", -1 },
        { "<A>\xed\xa0\x80</A>", -1 }, // a surrogate
        { "<A>\xf4\x90\x80\x80</A>", -1 }, // past U+10FFFF
        { "<A>\xf5\x80\x80\x80</A>", -1 },
        { "<A <!-- \" --> b=\"x\"><a><a/></a>\"</A>", 3 },
        { "< <!-- --> A><a/></A>", 2 },
        { "<A>" + hidden, -1 },
        { "<A><!-- unterminated <a><a>", -1 },
        { "<A><![CDATA[ unterminated", -1 },
        { "<A b=\"unterminated>", -1 },
        // Found by fuzzing: a quote after a tag's name is no value to the parser, so the instruction
        // it seems to hold is one inside an element, and the parser loops forever.
        { "<A><b\"<?x?> =x\"/></A>", -1 },
        { "<A><b c=\"1\"!d=\"<?x?>\"/></A>", -1 }, // the parser stops the tag at "!"
        { "<A b = \"1\"\n c='2'/>", 1 },
        // Found by fuzzing: wherever the parser stops a tag early (an "=" with no name before it, a "/"
        // not closing it, an entity reaching past its value), the rest is content to it.
        { "<A n=\"\"><n=\"<?"
          "?>\"></A>",
          -1 }, // (split: no trigraph)
        { "<A><b / c=\"<?x?>y\"/></A>", -1 },
        { "<A><b c=\"&x\" d=\";<?x?>y\"/></A>", -1 },
        { "<A>&x<b c=\";<?x?>y\"/></A>", -1 },
        // Found by fuzzing: the parser ends a name at a character beyond ASCII (here one no locale calls a
        // letter), so the rest of the tag is content to it, with an instruction in it.
        { "<A><TIME\xf3\x96\x91\x98stPO b=\"0<?x?>\rC\"/></A>", -1 },
        { "<A><B\xc3\xa4 c=\"1\"/></A>", -1 },
        { "<A b=\"&amp;&#38;&#x26;&lt;&gt;&quot;&apos;\">&lt;&#x3C;</A>", 1 },
        { "<!DOCTYPE A [ <a>", -1 },
        { "", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substr (0, 80));
        EXPECT_EQ (xmlElementDepth (c.text), c.depth);
    }

    EXPECT_TRUE (checkXmlNesting (repeat ("<a>", 10) + repeat ("</a>", 10), 10, "Test file"));
    auto deep = checkXmlNesting (repeat ("<a>", 11) + repeat ("</a>", 11), 10, "Test file");
    ASSERT_FALSE (deep);
    EXPECT_EQ (deep.error().message, "Test file is damaged (nested too deeply)");
}

TEST (GuardedRead, XmlDepthIsNeverBelowWhatTheParserBuilds)
{
    // Seeded damage to a document full of markup the parser skips: whenever the
    // framework's parser accepts the text, the counted depth must bound its tree.
    const std::string seed = "<?xml version=\"1.0\"?><E a=\"1\" b='<2>'>"
                             "<!-- note </E> --><T><![CDATA[</T>]]><C x=\"/>\"/>text</T><U/></E>";
    test::TextDamage damage (20261217);
    int parsed = 0;
    for (int i = 0; i < 4000; ++i)
    {
        auto text = damage.damage (seed);
        auto counted = xmlElementDepth (text);
        if (counted < 0 || counted > 200)
            continue; // refused before parsing: safe whatever the parser would do
        if (auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()))))
        {
            ++parsed;
            ASSERT_GE (counted, juceDepth (*xml)) << text;
        }
    }
    EXPECT_GT (parsed, 100); // the damage leaves enough parseable texts to mean something
}

TEST (GuardedRead, JsonDepthSkipsStringsOfBothQuotesAndRefusesWrappingNumbers)
{
    struct Case
    {
        std::string text;
        int depth;
    };
    const Case cases[] = {
        { "{}", 1 },
        { "{\"a\": [1, {\"b\": \"]]}}\"}]}", 3 },
        { "['\"', [[1]]]", 3 },
        { "{\"a\": \"\\\"[\"}", 1 },
        { "]", -1 },
        { "{\"a\": \"unterminated", -1 },
        { "", 0 },
        // Whole numbers past 64 bits: the framework's parser would read 2^64 + 60 as 60.
        { "{\"note\": 18446744073709551676}", -1 },
        { "[-99999999999999999999]", -1 },
        { "[9223372036854775808]", -1 },
        { "[9223372036854775807, -9223372036854775807]", 1 },
        { "[00000000000000000000000042]", 1 },
        { "[18446744073709551676.5, 18446744073709551676e3, 1e18446744073709551676, 2E-18446744073709551676]", 1 },
        { "{\"n\": \"18446744073709551676\"}", 1 },
        // Found by fuzzing: after a minus at the end the framework's parser reads past the text.
        { "[0.5, -", -1 },
        { "[1, - \r\n", -1 },
        { "[- 5, -2]", 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (jsonNestingDepth (c.text), c.depth);
    }

    const std::string seed =
        "{\"language\": \"de\", \"list\": [1, 'x\"]', {\"a\": [true, null, \"\\\"{\"]}], \"n\": -1.5e3}";
    test::TextDamage damage (17);
    int parsed = 0;
    for (int i = 0; i < 4000; ++i)
    {
        auto text = damage.damage (seed);
        auto counted = jsonNestingDepth (text);
        if (counted < 0 || counted > 200)
            continue;
        juce::var result;
        if (juce::JSON::parse (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())), result).wasOk())
        {
            ++parsed;
            ASSERT_GE (counted, juceDepth (result)) << text;
        }
    }
    EXPECT_GT (parsed, 50);
}

TEST (FolderCopy, CopiesFilesAndFoldersButNoLinksFifosOrDevices)
{
    const nq::test::ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path();
    const auto source = folder / "Project";
    fs::create_directories (source / "Audio");
    write (source / "Song.tracktionedit", "<EDIT/>");
    write (source / "Audio/take.wav", "RIFF");
    fs::create_directory_symlink ("/", source / "system");
    fs::create_directory_symlink (".", source / "self");
    fs::create_symlink (source / "Song.tracktionedit", source / "Audio/alias.wav");
    ASSERT_EQ (::mkfifo ((source / "Audio/pipe.wav").c_str(), 0600), 0);

    const auto target = folder / "Copy";
    ASSERT_TRUE (copyFolderWithoutLinks (source, target));

    std::vector<std::string> copied;
    for (auto& entry : fs::recursive_directory_iterator (target))
        copied.push_back (fs::relative (entry.path(), target).string());
    std::sort (copied.begin(), copied.end());
    EXPECT_EQ (copied, (std::vector<std::string> { "Audio", "Audio/take.wav", "Song.tracktionedit" }));

    // An existing target is never written into; a missing source leaves nothing behind.
    auto again = copyFolderWithoutLinks (source, target);
    ASSERT_FALSE (again);
    EXPECT_EQ (again.error().code, ErrorCode::invalidRequest);
    EXPECT_FALSE (copyFolderWithoutLinks (folder / "missing", folder / "Other"));
    EXPECT_FALSE (fs::exists (folder / "Other"));
}

TEST (FolderCopy, ACopyThatFailsHalfwayLeavesNothingBehind)
{
    const nq::test::ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path();
    // The source's deepest paths fit; below the long target folder they exceed the
    // system's path limit, so the copy fails after it has written part of the tree.
    const std::string longName (200, 'x');
    auto source = folder / "Project";
    auto deepest = source;
    for (int i = 0; i < 10; ++i)
        deepest /= longName;
    fs::create_directories (deepest);
    write (source / "Song.tracktionedit", "<EDIT/>");
    write (deepest / "take.wav", "RIFF");

    auto targetParent = folder / "Temp";
    for (int i = 0; i < 12; ++i)
        targetParent /= longName;
    fs::create_directories (targetParent);
    const auto target = targetParent / "Copy";

    auto copied = copyFolderWithoutLinks (source, target);
    ASSERT_FALSE (copied);
    EXPECT_EQ (copied.error().code, ErrorCode::fileAccess);
    EXPECT_FALSE (fs::exists (target));
    EXPECT_TRUE (fs::is_empty (targetParent));
}
} // namespace nq::core
