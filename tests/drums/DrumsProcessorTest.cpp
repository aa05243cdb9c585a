/*
 * Checks the drum plug-in through its public surface: parameter layout, value texts, settings
 * snapshots, rendered audio, presets, song playback and the panel descriptions for the interface.
 * A test that needs a processor builds its own, after the home directory has been redirected, so
 * no parameter state passes between tests. Changes go in through the parameter state, MIDI
 * buffers, auditions or the player, and results come out through the settings reader, the audio
 * buffer or a description. Audio tests call prepareToPlay before processBlock, and the allocation
 * tests count only what happens inside processBlock.
 */
#include "nq/drums/DrumsProcessor.h"
#include "nq/drums/processor/FactoryKits.h"
#include "nq/drums/processor/ParameterIds.h"

#include "nq/test/AllocationCounter.h"
#include "nq/test/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
using namespace nq::drums;

// Redirects the home directory before the test body runs, and so before the body constructs its
// DrumsProcessor. A plain TEST that builds a processor has to make the same call itself.
class DrumsProcessorTest : public testing::Test
{
protected:
    void SetUp() override { nq::test::useTemporaryHome(); }
};

// Returns the largest absolute sample of one channel, or 0 for an empty buffer, and checks on the
// way that each sample is finite.
float peakOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    float p = 0.0f;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float x = buffer.getSample (channel, i);
        // Needed because std::max (p, NaN) returns p: a NaN would otherwise vanish from the peak
        // and a broken channel could pass as silent.
        EXPECT_TRUE (std::isfinite (x));
        p = std::max (p, std::abs (x));
    }
    return p;
}

TEST_F (DrumsProcessorTest, LayoutHoldsEveryParameterInHostOrder)
{
    DrumsProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 727);
    // paramID belongs to the WithID subclass, while getParameters() hands out base class pointers,
    // hence the cast.
    auto idOf = [] (juce::AudioProcessorParameter* p)
    { return dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->paramID; };
    EXPECT_EQ (idOf (parameters.getFirst()), "kick.source");
    EXPECT_EQ (idOf (parameters.getLast()), "master.fx.satDrive");
    // The other 111 slots have no parameter behind them, so the reader has to supply their values
    // itself.
    EXPECT_EQ (processor.getSettingsReader().resolvedSlotCount(), 727); // of 838 slots, one per parameter

    auto& state = processor.getParameterState();
    EXPECT_EQ (state.getParameter ("crash2.model")->getCurrentValueAsText(), "B20 Dark Hammered 18\"");
    EXPECT_EQ (state.getParameter ("kick.stick")->getName (64), "BD Beater");
    // getValue() is normalised to 0..1, so 1.0 means this switch starts in its on position.
    EXPECT_EQ (state.getParameter ("mix.snareBottom.phase")->getValue(), 1.0f);
    EXPECT_EQ (state.getParameter ("mix.kickIn.fx.gate")->getName (64), "Gate (Kick In)");
    EXPECT_EQ (state.getParameter ("ride.micDistance")->getCurrentValueAsText(), "20 cm");
    // A null result shows that the layout leaves out controls a piece does not have; the settings
    // reader still has to give those fields a value.
    EXPECT_EQ (state.getParameter ("perc.stick"), nullptr);
    EXPECT_EQ (state.getParameter ("hihat.head"), nullptr);
    auto* level = state.getParameter ("mix.kickIn.level");
    // getText takes a normalised value, so 0.0 is the bottom of the level range. The
    // CharPointer_UTF8 wrapper is needed because juce::String expects plain ASCII from a bare char
    // pointer.
    EXPECT_EQ (level->getText (0.0f, 32), juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92\xe2\x88\x9e dB")));
}

