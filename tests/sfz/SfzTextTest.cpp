/*
 * Feeds SFZ text to the reader and checks the sections and opcodes that come out, then how key and
 * number strings are read. The first section stands for what precedes any header, so the first
 * header written is found at index 1 and the expected sizes count one section more than the
 * headers. Tests of includes write their files to a scratch folder of their own. Tests of limits
 * also capture the log, since a refusal shows there as well as in the sections.
 */
#include "SfzTestSupport.h"

#include "nq/sfz/Numbers.h"
#include "nq/sfz/SfzText.h"

#include <gtest/gtest.h>

namespace nq::sfz::test
{
namespace
{
// Each call builds its own log and reader, so defines from one text cannot reach the next. With no
// folder the main file's path stays empty.
std::vector<Section> parse (const std::string& text, const std::filesystem::path& folder = {})
{
    LoadLog log;
    SfzTextReader reader (folder, log);
    auto sections = reader.read (text, folder.empty() ? std::filesystem::path() : folder / "main.sfz");
    log.finish();
    return sections;
}

std::size_t textSize (const std::vector<Section>& sections)
{
    std::size_t bytes = 0;
    for (const auto& s : sections)
        for (const auto& op : s.opcodes)
            bytes += op.name.size() + op.value.size();
    return bytes;
}

/** The lines a load wrote, those it left out counted in. */
std::size_t linesOfTheLoad (const LogCapture& log)
{
    std::size_t count = log.lines.size();
    // The closing line carries the count after a five-character prefix. That line is itself in the
    // size already, so one is taken off: 101 lines, the last saying that 40 are not shown, give
    // 101 + 40 - 1 = 140.
    for (const auto& line : log.lines)
        if (const auto end = line.find (" further messages not shown"); end != std::string::npos)
            count += std::stoul (line.substr (5, end - 5)) - 1;
    return count;
}

// Order and repeats are kept, so comparing the result also catches an opcode that moved, vanished
// or came twice.
std::vector<std::pair<std::string, std::string>> opcodesOf (const Section& s)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& op : s.opcodes)
        out.emplace_back (op.name, op.value);
    return out;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;
} // namespace

TEST (SfzText, ValuesRunToTheNextOpcodeOrLineEndAndMayHoldSpaces)
{
    struct Case
    {
        std::string text;
        Pairs expected;
    };
    // A value ends at the next opcode, at a header, a comment or the line end, and blanks before
    // that point are dropped. The first equals sign does the splitting: sample=x=y.wav keeps
    // x=y.wav. Where a second region follows, its key=2 belongs to a later section and must be
    // missing from the one compared.
    const Case cases[] = {
        { "<region> sample=a.wav key=60", { { "sample", "a.wav" }, { "key", "60" } } },
        { "<region> sample=My Piano ä/C 4.wav  lokey=0", { { "sample", "My Piano ä/C 4.wav" }, { "lokey", "0" } } },
        { "<region> sample=x=y.wav key=1", { { "sample", "x=y.wav" }, { "key", "1" } } },
        { "<region> sample=a b.wav<region> key=2", { { "sample", "a b.wav" } } },
        { "<region>sample=a.wav\tkey=3   ", { { "sample", "a.wav" }, { "key", "3" } } },
        { "<region> sample=a.wav // key=4", { { "sample", "a.wav" } } },
        { "<region> sample=a.wav /* key=5 */ hikey=6", { { "sample", "a.wav" }, { "hikey", "6" } } },
        { "<region> /* multi\nline key=7 */ sample=b.wav", { { "sample", "b.wav" } } },
        { "<region> stray words sample=c.wav", { { "sample", "c.wav" } } },
    };
    for (const auto& c : cases)
    {
        const auto sections = parse (c.text);
        ASSERT_GE (sections.size(), 2u) << c.text;
        EXPECT_EQ (sections[1].header, Header::region) << c.text;
        EXPECT_EQ (opcodesOf (sections[1]), c.expected) << c.text;
    }
}

TEST (SfzText, ReadsEveryLineEndAndSkipsAByteOrderMark)
{
    for (const std::string end : { "\r\n", "\n", "\r" })
    {
        // The three bytes are the UTF-8 byte order mark; left in, they would stand before the
        // first header. hikey sits on a line of its own and still joins the region above it, since
        // a line end closes a value and not a section.
        const auto sections =
            parse ("\xEF\xBB\xBF<group> lokey=1" + end + "<region> sample=a.wav" + end + "hikey=9" + end);
        ASSERT_EQ (sections.size(), 3u);
        EXPECT_EQ (sections[1].header, Header::group);
        EXPECT_EQ (opcodesOf (sections[2]), (Pairs { { "sample", "a.wav" }, { "hikey", "9" } }));
    }
}

