/*
 * Loads the built VST3 bundles as a host would and checks their identity, buses, output, saved
 * state and editor window. The products table feeds the Vst3Bundle fixture, so each test runs once
 * per row and a new row gets them all. Apart from the factory test, which reads the bundle's class
 * list directly, the tests describe a bundle through Vst3Host and then create instances from that
 * description. For damaged states, two helpers take the plug-in's own part out of the host's XML
 * and put a changed one back, so the damage reaches the plug-in instead of breaking the XML around
 * it.
 */
#include "nq/test/OfflineAudio.h"
#include "nq/test/Vst3Factory.h"
#include "nq/test/Vst3Host.h"
#include "nq/test/XDisplayAvailable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace
{
// What the tests expect of one plug-in. The name also finds the bundle in the build tree and ends
// the test's name.
struct Product
{
    const char* name;
    // Four characters and the terminator; a longer literal does not compile.
    char pluginCode[5];
    // Decides the expected layout: an instrument has no input bus and takes MIDI, an effect has
    // one stereo input and takes none.
    bool instrument;
};

const Product products[] = {
    { "Brasko", "Nqbr", false },
    { "Ondrel", "Nqon", true },
    { "Kettavo", "Nqkt", true },
    { "Sostavo", "Nqso", true },
};

class Vst3Bundle : public testing::TestWithParam<Product>
{
};

// A 440 Hz sine at half of full scale, the same in all channels and starting at phase zero on each
// call.
juce::AudioBuffer<float> sineInput (int channels, int length, double sampleRate)
{
    juce::AudioBuffer<float> buffer (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i,
                              0.5f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / sampleRate));
    return buffer;
}

TEST_P (Vst3Bundle, FactoryCarriesMakerAndPluginCodes)
{
    const auto& product = GetParam();
    auto factory =
        nq::test::readVst3Factory (nq::test::vst3BundleInBuildTree (product.name).getFullPathName().toStdString());
    ASSERT_TRUE (factory.has_value()) << factory.error().message;
    EXPECT_EQ (factory->vendor, "Ulmora");

    // A VST3 factory may list other classes too, such as an edit controller, so the processor is
    // looked up by its category.
    auto audioClass = std::find_if (factory->classes.begin(), factory->classes.end(),
                                    [] (const auto& c) { return c.category == "Audio Module Class"; });
    ASSERT_NE (audioClass, factory->classes.end());
    EXPECT_EQ (audioClass->name, product.name);

    const auto maker = nq::test::fourCharBytes ("Nqum");
    const auto plugin = nq::test::fourCharBytes (product.pluginCode);
    // The class id has 16 bytes: the maker's code sits in bytes 8 to 11 and the plug-in's in 12 to
    // 15. Hosts find a plug-in in saved projects by this id, so a changed code would leave old
    // projects without it.
    EXPECT_TRUE (std::equal (maker.begin(), maker.end(), audioClass->classId.begin() + 8));
    EXPECT_TRUE (std::equal (plugin.begin(), plugin.end(), audioClass->classId.begin() + 12));
}

