/*
 * Puts stored states and preset files through restoring, parsing and loading, to check that bad
 * input is refused with a reason or leaves values in range. Small builders wrap XML in JUCE's
 * binary layout, either from parsed XML or around raw text that need not parse. The tests then
 * work at three levels: the product's state calls, its preset list over a scratch folder, and the
 * parser functions themselves, with JUCE's own parser as the yardstick for well-formed text.
 * Random damage comes from seeded generators, so a failing round comes back on the next run.
 */
#include "LanguageFixture.h"
#include "TestProduct.h"

#include "nq/plugins/StoredState.h"
#include "nq/test/Fuzz.h"
#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

namespace
{
using nq::test::TestProduct;

// The text must be well-formed: parseXML gives null otherwise and the result is dereferenced
// unchecked. Broken text goes through binaryOfText instead.
juce::MemoryBlock binaryOf (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

juce::MemoryBlock binaryOfText (const juce::String& text)
{
    // copyXmlToBinary's layout around any text, parseable or not
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    // Counts UTF-8 bytes, not characters, plus the closing null that is written too: "<a>" gives
    // 4.
    out.writeInt ((int)text.getNumBytesAsUTF8() + 1);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    return out.getMemoryBlock();
}

void restore (TestProduct& product, const juce::MemoryBlock& state)
{
    product.setStateInformation (state.getData(), (int)state.getSize());
}

class StoredStateTest : public nq::test::LanguageFixture
{
};
} // namespace

TEST_F (StoredStateTest, AProductTakesItsOwnStateAndRefusesAnotherProducts)
{
    TestProduct source;
    source.set ("gain", 0.25f);
    juce::MemoryBlock own;
    source.getStateInformation (own);

    TestProduct product;
    restore (product, own);
    EXPECT_NEAR (product.get ("gain"), 0.25f, 1.0e-6f);

    // Differs from the 0.25 restored before and from the 0 inside the second state, so a state
    // that gets through by mistake changes the value.
    product.set ("gain", 0.75f);
    // In the third state the comment holds 50,000 closing tags that are not markup. A depth count
    // that took them for real would stand at 50,000 below its true value and miss the nesting that
    // follows.
    const juce::MemoryBlock refused[] = {
        binaryOf (R"(<PARAMETERS><PARAM id="amp.gain" value="3"/></PARAMETERS>)"), // another product's parameters
        binaryOfText ("<PARAMETERS>" + juce::String::repeatedString ("<a>", 50000) +
                      "<PARAM id=\"gain\" value=\"0\"/>" + juce::String::repeatedString ("</a>", 50000) +
                      "</PARAMETERS>"),
        binaryOfText ("<PARAMETERS><!--" + juce::String::repeatedString ("</a>", 50000) + "-->" +
                      juce::String::repeatedString ("<a>", 50000) + "</PARAMETERS>"),
    };
    for (const auto& state : refused)
    {
        restore (product, state);
        EXPECT_NEAR (product.get ("gain"), 0.75f, 1.0e-6f);
    }
}

TEST_F (StoredStateTest, DamagedStatesChangeNothingOrGiveValuesInRange)
{
    TestProduct source;
    source.set ("gain", 0.25f);
    source.set ("drive", 7.0f);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    // Built with an explicit size, because the binary header can contain zero bytes that would end
    // a C string early.
    const std::string original (static_cast<const char*> (state.getData()), state.getSize());

    nq::test::TextDamage damage (4711);
    // The same product takes all 3000 states, so each one meets whatever the earlier ones left
    // behind.
    TestProduct product;
    for (int i = 0; i < 3000; ++i)
    {
        auto damaged = damage.damage (original);
        product.setStateInformation (damaged.data(), (int)damaged.size());
        for (const auto* id : { "gain", "drive", "voices" })
        {
            // The value in the parameter's units must be finite and the normalised one must lie
            // from 0 to 1. "voices" is checked although the source never set it, since damage can
            // reach any entry.
            auto* parameter = product.getParameterState().getParameter (id);
            ASSERT_TRUE (std::isfinite (product.get (id))) << id;
            ASSERT_GE (parameter->getValue(), 0.0f);
            ASSERT_LE (parameter->getValue(), 1.0f);
        }
    }
}

TEST_F (StoredStateTest, HostilePresetFilesAreRefusedAndDamagedOnesNeverCrash)
{
    const nq::test::ScratchFolder scratch ("nq-hostile-presets");
    const auto folder = scratch.get();
    TestProduct product (folder);
    product.set ("gain", 0.5f);
    const auto good = product.presets.captureState().toStdString();

    // Opening a named pipe for reading normally waits until someone writes to it, so loading this
    // entry must refuse it without blocking, or the test would hang.
    ASSERT_EQ (::mkfifo (folder.getChildFile ("A pipe.nqpreset").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (folder.getChildFile ("B deep.nqpreset")
                     .replaceWithText ("<PARAMETERS>" + juce::String::repeatedString ("<a>", 50000) +
                                       juce::String::repeatedString ("</a>", 50000) + "</PARAMETERS>"));
    product.presets.rescanUserPresets();
    // Both entries are listed; the refusal comes only when one is loaded. The expected message
    // takes its name from the list, so the loop does not depend on the order.
    ASSERT_EQ (product.presets.getPresets().size(), 2u);
    for (int i = 0; i < 2; ++i)
    {
        auto result = product.presets.load (i);
        ASSERT_FALSE (result.has_value());
        EXPECT_EQ (result.error().message,
                   "Cannot read preset: " + product.presets.getPresets()[(size_t)i].name.toStdString());
        EXPECT_NEAR (product.get ("gain"), 0.5f, 1.0e-6f);
    }

    // The two bad entries go before the rescan, so that the file to be damaged is the only preset
    // and has index 0.
    folder.getChildFile ("A pipe.nqpreset").deleteFile();
    folder.getChildFile ("B deep.nqpreset").deleteFile();
    const auto file = folder.getChildFile ("Fuzz.nqpreset");
    ASSERT_TRUE (file.replaceWithText (good));
    product.presets.rescanUserPresets();
    nq::test::TextDamage damage (99);
    for (int i = 0; i < 1500; ++i)
    {
        auto damaged = damage.damage (good);
        // The file is rewritten under the same name, so the list needs no new scan. Some damage
        // still leaves a loadable preset, which is why the result of loading is dropped and only a
        // finite value is required.
        ASSERT_TRUE (file.replaceWithData (damaged.data(), damaged.size()));
        (void)product.presets.load (0);
        ASSERT_TRUE (std::isfinite (product.get ("drive")));
    }
}

TEST_F (StoredStateTest, StoredXmlReadsAsTheFrameworkReadsItAndEntityFloodsAreRefused)
{
    const juce::String texts[] = {
        R"(<PARAMETERS routing="{&quot;name&quot;:&quot;it's &amp; &lt;b&gt; &QUOT;&quot;,&quot;n&quot;:[1,2]}" other='say "x" &apos;y&apos;' empty="">)"
        R"(<PARAM id="gain" value="0.5"/><!-- a "quoted' comment > --><![CDATA[ "a' > ]]>text with "quotes" and 'apostrophes' &amp; &gt;)"
        R"(<PARAM <!-- a "comment' --> id="drive" value='7'/></PARAMETERS>)",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMETERS a=\"\xc3\xb6 "
        "&quot;\xe2\x82\xac&quot;\"><PARAM id=\"x\" value=\"1\"/></PARAMETERS>",
    };
    for (const auto& text : texts)
    {
        SCOPED_TRACE (text);
        const auto ours = nq::plugins::parseStoredXml (text);
        const auto theirs = juce::parseXML (text);
        ASSERT_TRUE (ours) << ours.error().message;
        ASSERT_NE (theirs, nullptr);
        // The false makes the order of attributes count as well. The text form is compared on top
        // of that.
        EXPECT_TRUE ((*ours)->isEquivalentTo (theirs.get(), false)) << (*ours)->toString();
        EXPECT_EQ ((*ours)->toString(), theirs->toString());
    }

    // Each entity left in a value costs the framework a copy of the value: 100,000 of them are refused.
    const auto flood = "<PARAMETERS routing=\"" + juce::String::repeatedString ("&lt;", 100000) +
                       "\"><PARAM id=\"gain\" value=\"0\"/></PARAMETERS>";
    const auto flooded = nq::plugins::parseStoredXml (flood);
    ASSERT_FALSE (flooded);
    EXPECT_EQ (flooded.error().refusal, nq::core::ReadRefusal::damaged);
    // So are as many spread over values that each look harmless.
    juce::String spread ("<PARAMETERS");
    // 200 values with 2,000 entities each add up to 400,000, so a limit on single values would let
    // this through; the count has to cover the whole text.
    for (int i = 0; i < 200; ++i)
        spread << " a" << i << "=\"" << juce::String::repeatedString ("&lt;", 2000) << "\"";
    EXPECT_FALSE (nq::plugins::parseStoredXml (spread + "/>"));
    // The same value written as a state of ours writes quotes is read, and read whole.
    const auto quotes = "<PARAMETERS routing=\"" + juce::String::repeatedString ("&quot;", 100000) + "\"/>";
    const auto read = nq::plugins::parseStoredXml (quotes);
    ASSERT_TRUE (read) << read.error().message;
    // As many entities as in the refused flood, but quotes: the value must come back with all
    // 100,000 characters, not shortened.
    EXPECT_EQ ((*read)->getStringAttribute ("routing"), juce::String::repeatedString ("\"", 100000));
}

TEST_F (StoredStateTest, ARefusedStoredStateSaysWhy)
{
    using nq::core::ReadRefusal;
    // 300 levels are already too many, far fewer than the 50,000 used on the product above.
    const auto deep = juce::String::repeatedString ("<a>", 300) + juce::String::repeatedString ("</a>", 300);
    // The value alone has as many characters as the limit allows, so the tag around it takes the
    // state over.
    const auto large =
        "<PARAMETERS a=\"" + juce::String::repeatedString ("x", nq::plugins::maxStoredStateSize) + "\"/>";
    // Each case pairs the refusal code, which callers can branch on, with words the message must
    // contain, so that two cases sharing the code "damaged" can still be told apart.
    const struct
    {
        const char* name;
        juce::MemoryBlock state;
        ReadRefusal refusal;
        const char* says;
    } cases[] = {
        { "nested too deeply", binaryOfText (deep), ReadRefusal::damaged, "nested too deeply" },
        { "not well-formed", binaryOfText ("<PARAMETERS><PARAM"), ReadRefusal::damaged, "damaged" },
        { "larger than any state", binaryOfText (large), ReadRefusal::tooLarge, "too large" },
        { "no saved state at all", juce::MemoryBlock ("not a state at all", 18), ReadRefusal::damaged, "damaged" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto read = nq::plugins::readStateXml (c.state.getData(), static_cast<int> (c.state.getSize()));
        ASSERT_FALSE (read);
        EXPECT_EQ (read.error().refusal, c.refusal);
        // Whatever the cause, the message has to name the stored state as the thing that was
        // refused.
        EXPECT_NE (read.error().message.find ("Stored state"), std::string::npos) << read.error().message;
        EXPECT_NE (read.error().message.find (c.says), std::string::npos) << read.error().message;
    }
}