TEST (SfzText, DefinesSubstituteAndDirectivesCountOnlyAtLineStart)
{
    // $KEY is also the start of $KEYS, so the longer name must win: replacing $KEY first would
    // turn $KEYS into 60S. The #include comes after other text on its line and therefore stays
    // part of the sample value.
    const auto sections =
        parse ("#define $KEY 60\n#define $KEYS 61\n<region> key=$KEY hikey=$KEYS sample=p #include \"x.sfz\"\n");
    ASSERT_EQ (sections.size(), 2u);
    EXPECT_EQ (opcodesOf (sections[1]),
               (Pairs { { "key", "60" }, { "hikey", "61" }, { "sample", "p #include \"x.sfz\"" } }));
}

TEST (SfzText, IncludesResolveAgainstTheMainFolderAndRefuseCyclesAndDepth)
{
    const nq::test::ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path();
    writeText (folder / "inc/a.sfz", "<region> key=1\n#include \"inc/b.sfz\"\n");
    // This file closes two cycles, one back to a.sfz and one to the main file. It is itself named
    // inc/b.sfz from inside inc, which works only when names start from the main folder.
    writeText (folder / "inc/b.sfz", "<region> key=2\n#include \"inc/a.sfz\"\n#include \"main.sfz\"\n");
    writeText (folder / "main.sfz", "#include \"inc/a.sfz\"\n");
    const auto sections = parse ("#include \"inc\\a.sfz\"\n<region> key=3", folder);
    std::vector<std::string> keys;
    for (const auto& s : sections)
        for (const auto& op : s.opcodes)
            keys.push_back (op.value);
    EXPECT_EQ (keys, (std::vector<std::string> { "1", "2", "3" }));

    // A chain of 30 distinct files stops at the depth limit.
    for (int i = 0; i < 30; ++i)
        writeText (folder / ("deep" + std::to_string (i) + ".sfz"),
                   "<region> key=" + std::to_string (i) + "\n#include \"deep" + std::to_string (i + 1) + ".sfz\"\n");
    const auto deep = parse ("#include \"deep0.sfz\"", folder);
    // One opening section plus one region for each file read. The chain has to be longer than the
    // limit to show it: deep29.sfz names deep30.sfz, which is not written, so without a limit
    // there would be 31 sections.
    EXPECT_EQ (deep.size(), 1u + SfzTextReader::maxIncludeDepth);
}

TEST (SfzText, IncludesOfFoldersAndMissingFilesAreSkipped)
{
    const nq::test::ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path();
    std::filesystem::create_directories (folder / "dir.sfz");
    const auto sections = parse ("#include \"dir.sfz\"\n#include \"missing.sfz\"\n<region> key=1", folder);
    ASSERT_EQ (sections.size(), 2u);
    EXPECT_EQ (opcodesOf (sections[1]), (Pairs { { "key", "1" } }));
}