TEST (ParameterIds, IdsAndValueTexts)
{
    // Strip 16 is the master, whose ids start with "master.fx" instead of "mix.<strip>.fx". A
    // larger index such as 40 gives the same master id rather than an error.
    EXPECT_EQ (parameterIds::effect (16, "gate"), "master.fx.gate");
    EXPECT_EQ (parameterIds::effect (40, "gate"), "master.fx.gate");
    EXPECT_EQ (parameterIds::effect (3, "eqLowQ"), "mix.snareBottom.fx.eqLowQ");
    struct Case
    {
        juce::String text, expected;
    };
    // Pins the rounding at the edges. Pan -0.004 rounds to 0 % and reads "C", while -0.006 rounds
    // to -1 % and reads "L1". signedPercent drops the sign of a rounded zero, but semitones and
    // signedDecibels keep it. The frequency unit is picked before rounding: 999.6 is below 1000
    // and becomes "1000 Hz", while 1000.0 becomes "1.0 kHz". With 0 decimals withUnit does not
    // round to a whole number, so 123.456789 gives "123.457 ms".
    const Case cases[] {
        { valueText::pan (-0.004f), "C" },
        { valueText::pan (-0.006f), "L1" },
        { valueText::pan (0.7f), "R70" },
        { valueText::signedPercent (-0.004f), "0 %" },
        { valueText::signedPercent (0.5f), "+50 %" },
        { valueText::semitones (-0.04f), "-0.0 st" },
        { valueText::signedDecibels (-0.04f), "-0.0 dB" },
        { valueText::frequency (1000.0f), "1.0 kHz" },
        { valueText::frequency (999.6f), "1000 Hz" },
        { valueText::frequency (20000.0f), "20.0 kHz" },
        { valueText::withUnit (120.0f, 0, "ms"), "120 ms" },
        { valueText::withUnit (123.456789f, 0, "ms"), "123.457 ms" },
        { valueText::withUnit (10.0f, 1, "cm"), "10.0 cm" },
        { valueText::withUnit (3.5f, 2, "m"), "3.50 m" },
        { valueText::decibels (-59.8f), "-59.8 dB" },
        { valueText::factor (0.25f), "0.25x" },
        { valueText::ratio (4.0f), "4.0:1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.text, c.expected);
}

TEST_F (DrumsProcessorTest, SettingsReaderFillsMissingParametersAndFixedMicrophones)
{
    DrumsProcessor processor;
    // This is a snapshot held by value: the parameter changes further down do not reach it, which
    // is why the variation check calls read() again.
    const KitSettings settings = processor.getSettingsReader().read();
    const auto& hihat = settings.pieces[static_cast<std::size_t> (Piece::hihat)];
    // There is no "hihat.head" parameter, so this -1 comes from the reader and not from the
    // parameter state. The same holds for perc.stick, which reads 0.
    EXPECT_EQ (hihat.head, -1);
    EXPECT_EQ (hihat.micPosition, 0.6f);
    EXPECT_EQ (hihat.glide, 0.0f);
    const auto& perc = settings.pieces[static_cast<std::size_t> (Piece::perc)];
    EXPECT_EQ (perc.weight, 1.0f);
    EXPECT_EQ (perc.stick, 0);
    EXPECT_FALSE (perc.wires);
    EXPECT_TRUE (settings.pieces[1].wires);
    EXPECT_TRUE (settings.pieces[0].port);
    EXPECT_EQ (settings.pieces[0].head, -1);
    EXPECT_EQ (settings.closeMicTypes[1], 3);
    EXPECT_DOUBLE_EQ (settings.mics.closeDistances[1], 0.2);
    EXPECT_EQ (settings.closeMicTypes[3], 0);
    EXPECT_DOUBLE_EQ (settings.mics.closeDistances[3], 0.06);
    // The tolerance leaves room for a value that has been through float: 0.1f widened to double is
    // about 0.1000000015, which EXPECT_DOUBLE_EQ would reject.
    EXPECT_NEAR (settings.mics.closeDistances[0], 0.10, 1e-6);
    EXPECT_EQ (settings.masterVolume, -6.0f);
    EXPECT_TRUE (settings.pieces[0].preferMeasured);

    auto& state = processor.getParameterState();
    // setValueNotifyingHost takes a normalised value, so 1.0 selects the upper end of the room
    // list whatever its length.
    state.getParameter ("room.type")->setValueNotifyingHost (1.0f);
    EXPECT_STREQ (processor.getEffectiveRoom().name, "Warehouse");
    state.getParameter ("kit.variation")->setValueNotifyingHost (0.9f);
    // One kit-wide parameter has to arrive in the reference of a single piece. Normalised 0.9 also
    // reads back as 0.9, so the plain range matches 0..1 here.
    EXPECT_NEAR (processor.getSettingsReader().read().references[2].variation, 0.9f, 1e-6f);
    EXPECT_EQ (processor.readEffects (40), processor.readEffects (16));
}

TEST_F (DrumsProcessorTest, PlaysMidiNotesAsDrumsAndKeepsExtraChannelsSilent)
{
    DrumsProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    // Four channels, two more than the stereo output, so that the handling of surplus channels can
    // be seen.
    juce::AudioBuffer<float> buffer (4, 256);
    juce::MidiBuffer midi;
    // A JUCE buffer created with a size has undefined contents, so it is cleared before the first
    // block.
    buffer.clear();
    processor.processBlock (buffer, midi);
    // The comparison is exact: with no note played yet the output must be true zero, not merely
    // quiet.
    EXPECT_EQ (peakOf (buffer, 0), 0.0f);

    float loudest = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        // The notes belong to the first block only. The other 39 let them ring, which makes 40 x
        // 256 = 10240 samples, or about 0.21 s at 48 kHz.
        midi.clear();
        if (block == 0)
        {
            midi.addEvent (juce::MidiMessage::noteOn (10, 36, 1.0f), 100);
            midi.addEvent (juce::MidiMessage::noteOn (10, 38, 0.8f), 100);
            midi.addEvent (juce::MidiMessage::noteOff (10, 36), 120);
        }
        // Puts a stray sample in an extra channel before every block. Without it the silence check
        // below would also pass for a processor that never touches that channel.
        buffer.setSample (2, 5, 1.0f);
        processor.processBlock (buffer, midi);
        loudest = std::max ({ loudest, peakOf (buffer, 0), peakOf (buffer, 1) });
        EXPECT_EQ (peakOf (buffer, 2), 0.0f);
        EXPECT_EQ (peakOf (buffer, 3), 0.0f);
    }
    // Wide bounds on purpose: the hits must be audible, and the peak must stay below 4.0, about
    // +12 dB relative to full scale. They do not pin the sound itself.
    EXPECT_GT (loudest, 0.01f);
    EXPECT_LT (loudest, 4.0f);
}

TEST_F (DrumsProcessorTest, AuditionsAreClampedAndSoundOnce)
{
    DrumsProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    processor.audition (200, 2.0f); // note 127: no zone, silent
    processor.audition (-5, 0.0f); // note 0: no zone
    processor.audition (38, 0.0f); // the snare at the quietest audition velocity
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_GT (peakOf (buffer, 0), 0.0f);
    // The snare was auditioned at velocity 0.0 and is reported as 0.05, so the lower clamp lifts
    // the request to a value that still sounds.
    EXPECT_FLOAT_EQ (processor.getKit().readHit (Piece::snare), 0.05f);
    processor.processBlock (buffer, midi);
    // No new hit came in with the second block, so the reading is back at 0 and the audition has
    // not been played again.
    EXPECT_EQ (processor.getKit().readHit (Piece::snare), 0.0f);
}

TEST_F (DrumsProcessorTest, BlocksAllocateNothingAfterPrepare)
{
    DrumsProcessor processor;
    for (const double rate : { 44100.0, 96000.0 })
    {
        for (const int block : { 64, 512 })
        {
            // The same processor is prepared again for each rate and block size, so the guarantee
            // has to hold after a repeated prepare as well as after the first.
            processor.prepareToPlay (rate, block);
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            // The modulo keeps each event inside the block. All these notes are below 64, so at
            // present every note lands on the sample equal to its own number.
            for (int note : { 36, 38, 42, 49, 51, 56, 41, 22, 37, 34 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), note % block);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 4, 100), 30);
            // Sits on the last valid sample, so an event at the very end of a block is covered
            // too.
            midi.addEvent (juce::MidiMessage::aftertouchChange (1, 49, 100), block - 1);
            processor.processBlock (buffer, midi); // the first block may settle lazily built framework state

            for (int round = 0; round < 40; ++round)
            {
                // A fresh counter for each round ties a failure to one block. The buffers are
                // built before it starts, so their own allocations are not counted.
                nq::test::AllocationCounter counter;
                processor.processBlock (buffer, midi);
                ASSERT_EQ (counter.count(), 0u) << rate << " Hz, " << block << " samples, block " << round;
            }
        }
    }
}
} // namespace

