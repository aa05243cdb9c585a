/*
 * Runs the same checks over the real product processors: identity and preset folder, the type of
 * their window, sound output, and survival of damaged saved states. A table holds the expected
 * facts and a factory per product, and the parameterised suite makes a new processor from it for
 * each test. Effects are judged on how they treat an input signal, instruments on the note they
 * are sent. A separate test at the end covers the amp's metronome, which has to be heard live but
 * stay out of offline renders.
 */
#include "LanguageFixture.h"

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/editor/AmpSimEditor.h"
#include "nq/drums/DrumsProcessor.h"
#include "nq/drums/ui/DrumsEditor.h"
#include "nq/piano/ui/PianoEditor.h"
#include "nq/piano/PianoProcessor.h"
#include "nq/products/ProductEditor.h"
#include "nq/test/Fuzz.h"
#include "nq/test/OfflineAudio.h"
#include "nq/wave/WaveProcessor.h"
#include "nq/wave/ui/WaveEditor.h"

#include "nq/test/RealTimeHarness.h"

#include <gtest/gtest.h>

#include <cmath>

#include <functional>

namespace
{
using nq::products::ProductProcessor;

struct Product
{
    const char* name;
    const char* productId;
    const char* category;
    juce::int32 uniqueId;
    bool instrument;
    std::function<std::unique_ptr<ProductProcessor>()> make;
    std::function<juce::File()> presetFolder;
    // Entries that leave this out get 60; Kettavo sets 38 instead.
    int note = 60; // a key the instrument sounds
};

// The factories and folder functions are stored, not called, so no processor is made while the
// table is initialised, before main runs.
const Product products[] = {
    { "Brasko", "brasko", "Gitarre", 0x4E511001, false, [] { return std::make_unique<nq::ampsim::AmpSimProcessor>(); },
      &nq::ampsim::AmpSimProcessor::userPresetDirectory },
    { "Ondrel", "ondrel", "Instrument", 0x4E511002, true, [] { return std::make_unique<nq::wave::WaveProcessor>(); },
      &nq::wave::WaveProcessor::userPresetDirectory },
    { "Kettavo", "kettavo", "Instrument", 0x4E511005, true,
      [] { return std::make_unique<nq::drums::DrumsProcessor>(); }, &nq::drums::DrumsProcessor::userPresetDirectory,
      38 },
    { "Sostavo", "sostavo", "Instrument", 0x4E511003, true,
      [] { return std::make_unique<nq::piano::PianoProcessor>(); }, &nq::piano::PianoProcessor::userPresetDirectory },
};

class EachProduct : public testing::TestWithParam<Product>
{
};

TEST_P (EachProduct, CarriesItsIdentityAndPresetFolder)
{
    const auto& product = GetParam();
    const auto processor = product.make();

    const auto& info = processor->getInfo();
    EXPECT_EQ (info.name, product.name);
    EXPECT_EQ (info.category, product.category);
    EXPECT_EQ (info.uniqueId, product.uniqueId);
    EXPECT_EQ (info.isInstrument, product.instrument);
    EXPECT_FALSE (info.hasSidechain);
    EXPECT_FALSE (info.isMidiEffect);
    EXPECT_EQ (processor->getProductId(), product.productId);
    EXPECT_EQ (processor->getName(), product.name);
    // An instrument has to accept MIDI and an effect has to refuse it, so one flag in the table
    // settles both cases.
    EXPECT_EQ (processor->acceptsMidi(), product.instrument);
    EXPECT_FALSE (processor->producesMidi());

    const auto expectedFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                    .getChildFile ("Tolvane/" + juce::String (product.name) + "/presets");
    EXPECT_EQ (product.presetFolder(), expectedFolder);
    // By now the processor exists and its folder has been asked for, so neither step may create
    // the folder on disk.
    EXPECT_FALSE (expectedFolder.exists());
}

TEST_P (EachProduct, OpensTheProductWindow)
{
    const auto processor = GetParam().make();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    // Every product brings a window of its own, not the shell's generic one.
    const juce::String name (GetParam().name);
    // The cast would also succeed for a class derived from ProductEditor, so null rules those out
    // as well.
    EXPECT_EQ (dynamic_cast<nq::products::ProductEditor*> (editor.get()), nullptr);
    if (name == "Ondrel")
        EXPECT_NE (dynamic_cast<nq::wave::WaveEditor*> (editor.get()), nullptr);
    else if (name == "Sostavo")
        EXPECT_NE (dynamic_cast<nq::piano::PianoEditor*> (editor.get()), nullptr);
    else if (name == "Kettavo")
        EXPECT_NE (dynamic_cast<nq::drums::DrumsEditor*> (editor.get()), nullptr);
    else
        EXPECT_NE (dynamic_cast<nq::ampsim::AmpSimEditor*> (editor.get()), nullptr);
}

TEST_P (EachProduct, PassesAudioOrPlaysTheNote)
{
    const auto& product = GetParam();
    const auto processor = product.make();
    // 4096 samples match the 8 blocks of 512 rendered below, and the effect branch relies on that
    // when it indexes the output by the input's length.
    juce::AudioBuffer<float> input (2, 4096);
    // A quiet sine with a peak of 0.25. A step of 0.01 radians per sample is about 76 Hz at 48
    // kHz, and the second channel runs one sample ahead, so the two differ slightly.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (ch, i, 0.25f * std::sin (0.01f * static_cast<float> (i + ch)));

    const auto output = nq::test::renderBlocks (*processor, { 48000.0, 512, 8 }, &input,
                                                { { 0, juce::MidiMessage::noteOn (1, product.note, 0.9f) } });

    if (product.instrument)
    {
        // A sounding note, finite and below full scale.
        const auto level = nq::test::peak (output);
        EXPECT_GT (level, 1.0e-3f);
        EXPECT_LT (level, 1.0f);
        // A peak found by comparing samples can pass over a NaN, so the samples are also tested
        // one by one.
        for (int ch = 0; ch < output.getNumChannels(); ++ch)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (output.getSample (ch, i))) << ch << " " << i;
    }
    else
    {
        // The rig plays the input through its amp and limiter: finite and held below full scale.
        EXPECT_LT (nq::test::peak (output), 1.0f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (output.getSample (ch, i))) << ch << " " << i;
    }
}

