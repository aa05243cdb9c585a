/*
 * Saves builder documents to disk, opens them again and checks that nothing is lost, that bad
 * files are refused and that failed saves leave the folder as it was. A successful round trip is
 * compared at three levels: the bytes written, the JSON and the compiled model. For refused files
 * the rule is that the open document stays exactly as before, so its JSON is taken before the
 * attempt and compared afterwards. Each test works in its own scratch folder.
 */
#include "BuilderTestSupport.h"

#include "nq/ampsim/amp/AmpModel.h"
#include "nq/ampsim/builders/BuilderFiles.h"
#include "nq/ampsim/pedals/CircuitBuilders.h"
#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace builderfilestest
{
using namespace nq::ampsim;
using test::BuilderDocument;

/** Writes, reads back into a fresh document and checks the text, the JSON and the compiled model. */
template <typename Compile>
void roundTrip (BuilderDocument& original, bool amp, const juce::File& chosen, Compile compile)
{
    const auto saved = builders::saveBuilderFile (original.document, chosen);
    ASSERT_TRUE (saved.has_value());
    // The saver replaces the chosen extension with its own: "pedal 3.json" is written as "pedal
    // 3.nqpedal", and a name without an extension gets one.
    const auto written = chosen.withFileExtension (amp ? ".nqamp" : ".nqpedal");
    EXPECT_EQ (*saved, "Saved: " + written.getFileName());
    juce::MemoryBlock bytes;
    ASSERT_TRUE (written.loadFileAsData (bytes));
    const auto* data = static_cast<const unsigned char*> (bytes.getData());
    // Stops here if the file is too short for the three bytes read next.
    ASSERT_GT (bytes.getSize(), 3u);
    EXPECT_FALSE (data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf); // no byte-order mark
    const auto text = bytes.toString();
    EXPECT_TRUE (text.contains ("\r\n"));
    // Once the CRLF pairs are removed, any line feed left over would be a bare one.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    BuilderDocument back (amp);
    ASSERT_TRUE (builders::openBuilderFile (back.document, written).has_value());
    // Parsed and written again, so the writer's escapes of non-ASCII names do not matter.
    const auto normal = [] (const juce::String& json)
    { return juce::JSON::toString (juce::JSON::parse (json), true, 15); };
    // Both sides go through the same parse and print, so only differences in content count.
    EXPECT_EQ (normal (back.document.toJson()), normal (original.document.toJson()));
    EXPECT_EQ (normal (text), normal (original.document.toJson()));
    // The file adds nothing to what the JSON text keeps (numbers to 15 decimal places).
    BuilderDocument inMemory (amp);
    ASSERT_TRUE (inMemory.document.loadJson (original.document.toJson()).has_value());
    // The callers' compile functions dereference the result at once, so a circuit passed in here
    // has to compile.
    EXPECT_EQ (compile (back.document), compile (inMemory.document));
}

TEST (BuilderFiles, TemplatesAndBuiltInChannelsSurviveAFile)
{
    nq::test::ScratchFolder folder;
    for (int t = 0; t < 10; ++t)
    {
        BuilderDocument board (false);
        pedal::buildTemplate (board.document, t);
        // The .json extension is deliberate input: the file must still end up as .nqpedal.
        roundTrip (board, false, folder / ("pedal " + juce::String (t) + ".json"),
                   [] (const auto& d) { return *pedal::compile (d); });
    }
    int channels = 0;
    // The counter runs on across models, so two models with the same channel index do not write to
    // the same file name.
    for (const auto& model : AmpModel::loadBundled())
        for (int c = 0; c < (int)model.channels.size(); ++c, ++channels)
        {
            BuilderDocument amp;
            circuit::buildFromModel (amp.document, model, c);
            roundTrip (amp, true, folder / ("amp " + juce::String (channels)),
                       [] (const auto& d) { return *circuit::compile (d); });
        }
    // Without this, an empty list of bundled models would skip the loop and the test would pass
    // having checked nothing.
    EXPECT_GT (channels, 10);

    BuilderDocument named (false);
    pedal::buildTemplate (named.document, 4);
    named.document.setName (juce::String::fromUTF8 ("\xc3\x84rger \xce\xa9"));
    roundTrip (named, false, folder / "named", [] (const auto& d) { return *pedal::compile (d); });
    BuilderDocument back (false);
    ASSERT_TRUE (builders::openBuilderFile (back.document, folder / "named.nqpedal").has_value());
    // The name is also compared directly on the reopened document, independently of how the JSON
    // writer escapes it.
    EXPECT_EQ (back.document.getName(), juce::String::fromUTF8 ("\xc3\x84rger \xce\xa9"));
}

TEST (BuilderFiles, BadFilesAreRefusedAndTheDocumentStaysAsItWas)
{
    nq::test::ScratchFolder folder;
    BuilderDocument good (false);
    pedal::buildTemplate (good.document, 5);
    // Most of the damaged files below are this text with one thing changed, so the change is what
    // causes the refusal.
    const auto goodJson = good.document.toJson();
    BuilderDocument ampDocument;
    circuit::buildEmpty (ampDocument.document);

    const auto noObject = juce::String ("The file is not a valid circuit (no JSON object)");
    // A parser that recursed for each of the 100000 brackets could run out of stack, so the
    // nesting has to be refused and not followed.
    const auto deep = juce::String (std::string (100000, '['));
    // This text is well-formed JSON with the right schema, so it gets past the parser and has to
    // fail on its 20000 nodes.
    std::string outputs = "{\"schema\":\"nq.pedal-circuit\",\"version\":1,\"nodes\":[";
    for (int i = 0; i < 20000; ++i)
        outputs += (i > 0 ? ",{\"id\":\"n" : "{\"id\":\"n") + std::to_string (i) + "\",\"type\":\"output\"}";
    const auto manyOutputs = juce::String (outputs + "]}");
    const struct
    {
        const char* name;
        juce::String content;
        juce::String message; // empty: any refusal
    } cases[] = {
        { "empty", "", noObject },
        { "truncated", goodJson.substring (0, goodJson.length() / 2), noObject },
        { "array", "[1, 2, 3]", noObject },
        { "other schema", ampDocument.document.toJson(), "The file is a nq.amp-circuit, expected nq.pedal-circuit" },
        { "newer", goodJson.replace ("\"version\": 1", "\"version\": 2"),
          "The circuit was saved by a newer version of the program; please update" },
        { "deep nesting", "{\"schema\":\"nq.pedal-circuit\",\"x\":" + deep + "}", noObject },
        { "huge counts", manyOutputs, "The file holds more nodes than allowed" },
        { "infinite number", goodJson.replace ("\"timeMs\": 380", "\"timeMs\": 1e999"), noObject },
    };
    // Replacing text that is not there changes nothing. Without these two strings the "newer" and
    // "infinite number" cases would hold a good file, so their presence is required before the
    // cases run. 1e999 is beyond the range of a double.
    ASSERT_TRUE (goodJson.contains ("\"version\": 1") && goodJson.contains ("\"timeMs\": 380"));

    const auto check = [&] (const juce::File& file, const juce::String& message, const char* what)
    {
        // The board starts with a template that differs from the one in the files, so a partly
        // loaded file would show in the comparison.
        BuilderDocument board (false);
        pedal::buildTemplate (board.document, 2);
        const auto before = board.document.toJson();
        const auto opened = builders::openBuilderFile (board.document, file);
        // Inside the lambda a failed ASSERT ends only this check, and the remaining files are
        // still tried.
        ASSERT_FALSE (opened.has_value()) << what;
        if (message.isNotEmpty())
        {
            EXPECT_EQ (juce::String (opened.error().message), message) << what;
        }
        EXPECT_EQ (board.document.toJson(), before) << what;
    };
    for (const auto& c : cases)
    {
        const auto file = folder / (juce::String (c.name) + ".nqpedal");
        // The flags turn off UTF-16 and the byte-order mark, and the "\n" keeps line ends plain,
        // so the file holds the text of the case.
        ASSERT_TRUE (file.replaceWithText (c.content, false, false, "\n"));
        check (file, c.message, c.name);
    }

    const auto binary = folder / "binary.nqpedal";
    const unsigned char junk[] = { 0xff, 0xfe, 0x00, 0x80, 0xc3, 0x28, 0x7b, 0x00 };
    // Written as raw data, because going through a string could alter the bytes.
    ASSERT_TRUE (binary.replaceWithData (junk, sizeof (junk)));
    check (binary, noObject, "binary");

    const auto fifo = folder / "pipe.nqpedal";
    // A plain open for reading would block on a pipe without a writer, so this case would hang
    // instead of failing if the opener did not refuse it.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    check (fifo, {}, "fifo");
    // Reading this device never reaches an end, so the refusal cannot wait until everything has
    // been read.
    check (juce::File ("/dev/zero"), {}, "/dev/zero");
    check (folder.get(), {}, "folder");
    check (folder / "missing.nqpedal", {}, "missing");
}

TEST (BuilderFiles, AVeryLongChainFromAFileIsRefusedAndAForeignWritersIsTracedWholeInOnePass)
{
    nq::test::ScratchFolder folder;
    constexpr int count = 30000;
    std::string text = "{\"schema\":\"nq.pedal-circuit\",\"version\":1,\"nodes\":[{\"id\":\"n0\",\"type\":\"input\"}";
    // n0 is the input, n1 to n29998 are tone blocks and n29999 is the output.
    for (int i = 1; i < count; ++i)
        text += ",{\"id\":\"n" + std::to_string (i) + "\",\"type\":\"" + (i == count - 1 ? "output" : "tone") + "\"}";
    text += "],\"edges\":[";
    // Each edge joins a node to the one before it, giving 29999 edges in a single unbranched line.
    for (int i = 1; i < count; ++i)
        text += std::string (i > 1 ? "," : "") + "{\"from\":\"n" + std::to_string (i - 1) +
                "\",\"fromPort\":\"out\",\"to\":\"n" + std::to_string (i) + "\",\"toPort\":\"in\"}";
    text += "]}";
    const auto file = folder / "long.nqpedal";
    ASSERT_TRUE (file.replaceWithText (juce::String (text), false, false, "\n"));
    // More blocks than a pedal may hold: the board refuses the file before building a node.
    BuilderDocument board (false);
    const auto kept = board.document.toJson();
    const auto opened = builders::openBuilderFile (board.document, file);
    ASSERT_FALSE (opened.has_value());
    EXPECT_EQ (juce::String (opened.error().message), "The file holds more nodes than allowed");
    EXPECT_EQ (board.document.toJson(), kept);

    // A document without that bound (another writer's) is still traced whole, and refused with the reason.
    BuilderDocument foreign (false, true);
    ASSERT_TRUE (builders::openBuilderFile (foreign.document, file).has_value());
    // The trace has to reach the output and return all 30000 nodes, so neither a depth limit nor a
    // recursion per node would do.
    const auto trace = nq::plugins::graph::traceChain (foreign.document, "input", "output");
    EXPECT_TRUE (trace.complete);
    EXPECT_EQ (trace.nodes.size(), (size_t)count);
    // The size finding stands alone, with no further lines for the single blocks.
    EXPECT_EQ (test::issueLines (pedal::validate (foreign.document)),
               juce::StringArray { ": The pedal holds more than 32 blocks." });
}

TEST (BuilderFiles, AnUnwritableTargetKeepsWhatWasThereAndLeavesNoTemporaryFile)
{
    nq::test::ScratchFolder folder;
    BuilderDocument amp;
    circuit::buildEmpty (amp.document);

    const auto blocker = folder / "blocker";
    ASSERT_TRUE (blocker.replaceWithText ("keep me"));
    // An ordinary file stands where the path needs a folder, so the save must fail without
    // replacing it.
    const auto underFile = builders::saveBuilderFile (amp.document, blocker.getChildFile ("amp.nqamp"));
    ASSERT_FALSE (underFile.has_value());
    EXPECT_EQ (juce::String (underFile.error().message),
               "Could not save the file. (a part of the path is not a folder)");
    EXPECT_EQ (blocker.loadFileAsString(), "keep me");

    const auto folderTarget = folder / "taken.nqamp";
    ASSERT_TRUE (folderTarget.createDirectory());
    // "taken.txt" turns into "taken.nqamp" when saved and so meets the folder created above.
    const auto intoFolder = builders::saveBuilderFile (amp.document, folder / "taken.txt");
    ASSERT_FALSE (intoFolder.has_value());
    EXPECT_EQ (juce::String (intoFolder.error().message),
               "Could not save the file. (a folder of that name is in the way)");
    EXPECT_TRUE (folderTarget.isDirectory());

    juce::Array<juce::File> left;
    // The search is recursive and covers files and folders, so a temporary file left by either
    // failed save would raise the count above two.
    folder.get().findChildFiles (left, juce::File::findFilesAndDirectories, true);
    EXPECT_EQ (left.size(), 2); // the blocker and the folder
}
} // namespace builderfilestest