namespace
{
TEST_F (DrumsProcessorTest, FactoryKitsRegisterInOrderAndStudioCleanSetsItsStrips)
{
    DrumsProcessor processor;
    const juce::StringArray expected { "Studio Clean", "Classic Rock", "Modern Metal", "Arena Rock", "Jazz Club",
                                       "Funk Tight",   "Vintage 60s",  "Hip-Hop Dry",  "Pop Ballad", "Punk Garage" };
    juce::StringArray names;
    for (const auto& preset : processor.getPresetManager().getPresets())
        names.add (preset.name);
    // At least, not exactly: further presets may follow the factory kits. The order of the first
    // ten matters because load() takes an index, and 0 has to be "Studio Clean".
    ASSERT_GE (names.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (names[i], expected[i]);

    auto& state = processor.getParameterState();
    // Moves a parameter away from its default first; otherwise the check after loading could not
    // tell a reset from a value that was never touched.
    state.getParameter ("snare.tune")->setValueNotifyingHost (0.9f);
    ASSERT_TRUE (processor.getPresetManager().load (0).has_value());
    // Reads the plain value, such as -6 dB, and not the normalised one. The id must exist, because
    // the returned pointer is dereferenced at once.
    auto plain = [&state] (const char* id) { return state.getRawParameterValue (id)->load(); };
    EXPECT_EQ (plain ("snare.tune"), 0.0f); // every piece parameter back at its default
    EXPECT_EQ (plain ("mix.kickIn.fx.eq"), 1.0f);
    EXPECT_NEAR (plain ("mix.kickIn.fx.eqLoMidQ"), 1.2f, 1e-5f);
    EXPECT_NEAR (plain ("master.fx.compRatio"), 2.0f, 1e-4f);
    EXPECT_EQ (plain ("mix.room.level"), -6.0f);
    EXPECT_EQ (plain ("mix.tom1.fx.eq"), 0.0f);
}

TEST (FactoryKits, SkipsBrokenEntriesAndUnknownIdsAndMapsDashes)
{
    nq::test::useTemporaryHome();
    DrumsProcessor processor;
    // An index entry becomes a resource name by turning dashes into underscores and adding
    // "_json": "studio-clean" is looked up as "studio_clean_json". Of the four entries, "missing"
    // has no resource and "broken" does not parse, so two kits remain.
    const std::map<std::string, std::string> resources {
        { "index_json", R"(["studio-clean", "missing", "broken", "other"])" },
        { "studio_clean_json", R"({"name": "A", "category": "C", "parameters": {"no.such.id": 3, "snare.tune": 2}})" },
        { "broken_json", "[1, 2" },
        { "other_json", R"({"parameters": {}})" },
    };
    // A separate manager over the same parameter state, so the count below covers only kits from
    // this map and not the ones the processor registered.
    nq::plugins::presets::PresetManager manager (processor.getParameterState(), juce::File());
    registerFactoryKits (manager, processor.getDefaultState(),
                         [&resources] (const char* name, int& size) -> const char*
                         {
                             // Returns null for an unknown name and sets size only on success. The
                             // returned pointer refers to text inside the map, which outlives the
                             // registration.
                             const auto found = resources.find (name);
                             if (found == resources.end())
                                 return nullptr;
                             size = static_cast<int> (found->second.size());
                             return found->second.data();
                         });
    ASSERT_EQ (manager.getPresets().size(), 2u);
    EXPECT_EQ (manager.getPresets()[0].name, "A");
    // A kit without a name is still registered, with an empty name, and is not treated as broken.
    EXPECT_EQ (manager.getPresets()[1].name, "");
    ASSERT_TRUE (manager.load (0).has_value());
    // The unknown "no.such.id" in the same kit neither stops the load nor keeps the valid
    // parameter from being applied.
    EXPECT_EQ (processor.getParameterState().getRawParameterValue ("snare.tune")->load(), 2.0f);
}
} // namespace

namespace
{
/** A song holding every note of every channel down with all three pedals, then a groove. */
nq::plugins::player::SongPointer heldEverywhereSong()
{
    juce::MidiMessageSequence track;
    // MIDI channels count from 1 in JUCE. The loop yields 16 x 128 = 2048 notes and 16 x 3 = 48
    // pedals, all at tick 0, and the only note-off in the song is the one at its end.
    for (int channel = 1; channel <= 16; ++channel)
    {
        for (int note = 0; note < 128; ++note)
            track.addEvent (juce::MidiMessage::noteOn (channel, note, 0.5f), 0.0);
        for (int pedal : { 64, 66, 67 })
            track.addEvent (juce::MidiMessage::controllerEvent (channel, pedal, 127), 0.0);
    }
    for (int sixteenth = 0; sixteenth < 64; ++sixteenth)
    {
        // At 480 ticks per quarter note a sixteenth is 120 ticks. Note 36 therefore falls on beats
        // 1 and 3 of a 4/4 bar, and note 38 on beats 2 and 4.
        const double tick = 120.0 * sixteenth;
        track.addEvent (juce::MidiMessage::noteOn (10, 42, 0.7f), tick);
        if (sixteenth % 8 == 0)
            track.addEvent (juce::MidiMessage::noteOn (10, 36, 1.0f), tick);
        if (sixteenth % 8 == 4)
            track.addEvent (juce::MidiMessage::noteOn (10, 38, 0.9f), tick);
    }
    // Stretches the track to 64 quarter notes, far beyond the last groove hit at tick 7560, so the
    // song is still running when the test stops it.
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 480.0 * 64);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (track);
    auto song = nq::plugins::player::makeMidiSong (file, juce::File ("/songs/held.mid"));
    // EXPECT and not ASSERT, since a fatal assertion can only be used in a function returning
    // void. On failure the caller receives null and has to check for it.
    EXPECT_TRUE (song.has_value());
    return song.value_or (nullptr);
}

TEST_F (DrumsProcessorTest, SongPlaybackAndItsFullReleaseAllocateNothing)
{
    DrumsProcessor processor;
    const auto song = heldEverywhereSong();
    ASSERT_NE (song, nullptr);
    auto& player = processor.getMidiPlayer();
    for (const int block : { 64, 256 })
    {
        processor.prepareToPlay (48000.0, block);
        player.setSong (song);
        player.setMetronome (true);
        player.play();
        juce::AudioBuffer<float> buffer (2, block);
        // The host's own MIDI in the same blocks: a full buffer of notes.
        juce::MidiBuffer host;
        // 400 events spread over all 16 channels and notes 36 to 47. The offset wraps at the block
        // size, so with 64 samples several events share each position.
        for (int i = 0; i < 400; ++i)
            host.addEvent (juce::MidiMessage::noteOn (1 + i % 16, 36 + i % 12, 0.6f), i % block);

        std::size_t traffic = 0;
        {
            // The inner scope keeps the counter around the processBlock calls alone; starting the
            // player, stopping it and reporting results all stay outside the count.
            nq::test::AllocationCounter counter;
            for (int round = 0; round < 60; ++round)
                processor.processBlock (buffer, host);
            traffic = counter.count();
        }
        EXPECT_EQ (traffic, 0u) << block << " samples: playing";

        // Stopping releases 2,048 held notes and 48 pedals in one block.
        player.stop();
        {
            nq::test::AllocationCounter counter;
            processor.processBlock (buffer, host);
            traffic = counter.count();
        }
        EXPECT_EQ (traffic, 0u) << block << " samples: the release";
        for (int i = 0; i < block; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
    }
}
} // namespace

namespace
{
using nq::plugins::ui::Control;
using nq::plugins::ui::PanelDescription;

std::vector<int> sectionSizes (const PanelDescription& panel)
{
    std::vector<int> sizes;
    for (const auto& section : panel.sections)
        sizes.push_back (static_cast<int> (section.controls.size()));
    return sizes;
}

// Skips controls of other kinds, such as status lines and meters, so back() on the result is the
// last parameter and not necessarily the last control. The section index must be valid, as it is
// not checked.
std::vector<std::string> parameterIdsOf (const PanelDescription& panel, std::size_t section)
{
    std::vector<std::string> ids;
    for (const auto& control : panel.sections[section].controls)
        if (control.kind == Control::parameter)
            ids.push_back (control.parameterId.toStdString());
    return ids;
}

// Guards against a panel naming a parameter that the layout does not have, for example after an id
// is renamed in only one of the two places.
void expectEveryIdExists (DrumsProcessor& processor, const PanelDescription& panel)
{
    for (const auto& section : panel.sections)
        for (const auto& control : section.controls)
            if (control.kind == Control::parameter)
            {
                EXPECT_NE (processor.getParameterState().getParameter (control.parameterId), nullptr)
                    << control.parameterId;
            }
}

TEST_F (DrumsProcessorTest, MainPanelAndEffectsPanels)
{
    DrumsProcessor processor;
    const auto main = processor.describePanel();
    EXPECT_EQ (main.title, "Kettavo");
    EXPECT_EQ (sectionSizes (main), (std::vector<int> { 3, 4, 3, 3 }));
    EXPECT_EQ (main.sections[1].title, "Overheads");
    EXPECT_EQ (parameterIdsOf (main, 1).back(), "room.ohAmbience");
    EXPECT_EQ (parameterIdsOf (main, 2).back(), "mics.bleed");
    EXPECT_EQ (main.sections[3].controls[2].tooltip, "Volume of the master");
    expectEveryIdExists (processor, main);

    struct Case
    {
        std::size_t strip;
        const char* title;
        const char* firstId;
    };
    for (const auto& c : { Case { 0, "Kick In", "mix.kickIn.fx.gate" }, Case { 16, "Master", "master.fx.gate" },
                           Case { 40, "Master", "master.fx.gate" } })
    {
        const auto effects = processor.describeEffects (c.strip);
        EXPECT_EQ (effects.title, c.title) << c.strip;
        EXPECT_EQ (sectionSizes (effects), (std::vector<int> { 3, 3, 2, 7 })) << c.strip;
        EXPECT_EQ (effects.sections[0].controls[0].parameterId, c.firstId);
        EXPECT_TRUE (effects.sections[0].controls[0].text.isEmpty()) << "switches show their own name";
        EXPECT_EQ (effects.sections[0].controls[1].text, "Threshold");
        const auto& meter = effects.sections[3].controls.back();
        EXPECT_EQ (meter.kind, Control::reductionMeter);
        EXPECT_EQ (meter.text, "GR");
        // Fatal, because the next line calls the function.
        ASSERT_TRUE (meter.meterValue != nullptr);
        // Reduction is reported as zero or a negative number, also before any audio has been
        // processed.
        EXPECT_LE (meter.meterValue(), 0.0f);
        expectEveryIdExists (processor, effects);
    }

    // Only the equaliser on still counts; strips above 16 ask the master's switches.
    auto& state = processor.getParameterState();
    for (std::size_t strip : { 3u, 16u, 40u })
        EXPECT_FALSE (processor.hasActiveEffects (strip)) << strip;
    state.getParameter ("mix.snareTop.fx.eq")->setValueNotifyingHost (1.0f);
    // Strip 2 is snareTop and strip 3 snareBottom. Switching on the first must leave the second
    // inactive, which shows that each strip reads its own switches.
    EXPECT_TRUE (processor.hasActiveEffects (2));
    EXPECT_FALSE (processor.hasActiveEffects (3));
    state.getParameter ("master.fx.sat")->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (processor.hasActiveEffects (16));
    EXPECT_TRUE (processor.hasActiveEffects (40));
}

TEST_F (DrumsProcessorTest, PiecePanelsFollowTheFamily)
{
    DrumsProcessor processor;
    struct Case
    {
        Piece piece;
        std::vector<const char*> titles;
        std::vector<int> sizes;
        std::vector<std::string> zones;
    };
    // The sections depend on the piece: drums with a head get "Head", the kick adds "Resonant
    // Head", the snare adds "Snare Wires", hi-hat and ride have "Sound" and "Cymbal", and
    // percussion has "Sound" alone. A size of -1 leaves the number of controls unchecked, and an
    // empty zone list leaves the zone texts unchecked.
    const Case cases[] {
        { Piece::perc,
          { "Model", "Tuning", "Sound", "Strike", "Microphone", "Strike zones (MIDI note)" },
          { 3, 1, 1, 1, 2, 2 },
          { "56 Open", "54 Muted" } },
        { Piece::kick,
          { "Model", "Tuning", "Head", "Strike", "Resonant Head", "Microphone", "Strike zones (MIDI note)" },
          { 3, 2, 4, 2, 2, 3, 3 },
          { "36 Hit", "35 Hit (2)", "34 Beater stays on head" } },
        { Piece::snare,
          { "Model", "Tuning", "Head", "Strike", "Snare Wires", "Microphone", "Strike zones (MIDI note)" },
          { 3, 2, 4, 2, 3, 3, -1 },
          {} },
        { Piece::tom3,
          { "Model", "Tuning", "Head", "Strike", "Microphone", "Strike zones (MIDI note)" },
          { 3, 2, 4, 2, 3, -1 },
          {} },
        { Piece::hihat,
          { "Model", "Tuning", "Sound", "Strike", "Cymbal", "Microphone", "Strike zones (MIDI note)" },
          { 3, 1, 1, 2, 3, 2, -1 },
          {} },
        { Piece::ride,
          { "Model", "Tuning", "Sound", "Strike", "Cymbal", "Microphone", "Strike zones (MIDI note)" },
          { 3, 1, 1, 2, 2, 2, -1 },
          {} },
    };
    for (const auto& c : cases)
    {
        const auto panel = processor.describePiece (c.piece);
        EXPECT_EQ (panel.title, pieceInfo (c.piece).name);
        // Fatal on a mismatch, because the loop below indexes the panel's sections by the length
        // of the expected titles.
        ASSERT_EQ (panel.sections.size(), c.titles.size()) << pieceInfo (c.piece).id;
        for (std::size_t s = 0; s < c.titles.size(); ++s)
        {
            EXPECT_EQ (panel.sections[s].title, c.titles[s]) << pieceInfo (c.piece).id;
            if (c.sizes[s] >= 0)
            {
                EXPECT_EQ (static_cast<int> (panel.sections[s].controls.size()), c.sizes[s])
                    << pieceInfo (c.piece).id << " " << c.titles[s];
            }
        }
        if (!c.zones.empty())
        {
            std::vector<std::string> texts;
            // Reads the last section, so this relies on the strike zones closing every panel that
            // lists expected zones.
            for (const auto& control : panel.sections.back().controls)
                texts.push_back (control.text.toStdString());
            EXPECT_EQ (texts, c.zones);
        }
        EXPECT_EQ (panel.sections[0].controls[2].kind, Control::status);
        expectEveryIdExists (processor, panel);
    }
    const auto tom = processor.describePiece (Piece::tom1);
    // Section 3 is "Strike" for toms and cymbals alike, but the tooltip wording differs: center to
    // rim for a drum, bell to edge for a cymbal.
    EXPECT_EQ (tom.sections[3].controls[1].tooltip,
               "Where the stick hits: center full and short, rim rich in overtones");
    const auto crash = processor.describePiece (Piece::crash1);
    EXPECT_EQ (crash.sections[3].controls[1].tooltip, "Where the stick hits: bell, bow, edge");
}

TEST_F (DrumsProcessorTest, ModelTextsDescribeWhatPlays)
{
    DrumsProcessor processor;
    auto& state = processor.getParameterState();
    // Takes a plain value, such as 12 semitones, and converts it, because setValueNotifyingHost
    // expects 0..1.
    const auto set = [&state] (const char* id, float plain)
    {
        auto* parameter = state.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    };
    set ("kick.model", 0.0f);
    set ("kick.tune", 0.0f);
    EXPECT_EQ (processor.describeModel (Piece::kick), "22x14.0\" Maple, head 55 Hz");
    set ("crash1.model", 0.0f);
    set ("crash1.weight", 1.0f);
    EXPECT_EQ (processor.describeModel (Piece::crash1), "B20, 0.85 mm");
    set ("perc.model", 0.0f);
    set ("perc.tune", 0.0f);
    EXPECT_EQ (processor.describeModel (Piece::perc), "545 Hz");
    // Twelve semitones are one octave, which doubles the frequency: 545 Hz becomes 1090 Hz.
    set ("perc.tune", 12.0f);
    EXPECT_EQ (processor.describeModel (Piece::perc), "1090 Hz");
    // The status line of the panel reads the same text.
    EXPECT_EQ (processor.describePiece (Piece::perc).sections[0].controls[2].statusText(), "1090 Hz");
}
} // namespace