TEST_P (Vst3Bundle, LoadsProcessesAndRestoresStateAtThreeRates)
{
    const auto& product = GetParam();
    nq::test::Vst3Host host;
    auto description = host.describe (nq::test::vst3BundleInBuildTree (product.name));
    ASSERT_TRUE (description.has_value()) << description.error().message;
    EXPECT_EQ (description->name, product.name);
    EXPECT_EQ (description->manufacturerName, "Ulmora");
    EXPECT_EQ (description->isInstrument, product.instrument);

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        // A new instance for each rate, so nothing prepared at the rate before carries over.
        auto instance = host.instantiate (*description, rate, 256);
        ASSERT_TRUE (instance.has_value()) << instance.error().message;
        auto& plugin = **instance;

        EXPECT_EQ (plugin.getTotalNumInputChannels(), product.instrument ? 0 : 2);
        EXPECT_EQ (plugin.getTotalNumOutputChannels(), 2);
        EXPECT_EQ (plugin.getBusCount (true), product.instrument ? 0 : 1);
        EXPECT_EQ (plugin.getBusCount (false), 1);
        EXPECT_EQ (plugin.getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
        if (!product.instrument)
        {
            EXPECT_EQ (plugin.getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::stereo());
        }
        EXPECT_LE (plugin.getNumPrograms(), 1); // a single program is not listed to the host
        EXPECT_TRUE (plugin.hasEditor());
        EXPECT_EQ (plugin.acceptsMidi(), product.instrument);
        EXPECT_FALSE (plugin.producesMidi());

        const auto input = sineInput (2, 256 * 4, rate);
        // The note starts inside the first block, at sample 10, and is held to the end of the 1024
        // samples.
        const std::vector<nq::test::TimedMidi> notes = { { 10, juce::MidiMessage::noteOn (1, 60, 0.8f) } };
        const auto output = nq::test::renderBlocks (plugin, { rate, 256, 4 }, &input, notes);
        if (product.instrument)
        {
            // A finite note below full scale (note 60 is no drum: Kettavo stays silent).
            const auto level = nq::test::peak (output);
            EXPECT_TRUE (std::isfinite (level));
            EXPECT_LT (level, 1.0f);
        }
        else
        {
            // The rig: finite and held below full scale.
            const auto level = nq::test::peak (output);
            EXPECT_TRUE (std::isfinite (level));
            EXPECT_LT (level, 1.0f);
        }

        const auto saved = nq::test::Vst3Host::saveState (plugin);
        // The first instance stays alive, so two instances of the plug-in exist side by side while
        // the state moves from one to the other.
        auto second = host.instantiate (*description, rate, 256);
        ASSERT_TRUE (second.has_value()) << second.error().message;
        nq::test::Vst3Host::restoreState (**second, saved);
        // Compares whole blocks of bytes, so saving must write the same state the same way each
        // time.
        EXPECT_EQ (nq::test::Vst3Host::saveState (**second), saved);
    }
}

/** The host's saved state with the plug-in's own part (what its component hands out) replaced. */
juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int)hostState.getSize());
    // An empty block tells that the host state was not readable XML or had no component part.
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
        return {};
    // The old text has to go first: addTextElement appends, and both encodings would end up in one
    // element.
    xml->getChildByName ("IComponent")->deleteAllChildElements();
    // JUCE's own base64 form, which carries the length in front; componentStateOf reads it back
    // with the matching call.
    xml->getChildByName ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

// The way back from withComponentState: the bytes of the plug-in's own part, or an empty block
// when the XML or that part is absent.
juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int)hostState.getSize()))
        if (auto* part = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (part->getAllSubText());
    return component;
}

// Feeds damaged component states to one running instance, then checks that it still restores,
// saves and renders.
TEST_P (Vst3Bundle, DamagedStatesFromAHostAreRefusedWithoutACrash)
{
    const auto& product = GetParam();
    nq::test::Vst3Host host;
    auto description = host.describe (nq::test::vst3BundleInBuildTree (product.name));
    ASSERT_TRUE (description.has_value()) << description.error().message;
    auto instance = host.instantiate (*description, 48000.0, 256);
    ASSERT_TRUE (instance.has_value()) << instance.error().message;
    auto& plugin = **instance;

    const auto saved = nq::test::Vst3Host::saveState (plugin);
    const auto component = componentStateOf (saved);
    // The framework's wrapper ends the state with a size, then "JUCEPrivateData".
    constexpr size_t magicLength = 15;
    // Sizes are unsigned, so a shorter component would make the subtraction below wrap to a huge
    // offset.
    ASSERT_GT (component.getSize(), magicLength + 8);
    // Where the 8-byte size field starts: in a component of 1000 bytes, at 1000 - 15 - 8 = 977.
    const auto sizeAt = component.getSize() - magicLength - 8;

    std::vector<juce::MemoryBlock> damaged;
    // In turn: the whole component, all that lies before the field, 2^40, the largest 64-bit value
    // and the largest signed 32-bit value. The last three reach far beyond the data.
    for (juce::uint64 size : { juce::uint64 (component.getSize()), juce::uint64 (component.getSize() - magicLength - 8),
                               juce::uint64 (1) << 40, ~juce::uint64 (0), juce::uint64 (0x7fffffff) })
    {
        auto copy = component;
        // Copied as bytes because the field may lie at any alignment.
        std::memcpy (static_cast<char*> (copy.getData()) + sizeAt, &size, sizeof (size));
        damaged.push_back (copy);
    }
    // And random bit flips anywhere, the way a damaged project file brings them.
    juce::Random random (1217);
    for (int i = 0; i < 300; ++i)
    {
        auto copy = component;
        // One to three flips: the test comes after the decrement, so a start of 2 runs with 1 and
        // 0 and then stops. Two flips can hit the same bit and cancel out.
        for (int flips = 1 + random.nextInt (3); --flips >= 0;)
            static_cast<char*> (copy.getData())[random.nextInt ((int)copy.getSize())] ^=
                (char)(1 << random.nextInt (8));
        damaged.push_back (copy);
    }
    // Cuts into the closing marker, leaving 12 of its 15 characters.
    damaged.push_back (juce::MemoryBlock (component.getData(), component.getSize() - 3));

    // All 306 states go into the same instance without a reset, so harm done by one would still be
    // there for the checks after the loop.
    for (const auto& data : damaged)
        nq::test::Vst3Host::restoreState (plugin, withComponentState (saved, data));

    // Still alive, and a good state still comes back whole.
    nq::test::Vst3Host::restoreState (plugin, saved);
    EXPECT_EQ (nq::test::Vst3Host::saveState (plugin), saved);
    const auto input = sineInput (2, 256, 48000.0);
    const auto output = nq::test::renderBlocks (plugin, { 48000.0, 256, 1 }, &input, {});
    EXPECT_TRUE (std::isfinite (nq::test::peak (output)));
}