TEST_P (EachProduct, DamagedStatesNeverMakeItPlayNonFiniteSamples)
{
    const auto& product = GetParam();
    const auto processor = product.make();
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    // The size is given explicitly, so zero bytes in the state do not cut the copy short.
    const std::string original (static_cast<const char*> (state.getData()), state.getSize());

    nq::test::TextDamage damage (1234);
    for (int i = 0; i < 200; ++i)
    {
        // Damage is applied to the original text each time and does not build up in the data. The
        // processor is kept, though, so a round also starts from whatever the earlier states left
        // in it.
        const auto damaged = damage.damage (original);
        processor->setStateInformation (damaged.data(), (int)damaged.size());
        const auto output = nq::test::renderBlocks (*processor, { 48000.0, 256, 2 }, nullptr,
                                                    { { 0, juce::MidiMessage::noteOn (1, product.note, 0.9f) } });
        // A fatal check, so the test stops at the first bad sample and the message names the round
        // that caused it.
        for (int ch = 0; ch < output.getNumChannels(); ++ch)
            for (int s = 0; s < output.getNumSamples(); ++s)
                ASSERT_TRUE (std::isfinite (output.getSample (ch, s))) << "damage " << i;
    }
}

// The product name becomes the end of the test name, as in
// "AllProducts/EachProduct.OpensTheProductWindow/Brasko". GoogleTest needs these names to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (AllProducts, EachProduct, testing::ValuesIn (products),
                          [] (const auto& test) { return std::string (test.param.name); });

TEST (Brasko, AddsMetronomeClicksWhileAHostPlaysButNotWhenRenderingOffline)
{
    nq::ampsim::AmpSimProcessor processor;
    nq::test::PlayingHost host (48000.0);
    processor.setPlayHead (&host);
    processor.getMetronome().enabled = true;
    processor.prepareToPlay (48000.0, 256);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> buffer (2, 256);
    // With silent input, a level above 0.01 has to come from the click. The block lasts 256 /
    // 48000 seconds, about 5.3 ms, so the click must begin almost at once.
    buffer.clear();
    processor.processBlock (buffer, midi);
    EXPECT_GT (buffer.getMagnitude (0, 0, 256), 0.01f);

    processor.setNonRealtime (true);
    // The metronome is asked to start over and the processor is prepared again, so that the quiet
    // second block is due to offline rendering and not to landing between two clicks.
    processor.getMetronome().resetRequested = true;
    processor.prepareToPlay (48000.0, 256);
    // processBlock works in place, so the buffer still holds the first click, which would
    // otherwise be fed into the amp as input.
    buffer.clear();
    processor.processBlock (buffer, midi);
    EXPECT_LT (buffer.getMagnitude (0, 0, 256), 1.0e-3f); // the silent rig alone, no click
}
} // namespace
