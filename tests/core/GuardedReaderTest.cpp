/*
 * Reads text, JSON and XML under size and nesting limits, from files and from memory, and compares
 * the outcome with tables of expected values and refusals. Each file case creates its own path in
 * a scratch folder and goes through readAs, which turns the three kinds of result into one string,
 * so a single loop can judge them all. Further tests cover the shape check that a caller can add
 * after the parse, and bytes that are not valid UTF-8.
 */
#include "nq/files/GuardedParse.h"
#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace nq::files
{
namespace
{
namespace fs = std::filesystem;
using core::ErrorCode;
using core::ReadRefusal;

enum class Form
{
    text,
    json,
    xml
};

// What a read gave, in a form one table can compare: the bytes, the JSON written back, or the
// element names of the XML tree.
std::string xmlNames (const juce::XmlElement& e)
{
    std::string names = e.getTagName().toStdString();
    // Each child element adds its own names in brackets, so <A><B><C/></B>text<D/></A> gives
    // A(B(C))(D). Text children are left out because they have no element name to show.
    for (auto* child : e.getChildIterator())
        if (!child->isTextElement())
            names += "(" + xmlNames (*child) + ")";
    return names;
}

// Errors are passed on as they came, so the caller can check code, refusal and message in the same
// way for all three forms. Only a good read is converted to a string.
core::Result<std::string> readAs (Form form, const juce::File& file, const ReadBounds& bounds)
{
    if (form == Form::text)
        return readGuardedText (file, bounds);
    if (form == Form::json)
    {
        const auto json = readGuardedJson (file, bounds);
        if (!json)
            return std::unexpected (json.error());
        // The true asks for the JSON on one line, so the table can hold the expected text without
        // line breaks. Blank content comes out as null.
        return juce::JSON::toString (*json, true).toStdString();
    }
    const auto xml = readGuardedXml (file, bounds);
    if (!xml)
        return std::unexpected (xml.error());
    // The first star opens the result and the second reaches the element it holds. Both are valid
    // only because the error was returned above.
    return xmlNames (**xml);
}

void write (const fs::path& file, const std::string& content) { std::ofstream (file, std::ios::binary) << content; }

// An empty problem marks a case that must be read, and then only read is compared. With a problem
// given, code, refusal and the message are compared and read is ignored.
struct Case
{
    const char* name;
    Form form;
    std::function<void (const fs::path&)> make; // creates the file at the path; nothing: no file
    std::string read; // what a good read gives
    ErrorCode code = ErrorCode::failed; // a refusal: its code and the words between the name and the path
    std::string problem = {};
    core::ReadRefusal refusal = core::ReadRefusal::none; // the refusal's reason, for callers that word it
};

// The content is captured by value because the returned function runs much later, when the loop
// calls make, and the argument is gone by then.
const auto fileWith = [] (std::string content) { return [content] (const fs::path& p) { write (p, content); }; };
// Opening a FIFO for reading normally waits for a writer, and there is none here, so a reader that
// simply opened the path would hang the test instead of failing it. A failed ASSERT leaves only
// this lambda, not the test.
const auto fifo = [] (const fs::path& p) { ASSERT_EQ (::mkfifo (p.c_str(), 0600), 0); };
const auto linkTo = [] (std::function<void (const fs::path&)> target)
{
    // The target is created first, beside the link and with .target added to its name, and then
    // the link takes the path that will be read. Any other maker can be wrapped this way, a FIFO
    // as well as a plain file.
    return [target] (const fs::path& p)
    {
        target (p.string() + ".target");
        fs::create_symlink (p.string() + ".target", p);
    };
};
constexpr ErrorCode refused = ErrorCode::unsupportedContent;

TEST (GuardedReader, ReadsBoundedRegularFilesCountsTheirNestingAndParsesThem)
{
    const nq::test::ScratchFolder scratch;
    // The limits are 64 bytes and 3 levels, and the cases sit on both sides of them. 64 letters
    // pass and 65 do not; {"a": [[1, "x"]]} uses all three levels, while [[[[]]]] needs four.
    const ReadBounds bounds { 64, "Test file", 3 };
    // The JSON and XML that are too large have 66 and 69 bytes but only one level, so nothing but
    // their size can refuse them. A problem that stops at an open bracket leaves the words after
    // it unchecked.
    const Case cases[] = {
        { "text", Form::text, fileWith ("any bytes \xff at all"), "any bytes \xff at all" },
        { "text as large as allowed", Form::text, fileWith (std::string (64, 'x')), std::string (64, 'x') },
        { "text too large",
          Form::text,
          fileWith (std::string (65, 'x')),
          {},
          refused,
          "is too large",
          ReadRefusal::tooLarge },
        { "text in a FIFO", Form::text, fifo, {}, refused, "is not a regular file", ReadRefusal::notRegularFile },
        { "text in a folder",
          Form::text,
          [] (const fs::path& p) { fs::create_directory (p); },
          {},
          refused,
          "is not a regular file",
          ReadRefusal::notRegularFile },
        { "text behind a link", Form::text, linkTo (fileWith ("linked")), "linked" },
        { "a link to a FIFO",
          Form::text,
          linkTo (fifo),
          {},
          refused,
          "is not a regular file",
          ReadRefusal::notRegularFile },
        { "no file", Form::text, nullptr, {}, ErrorCode::notFound, "cannot be read", ReadRefusal::missing },

        { "JSON", Form::json, fileWith (R"({"a": [[1, "x"]]})"), R"({"a": [[1, "x"]]})" },
        { "JSON after a byte-order mark", Form::json, fileWith ("\xef\xbb\xbf[2]"), "[2]" },
        { "blank JSON", Form::json, fileWith (" "), "null" },
        { "JSON too large",
          Form::json,
          fileWith ("[" + std::string (64, ' ') + "]"),
          {},
          refused,
          "is too large",
          ReadRefusal::tooLarge },
        { "JSON too deep",
          Form::json,
          fileWith ("[[[[]]]]"),
          {},
          refused,
          "is damaged (nested too deeply)",
          ReadRefusal::damaged },
        { "JSON that is not UTF-8",
          Form::json,
          fileWith ("[\"\xff\"]"),
          {},
          refused,
          "is damaged (not well-formed JSON in UTF-8)",
          ReadRefusal::damaged },
        { "JSON with a syntax error",
          Form::json,
          fileWith (R"({"a": })"),
          {},
          refused,
          "is damaged (",
          ReadRefusal::damaged },
        { "JSON in a FIFO", Form::json, fifo, {}, refused, "is not a regular file", ReadRefusal::notRegularFile },
        { "JSON behind a link", Form::json, linkTo (fileWith ("[1]")), "[1]" },

        { "XML", Form::xml, fileWith ("<?xml version=\"1.0\"?><A><B><C/></B>text<D/></A>"), "A(B(C))(D)" },
        { "XML too large",
          Form::xml,
          fileWith ("<A>" + std::string (62, ' ') + "</A>"),
          {},
          refused,
          "is too large",
          ReadRefusal::tooLarge },
        { "XML too deep",
          Form::xml,
          fileWith ("<A><B><C><D/></C></B></A>"),
          {},
          refused,
          "is damaged (nested too deeply)",
          ReadRefusal::damaged },
        { "XML with a DOCTYPE",
          Form::xml,
          fileWith ("<!DOCTYPE A><A/>"),
          {},
          refused,
          "is damaged (not well-formed XML in UTF-8)",
          ReadRefusal::damaged },
        { "XML with a syntax error",
          Form::xml,
          fileWith ("<A><B></A>"),
          {},
          refused,
          "is damaged (",
          ReadRefusal::damaged },
        { "no XML at all", Form::xml, fileWith ("just words"), {}, refused, "is damaged (", ReadRefusal::damaged },
        { "XML in a FIFO", Form::xml, fifo, {}, refused, "is not a regular file", ReadRefusal::notRegularFile },
        { "XML behind a link", Form::xml, linkTo (fileWith ("<A/>")), "A" },
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A path for each case keeps a FIFO, folder or link made by one case out of the way of the
        // next. Where make is null nothing is created, and that is how the missing file is tested.
        const auto path = scratch.path() / ("case" + std::to_string (index++));
        if (c.make)
            c.make (path);
        const auto result = readAs (c.form, juce::File (path.string()), bounds);
        if (c.problem.empty())
        {
            // The error is streamed only when the assertion fails, which is when the result has
            // one. The refusal check further down streams the value for the same reason.
            ASSERT_TRUE (result.has_value()) << result.error().message;
            EXPECT_EQ (*result, c.read);
            // A good result holds no error, so the checks below must not be reached with one.
            continue;
        }
        ASSERT_FALSE (result.has_value()) << *result;
        EXPECT_EQ (result.error().code, c.code);
        EXPECT_EQ (result.error().refusal, c.refusal);
        // Every refusal names the content and the file, whichever step refused it.
        const auto& message = result.error().message;
        // For the text of 65 bytes the message must start with "Test file is too large" and end
        // with a colon, a space and the path of case2. What stands between the two is not
        // compared.
        const auto start = "Test file " + c.problem;
        EXPECT_EQ (message.substr (0, start.size()), start) << message;
        // For a link this is the path that was asked for, not the one with .target that it leads
        // to.
        EXPECT_TRUE (message.ends_with (": " + path.string())) << message;
    }
}

TEST (GuardedReader, BytesInMemoryPassTheSameStepsAsAFile)
{
    // A network answer: no file, so the messages name the content only.
    const ReadBounds bounds { 32, "Answer", 2 };
    // With 32 bytes and 2 levels allowed, the JSON that is too large has 34 bytes and the XML has
    // 3 + 26 + 4 = 33, each with one level. The cases that are too deep have three levels and stay
    // within the size.
    const struct
    {
        const char* name;
        Form form;
        std::string bytes;
        std::string message; // empty: read
    } cases[] = {
        { "JSON", Form::json, R"({"a":[1]})", "" },
        { "JSON too large", Form::json, "[" + std::string (32, ' ') + "]", "Answer is too large" },
        { "JSON too deep", Form::json, "[[[1]]]", "Answer is damaged (nested too deeply)" },
        { "XML", Form::xml, "<A><B/></A>", "" },
        { "XML too large", Form::xml, "<A>" + std::string (26, ' ') + "</A>", "Answer is too large" },
        { "XML too deep", Form::xml, "<A><B><C/></B></A>", "Answer is damaged (nested too deeply)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both parsers run on every case, but only the one named by form is judged; the other may
        // refuse the bytes, and that is ignored. A successful parse gives an empty message, which
        // matches the empty text in the table.
        const auto json = parseGuardedJson (c.bytes, bounds);
        const auto xml = parseGuardedXml (c.bytes, bounds);
        const auto message =
            c.form == Form::json ? (json ? "" : json.error().message) : (xml ? "" : xml.error().message);
        EXPECT_EQ (message, c.message);
    }
}

TEST (GuardedReader, TheShapeCheckKeepsOrBuildsTheValueOrRefusesIt)
{
    const nq::test::ScratchFolder scratch;
    const auto file = scratch / "shape.json";
    ASSERT_TRUE (file.replaceWithText (R"({"count": 3})"));
    // No nesting limit is given, so the default in ReadBounds applies.
    const ReadBounds bounds { 1024, "Shape" };
    // The return type is spelled out because the two returns, an error and an empty success, have
    // different types and could not be deduced as one.
    const auto hasCount = [] (const juce::var& v) -> core::Result<void>
    {
        if (!v.hasProperty ("count"))
            return core::fail (ErrorCode::invalidRequest, "no count");
        return {};
    };

    // A check of Result<void> hands back the parsed value; one of Result<T> what it builds.
    const auto kept = readGuardedJson (file, bounds, hasCount);
    ASSERT_TRUE (kept.has_value());
    EXPECT_EQ (static_cast<int> ((*kept)["count"]), 3);
    // This check returns an int instead of nothing, so the caller gets 3 * 2 = 6 and not the
    // parsed JSON.
    const auto built =
        readGuardedJson (file, bounds, [] (const juce::var& v) -> core::Result<int> { return (int)v["count"] * 2; });
    ASSERT_TRUE (built.has_value());
    EXPECT_EQ (*built, 6);

    // The check's own error comes back as it is; it never runs on content the reader refused.
    const auto refusedShape = parseGuardedJson (R"({"other": 1})", bounds, hasCount);
    ASSERT_FALSE (refusedShape.has_value());
    EXPECT_EQ (refusedShape.error().code, ErrorCode::invalidRequest);
    EXPECT_EQ (refusedShape.error().message, "no count");
    bool ran = false;
    // The two brackets are never closed, so there is no parsed value to hand to the check. The
    // flag would show a check that was called all the same.
    const auto unread = parseGuardedJson ("[[", bounds,
                                          [&] (const juce::var&) -> core::Result<void>
                                          {
                                              ran = true;
                                              return {};
                                          });
    EXPECT_FALSE (unread.has_value());
    EXPECT_FALSE (ran);

    // XML and text checks see the element and the bytes.
    const auto root = parseGuardedXml (
        "<PRESET/>", bounds, [] (const juce::XmlElement& e) -> core::Result<juce::String> { return e.getTagName(); });
    ASSERT_TRUE (root.has_value());
    EXPECT_EQ (*root, "PRESET");
    // This calls the function in core directly, with the path as a string. The file still holds
    // {"count": 3}, which is 12 bytes, and the check returns that size in place of the text.
    const auto size =
        core::readGuardedText (file.getFullPathName().toStdString(), bounds,
                               [] (const std::string& bytes) -> core::Result<std::size_t> { return bytes.size(); });
    ASSERT_TRUE (size.has_value());
    EXPECT_EQ (*size, 12u);
}

// Found by fuzzing an edit file: broken UTF-8 that the framework turns into a string of other text, on
// which its parser searched without end. Such bytes are refused before they become a string.
TEST (GuardedReader, BrokenUtf8IsRefusedBeforeTheFrameworkDecodesIt)
{
    // The length is passed along with the literal, so the string takes exactly that many bytes:
    // eleven rows of 24 and one of 16 make 280. Change the count together with the rows, because a
    // larger one would read past them.
    const std::string bytes (
        "\x3c\x45\x44\x49\x54\x3e\x3c\x54\x3e\x3c\x54\x45\x4d\x50\x4f\x20\x73\x74\x61\x72\x74\x42\x65\x9e"
        "\x74\x3d\x22\x30\x2e\x30\x22\x20\x62\x70\x6d\x3d\x22\x31\x32\x30\x2e\x30\x22\x20\x63\x75\x72\x76"
        "\x65\x3d\x22\x31\xff\xff\xff\x3c\x3f\x78\x6d\x6c\x20\x33\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
        "\xff\xff\xff\xff\xff\x3c\xff\xff\x7f\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
        "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
        "\xff\xff\xff\xff\xff\xff\xff\xef\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
        "\xff\xff\xff\xff\x22\x3e\x20\x20\x20\x0a\x20\x20\x20\x20\x3c\x2f\x4d\x49\x44\x49\x43\x38\x22\x3f"
        "\x3e\x0d\x0a\x09\x09\xf9\x0a\x0d\x0a\x3c\x45\x44\x49\x54\x20\x3c\x21\x2d\x2d\x2d\x2d\x3e\x69\x6f"
        "\x6e\x3d\x22\x6e\x71\x2d\x74\x65\x20\x31\x22\x3e\x0d\x0a\x20\x20\x3c\x54\x4e\x52\x53\x41\x52\x4f"
        "\x50\x54\x2f\x3e\x0d\x0a\x20\x20\x3c\x53\x43\x45\x4e\x45\x53\x2f\x3e\x0d\x0a\x20\x20\x3c\x54\x45"
        "\x4d\x50\x4f\x53\xc0\x45\x51\x55\x45\x4e\x43\x45\x3e\x0d\x0a\x20\xff\xff\xff\xff\xff\xff\x20\x3c"
        "\x2f\x4d\x49\x44\x49\x3c\x2f\x54\x3e\x3c\x2f\x45\x44\x49\x54\x3e",
        280);
    const auto xml = parseGuardedXml (bytes, { 1 << 20, "Edit file", 64 });
    ASSERT_FALSE (xml.has_value());
    // The limits of 1048576 bytes and 64 levels leave ample room for 280 bytes, and the whole
    // message is compared, because a refusal for size or nesting would have other words.
    EXPECT_EQ (xml.error().message, "Edit file is damaged (not well-formed XML in UTF-8)");
}
} // namespace
} // namespace nq::files