TEST_P (Vst3Bundle, EditorOpensInAHostWindow)
{
    // Without a display the test fails instead of being skipped.
    ASSERT_TRUE (nq::test::xDisplayAvailable());

    const auto& product = GetParam();
    const bool ondrel = std::strcmp (product.name, "Ondrel") == 0;
    const bool brasko = std::strcmp (product.name, "Brasko") == 0;
    // Every product's window is opened once without its 3D views and once with them.
    for (const char* ui3d : { "0", "1" })
    {
        SCOPED_TRACE (ui3d);
        ::setenv ("NQ_UI3D", ui3d, 1);
        // The host and the instance are created after the variable is set, so both start with this
        // pass's choice.
        nq::test::Vst3Host host;
        auto description = host.describe (nq::test::vst3BundleInBuildTree (product.name));
        ASSERT_TRUE (description.has_value()) << description.error().message;
        auto instance = host.instantiate (*description, 48000.0, 256);
        ASSERT_TRUE (instance.has_value()) << instance.error().message;

        // The caller owns the editor. It is declared after the instance, so it also goes first
        // when an assertion leaves the loop early.
        std::unique_ptr<juce::AudioProcessorEditor> editor ((*instance)->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        // Window events need a running message loop; 300 ms gives the window time to appear before
        // it is measured.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

        EXPECT_TRUE (editor->isShowing());
        EXPECT_GT (editor->getWidth(), 0);
        EXPECT_GT (editor->getHeight(), 0);
        if (ondrel)
        {
            EXPECT_EQ (editor->getWidth(), 1270);
            EXPECT_EQ (editor->getHeight(), 632);
        }
        // Sostavo's window holds the studio when 3D may run, under the song player.
        if (std::string_view (product.name) == "Sostavo")
        {
            // At least 40 + 68 + 410 = 518 px with 3D and 348 px without.
            EXPECT_GE (editor->getHeight(), 40 + 68 + (std::strcmp (ui3d, "1") == 0 ? 410 : 240));
        }
        // Kettavo opens its own window (1180 px wide, at least the 500 px page under bar and player),
        // not the generic product window.
        if (std::string_view (product.name) == "Kettavo")
        {
            EXPECT_EQ (editor->getWidth(), 1180);
            // That is 608 px at least; the width is fixed, but the height may be more.
            EXPECT_GE (editor->getHeight(), 40 + 68 + 500);
        }
        // Brasko's rig window: 900 wide (and a scroll bar's width more when the taller room leaves
        // the detail area too little), the header and the closed recorder (78), the row (100) and a
        // gap (8) over a detail area of at least 60 that fits the screen.
        if (brasko)
        {
            EXPECT_GE (editor->getWidth(), 900);
            EXPECT_LE (editor->getWidth(), 920);
            // The parts add up to 246 px, the lowest height accepted.
            EXPECT_GE (editor->getHeight(), 78 + 108 + 60);
            EXPECT_LE (editor->getHeight(), editor->getParentMonitorArea().getHeight());
        }
        // The editor must be gone before the instance it belongs to, which is destroyed at the end
        // of this pass.
        editor.reset();
    }
    ::unsetenv ("NQ_UI3D");
}

// The generator ends each test's name with the product's name instead of an index. GoogleTest
// wants these names unique and made of letters, digits and underscores, which limits what the name
// field may hold.
INSTANTIATE_TEST_SUITE_P (AllProducts, Vst3Bundle, testing::ValuesIn (products),
                          [] (const auto& test) { return std::string (test.param.name); });
} // namespace