TEST (SfzText, DefinesThatGrowPastTheTextBudgetRefuseTheWholeText)
{
    const nq::test::ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path();
    // Sixty doublings of one character come to 2^60 bytes, so the growth has to be stopped during
    // substitution; measuring a finished text would be too late.
    std::string doubling = "#define $A x\n";
    for (int i = 0; i < 60; ++i)
        doubling += "#define $A $A$A\n";
    doubling += "<region> sample=$A\n";
    std::string chained = "#define $N0 xy\n";
    for (int i = 1; i <= 60; ++i)
        chained +=
            "#define $N" + std::to_string (i) + " $N" + std::to_string (i - 1) + "$N" + std::to_string (i - 1) + "\n";
    chained += "<region> sample=$N60\n";
    // No value is huge by itself here: 10,000 characters on 7,000 lines make 70,000,000 bytes, so
    // the budget must add up what the lines expand to.
    std::string manyLines = "#define $K " + std::string (10000, 'k') + "\n";
    for (int i = 0; i < 7000; ++i)
        manyLines += "<region> sample=$K\n";
    std::string small = "#define $A x\n";
    for (int i = 0; i < 10; ++i)
        small += "#define $A $A$A\n";
    small += "<region> sample=$A\n";
    writeText (folder / "grow.sfz", doubling);

    struct Case
    {
        std::string name, text;
        std::size_t valueSize; // of the region's one opcode; 0: the text is refused
    };
    const Case cases[] = {
        { "a name defined as itself twice, again and again", doubling, 0 },
        { "each name defined as the one before twice", chained, 0 },
        { "a long value used on many lines", manyLines, 0 },
        { "the same growth in an included file", "<region> key=1\n#include \"grow.sfz\"\n", 0 },
        { "growth well within the budget", small, 1024 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LogCapture log;
        const auto sections = parse (c.text, folder);
        EXPECT_LE (textSize (sections), SfzTextReader::maxTotalBytes);
        if (c.valueSize == 0)
        {
            // Even the region read before the include is gone: a refused text keeps nothing but
            // its opening section.
            EXPECT_EQ (sections.size(), 1u);
            EXPECT_TRUE (log.contains ("SFZ: text too large"));
        }
        else
        {
            ASSERT_EQ (sections.size(), 2u);
            ASSERT_EQ (sections[1].opcodes.size(), 1u);
            EXPECT_EQ (sections[1].opcodes[0].value, std::string (c.valueSize, 'x'));
            EXPECT_TRUE (log.lines.empty());
        }
    }
}

TEST (SfzText, IncludesThatFanOutStopAtTheIncludeLimit)
{
    const nq::test::ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path();
    // Each file includes the next one 16 times: 16, 256, 4096, 65536 ... includes.
    const auto fanOut = [&folder] (const std::string& name, int depth, const std::string& last)
    {
        for (int level = 0; level < depth; ++level)
        {
            std::string text;
            for (int i = 0; i < 16; ++i)
                text += "#include \"" + name + std::to_string (level + 1) + ".sfz\"\n";
            writeText (folder / (name + std::to_string (level) + ".sfz"), text);
        }
        // The last level holds the payload. At a depth of 4 it would be reached 16^4 = 65,536
        // times, and with 16 failing includes inside it the total would pass a million.
        writeText (folder / (name + std::to_string (depth) + ".sfz"), last);
    };
    std::string missing;
    for (int i = 0; i < 16; ++i)
        missing += "#include \"nowhere.sfz\"\n";
    fanOut ("regions", 4, "<region> key=1\n");
    fanOut ("missing", 4, missing);
    fanOut ("folders", 4, "#include \"folder.sfz\"\n#include \"folder.sfz\"\n");
    std::filesystem::create_directories (folder / "folder.sfz");

    // Where every include fails, those failures fill the log before the limit is reached.
    for (const auto& [name, limitShown] :
         { std::pair<std::string, bool> { "regions", true }, { "missing", false }, { "folders", false } })
    {
        SCOPED_TRACE (name);
        LogCapture log;
        const auto sections = parse ("<region> key=0\n#include \"" + name + "0.sfz\"\n", folder);
        ASSERT_GE (sections.size(), 2u);
        EXPECT_EQ (opcodesOf (sections[1]), (Pairs { { "key", "0" } }));
        EXPECT_LE (sections.size(), 2u + SfzTextReader::maxIncludes);
        EXPECT_EQ (log.contains ("SFZ: more than " + std::to_string (SfzTextReader::maxIncludes) +
                                 " #include, the rest are left out"),
                   limitShown);
        // Every include that failed was tried, and logged: no more than the limit.
        EXPECT_LE (linesOfTheLoad (log), 2u + SfzTextReader::maxIncludes);
    }
}

TEST (SfzNumbers, KeysReadAsNumbersOrNoteNames)
{
    // A note name is worth 12 * (octave + 1) plus its step above c: g9 is 12 * 10 + 7 = 127 and
    // c-1 is 0. A letter without an octave is no key, and nan must not pass as a number.
    const std::pair<const char*, std::optional<int>> cases[] = {
        { "60", 60 },
        { "c4", 60 },
        { "C4", 60 },
        { "c#4", 61 },
        { "db4", 61 },
        { "a0", 21 },
        { "c-1", 0 },
        { "g9", 127 },
        { "b3", 59 },
        { "h4", std::nullopt },
        { "", std::nullopt },
        { "c", std::nullopt },
        { "nan", std::nullopt },
    };
    for (const auto& [text, key] : cases)
        EXPECT_EQ (parseKey (text), key) << text;
    // Infinity and not-a-number are refused as words and also when digits overflow, as 1e999
    // exceeds what a double holds. Text after a valid number is ignored, so +2.5dB reads as 2.5.
    EXPECT_EQ (parseNumber ("inf"), std::nullopt);
    EXPECT_EQ (parseNumber ("-nan"), std::nullopt);
    EXPECT_EQ (parseNumber ("1e999"), std::nullopt);
    EXPECT_EQ (parseNumber ("+2.5dB"), 2.5);
}
} // namespace nq::sfz::test
