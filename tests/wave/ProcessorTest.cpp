/*
 * Exercises the wave synthesizer through its processor interface: parameter order, defaults and
 * texts, the panel description, MIDI handling, output stage choices and allocation during
 * playback. The parameter and panel tests read a processor that was never prepared, while most
 * playing tests use a rig that prepares one and runs it in blocks of 256 samples. Parameter
 * changes go through the normalised host interface, and where a choice has to be taken over, the
 * tests call the timer callback by hand, so no message loop is needed. Block order matters,
 * because voices, pedal and envelopes carry over from one block to the next.
 */
#include "nq/wave/WaveProcessor.h"

#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using nq::wave::WaveProcessor;

// Streams the id into the failure, so a mistyped or renamed parameter is reported by name.
juce::RangedAudioParameter& param (WaveProcessor& p, const juce::String& id)
{
    auto* r = p.getParameterState().getParameter (id);
    EXPECT_NE (r, nullptr) << id;
    return *r;
}

// Takes the value in the parameter's own unit. The host call expects 0 to 1, so the value is
// converted through the parameter's range first; choice 4 of a list, for example, becomes that
// entry's normalised position.
void setPlain (WaveProcessor& p, const juce::String& id, float value)
{
    auto& r = param (p, id);
    r.setValueNotifyingHost (r.convertTo0to1 (value));
}

TEST (WaveParameters, OrderDefaultsAndSkewedCentres)
{
    WaveProcessor p;
    const auto& list = p.getParameters();
    // Fatal on purpose: the lookups below index the list up to position 124.
    ASSERT_EQ (list.size(), 124);
    // Positions count from one, so position 124 reads list[123].
    const auto idAt = [&list] (int position)
    { return dynamic_cast<juce::RangedAudioParameter*> (list[position - 1])->getParameterID(); };
    // Landmarks rather than the full list. A parameter inserted or removed between two of them
    // shifts the later ones and fails there. The 16 modulation slots of three parameters fill 51
    // to 98, since 51 + 48 - 1 = 98.
    const std::pair<int, const char*> order[] {
        { 1, "osc1.table" },     { 11, "osc2.table" },     { 31, "sub.level" },    { 34, "vcf1.cutoff" },
        { 47, "lfo1.shape" },    { 51, "mod1.source" },    { 98, "mod16.amount" }, { 99, "voice.mode" },
        { 102, "macro1.value" }, { 116, "master.volume" }, { 122, "vcf1.type" },   { 124, "dizo.amount" }
    };
    for (const auto& [position, id] : order)
        EXPECT_EQ (idAt (position), id) << position;

    const std::pair<const char*, float> defaults[] { { "osc1.level", 0.8f },      { "osc2.level", 0.0f },
                                                     { "osc3.level", 0.0f },      { "lfo2.shape", 1.0f },
                                                     { "lfo2.rate", 0.5f },       { "delay.pingpong", 1.0f },
                                                     { "delay.mix", 0.0f },       { "master.voices", 8.0f },
                                                     { "master.volume", -12.0f }, { "vcf1.cutoff", 2400.0f } };
    // The tolerance grows with the value but never drops below 0.0001: 2400 may be off by 0.24,
    // while 0.8 and the zeros may be off by 0.0001.
    for (const auto& [id, value] : defaults)
        EXPECT_NEAR (p.parameter (id)->load(), value, 1.0e-4f * std::max (1.0f, std::abs (value))) << id;

    // The values that the middle of each control's travel must give, which pins the skew of the
    // range.
    const std::pair<const char*, float> centres[] {
        { "vcf1.cutoff", 640 }, { "delay.time", 375 }, { "voice.glide", 200 }, { "lfo1.rate", 2 }
    };
    for (const auto& [id, value] : centres)
        EXPECT_NEAR (param (p, id).convertFrom0to1 (0.5f), value, value * 1.0e-4f) << id;

    EXPECT_EQ (param (p, "osc1.semi").convertFrom0to1 (0.52f), 0.0f); // whole steps only
    // The same control position must leave a fraction here, as this parameter is not stepped.
    EXPECT_NE (param (p, "voice.pitch").convertFrom0to1 (0.52f), 0.0f);
    EXPECT_EQ (param (p, "osc2.detune").getName (100), "Osc 2 Detune");
    EXPECT_EQ (param (p, "mod3.source").getName (100), "Mod 3 source");
}

TEST (WaveParameters, ValueTexts)
{
    WaveProcessor p;
    // Values sit on both sides of the unit changes. The unit is picked before rounding: 999.6 is
    // below 1000, so it stays in milliseconds and rounds to "1000 ms" instead of turning into
    // "1.00 s".
    const struct
    {
        const char* id;
        float value;
        const char* text;
    } cases[] { { "osc1.pan", 0.0f, "C" },           { "osc1.pan", -0.25f, "L 25" },
                { "osc1.pan", 1.0f, "R 100" },       { "osc1.pos", 0.75f, "75 %" },
                { "env1.attack", 4.0f, "4 ms" },     { "env1.decay", 1500.0f, "1.50 s" },
                { "env1.decay", 999.6f, "1000 ms" }, { "vcf1.cutoff", 2400.0f, "2.40 kHz" },
                { "vcf1.cutoff", 640.0f, "640 Hz" }, { "master.volume", -12.0f, "-12.0 dB" },
                { "lfo1.rate", 4.0f, "4.00 Hz" },    { "osc1.semi", 7.0f, "7 st" },
                { "voice.pitch", 0.5f, "0.50 st" },  { "osc1.fine", -100.0f, "-100 ct" },
                { "vcf1.env", 2.0f, "2.0 oct" } };
    for (const auto& c : cases)
    {
        auto& r = param (p, c.id);
        // getText takes a normalised value, so the plain value passes through the range and back
        // before it is formatted.
        EXPECT_EQ (r.getText (r.convertTo0to1 (c.value), 100), c.text) << c.id << " " << c.value;
    }
    // For a list of choices, 0 is the first entry and 1 the last.
    EXPECT_EQ (param (p, "osc1.table").getText (0.0f, 100), "Basic Shapes");
    EXPECT_EQ (param (p, "vcf1.type").getText (1.0f, 100), "Notch");
}

TEST (WavePanel, ThirtyTwoSectionsHoldEveryParameterOnce)
{
    WaveProcessor p;
    const auto panel = p.describePanel();
    EXPECT_EQ (panel.title, "Ondrel");
    // Expected controls per section, in panel order: ten sections with 56 controls, 16 modulation
    // sections with 48, and six more with 20. That makes 32 sections and 124 controls.
    std::vector<std::size_t> counts { 10, 10, 10, 3, 7, 4, 4, 2, 2, 4 };
    counts.insert (counts.end(), 16, 3);
    counts.insert (counts.end(), { 4, 5, 3, 4, 3, 1 });
    ASSERT_EQ (panel.sections.size(), counts.size());
    std::set<juce::String> seen;
    for (std::size_t i = 0; i < counts.size(); ++i)
    {
        EXPECT_EQ (panel.sections[i].controls.size(), counts[i]) << panel.sections[i].title;
        for (const auto& c : panel.sections[i].controls)
        {
            EXPECT_NE (p.parameter (c.parameterId), nullptr) << c.parameterId;
            seen.insert (c.parameterId);
        }
    }
    // The counts above add up to 124, so 124 distinct ids mean that no parameter appears twice and
    // none is left out.
    EXPECT_EQ (seen.size(), 124u);
    // Index 10 is the first section after the ten leading ones.
    EXPECT_EQ (panel.sections[10].title, "Modulation 1");
    EXPECT_EQ (panel.sections[2].controls[2].parameterId, "osc3.level");
}

/** A prepared processor and a helper that runs one block with the given MIDI. */
struct Rig
{
    WaveProcessor processor;
    juce::AudioBuffer<float> buffer { 2, 256 };
    juce::MidiBuffer midi;

    // The buffer gets the same channel count as the processor's layout, with no inputs. The layout
    // is set before preparing, so that preparation sees the final channels and rate.
    explicit Rig (double rate = 48000.0, int channels = 2) : buffer (channels, 256)
    {
        processor.setPlayConfigDetails (0, channels, rate, 256);
        processor.prepareToPlay (rate, 256);
    }

    // Replaces the MIDI of the previous call, so a call without events just lets the sounding
    // notes run on. Returns the peak of the first channel only.
    float block (std::initializer_list<std::pair<int, juce::MidiMessage>> events = {})
    {
        midi.clear();
        for (const auto& [position, message] : events)
            midi.addEvent (message, position);
        buffer.clear();
        processor.processBlock (buffer, midi);
        return buffer.getMagnitude (0, 0, buffer.getNumSamples());
    }
};

TEST (WaveProcessorPlays, ANoteSoundsFinitelyAndReleasesToSilence)
{
    Rig rig;
    EXPECT_EQ (rig.block(), 0.0f);
    rig.block ({ { 10, juce::MidiMessage::noteOn (1, 60, 1.0f) } });
    float loudest = 0.0f;
    // 40 blocks are 10240 samples, about 0.21 s at 48 kHz, which gives the attack time to rise.
    for (int i = 0; i < 40; ++i)
        loudest = std::max (loudest, rig.block());
    EXPECT_GT (loudest, 0.01f);
    EXPECT_LT (loudest, 2.0f);
    EXPECT_EQ (rig.processor.getEngine().getActiveVoiceCount(), 1);
    // The release arrives on channel 3 although the note began on channel 1, so it has to match by
    // note number alone. The cast picks the overload that takes a velocity of 0 to 127.
    rig.block ({ { 0, juce::MidiMessage::noteOn (3, 60, static_cast<juce::uint8> (0)) } }); // velocity 0 releases
    // About 2.1 s, enough for the release to end and the voice to be freed.
    for (int i = 0; i < 400; ++i)
        rig.block();
    EXPECT_EQ (rig.processor.getEngine().getActiveVoiceCount(), 0);
    EXPECT_EQ (rig.block(), 0.0f);
}

TEST (WaveProcessorPlays, MidiMessagesReachTheEngine)
{
    Rig rig;
    auto& engine = rig.processor.getEngine();
    rig.block ({ { 0, juce::MidiMessage::noteOn (1, 64, static_cast<juce::uint8> (127)) } });
    EXPECT_EQ (engine.getVoice (0).velocity, 1.0f);
    // 63 is the highest pedal value that still counts as up, so the note off one sample later
    // releases the voice instead of sustaining it.
    rig.block ({ { 0, juce::MidiMessage::controllerEvent (1, 64, 63) }, { 1, juce::MidiMessage::noteOff (1, 64) } });
    EXPECT_FALSE (engine.getVoice (0).held);
    EXPECT_FALSE (engine.getVoice (0).sustained);
    // Events at the same position keep the order in which they were added: note, pedal down at 64,
    // the lowest value that counts as down, then the note off that the pedal catches.
    rig.block ({ { 0, juce::MidiMessage::noteOn (1, 65, 1.0f) },
                 { 0, juce::MidiMessage::controllerEvent (1, 64, 64) },
                 { 0, juce::MidiMessage::noteOff (1, 65) } });
    // The second note may take a fresh voice or reuse the released one; either is accepted.
    EXPECT_TRUE (engine.getVoice (1).sustained || engine.getVoice (0).sustained);
    // Neither a program change nor controller 121 (reset all controllers) may let go of the
    // sustained voice, so the count below stays at one.
    rig.block (
        { { 0, juce::MidiMessage::programChange (1, 3) }, { 0, juce::MidiMessage::controllerEvent (1, 121, 0) } });
    int sustained = 0;
    for (int i = 0; i < 8; ++i)
        sustained += engine.getVoice (i).sustained ? 1 : 0;
    EXPECT_EQ (sustained, 1);
    // Controllers 120 (all sound off) and 123 (all notes off) must clear held and sustained voices
    // alike, although no pedal up has been sent since the value 64 above.
    for (int controller : { 120, 123 })
    {
        rig.block ({ { 0, juce::MidiMessage::noteOn (1, 70, 1.0f) } });
        rig.block ({ { 0, juce::MidiMessage::controllerEvent (1, controller, 0) } });
        for (int i = 0; i < 8; ++i)
            EXPECT_FALSE (engine.getVoice (i).held || engine.getVoice (i).sustained) << controller;
    }
}

TEST (WaveProcessorPlays, EventsBeyondTheBlockComeAfterItsLastSampleAndExtraChannelsAreSilent)
{
    Rig rig (48000.0, 4);
    rig.buffer.clear();
    // Position 10000 lies far outside the block of 256 samples.
    rig.midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 10000);
    // Filled with 0.5 so that the zeros checked below prove the processor overwrites every
    // channel, including the two beyond stereo.
    for (int c = 0; c < 4; ++c)
        juce::FloatVectorOperations::fill (rig.buffer.getWritePointer (c), 0.5f, 256);
    rig.processor.processBlock (rig.buffer, rig.midi);
    EXPECT_EQ (rig.buffer.getMagnitude (0, 0, 256), 0.0f); // the note came after the block
    EXPECT_EQ (rig.processor.getEngine().getVoice (0).note, 60);
    EXPECT_EQ (rig.buffer.getMagnitude (2, 0, 256), 0.0f);
    EXPECT_EQ (rig.buffer.getMagnitude (3, 0, 256), 0.0f);
    EXPECT_EQ (rig.midi.getNumEvents(), 1); // the plug-in produces no MIDI but keeps what it got
}

TEST (WaveProcessorPlays, ChoicesChangedWhileUnpreparedAreTakenOverWithoutBuilding)
{
    WaveProcessor p;
    setPlain (p, "vcf1.character", 4);
    // Called directly in place of the running timer. Without preparation the choice is recorded as
    // played, but no filter bank is built yet.
    p.timerCallback();
    EXPECT_EQ (p.getPlayedFilterCharacter(), 4);
    EXPECT_EQ (p.getEngine().getActiveBank(), nullptr);
    p.setPlayConfigDetails (0, 2, 48000, 256);
    p.prepareToPlay (48000, 256);
    ASSERT_NE (p.getEngine().getActiveBank(), nullptr);
    // Preparing builds the bank from the character chosen earlier, not from the default.
    EXPECT_EQ (p.getEngine().getActiveBank()->componentSet.c[0], nq::wave::circuit::characterComponents (4).c[0]);
    p.releaseResources();
    setPlain (p, "power.mode", 2);
    p.timerCallback();
    // After the release the new stage is put in place directly, without counting as a swap during
    // playback.
    EXPECT_EQ (p.getEngine().getSwapCount(), 0);
    EXPECT_TRUE (p.getEngine().getActiveStage()->isDigital());
}

// Offline a changed filter character and output stage play from the next block, as though the timer
// had run just then: an export does not depend on when the message thread gets to them.
TEST (WaveProcessorPlays, OfflineAChangedCharacterAndStagePlayFromTheNextBlock)
{
    // Each call uses a fresh processor, so the two renders share no state. Both change the choices
    // before block 20, at sample 5120; only the real-time one needs the timer call to take them
    // over.
    const auto render = [] (bool offline)
    {
        WaveProcessor p;
        p.setNonRealtime (offline);
        p.setPlayConfigDetails (0, 2, 48000, 256);
        p.prepareToPlay (48000, 256);
        juce::AudioBuffer<float> block (2, 256);
        std::vector<float> out;
        for (int b = 0; b < 60; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 45, 0.9f), 0);
            if (b == 20)
            {
                setPlain (p, "vcf1.character", 4);
                setPlain (p, "power.mode", 2);
                if (!offline)
                    p.timerCallback();
            }
            block.clear();
            p.processBlock (block, midi);
            out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + 256);
        }
        return out;
    };
    const auto offline = render (true);
    const auto timed = render (false);
    // Two silent renders would also be equal, so the sound has to be audible first.
    EXPECT_GT (*std::max_element (offline.begin(), offline.end()), 0.01f);
    // Compared sample for sample, without tolerance.
    EXPECT_EQ (offline, timed);
}

TEST (WaveProcessorPlays, OnlyTheTypeOfTheChosenModeRebuildsTheStage)
{
    WaveProcessor p;
    setPlain (p, "power.mode", 1);
    auto wanted = p.getWantedOutputStage();
    EXPECT_EQ (wanted.mode, 1);
    setPlain (p, "power.tube", 3);
    p.timerCallback();
    EXPECT_EQ (p.getWantedOutputStage().tubeType, 0); // the tube is not in use: nothing follows it
    setPlain (p, "power.mode", 2);
    EXPECT_EQ (p.getWantedOutputStage().tubeType, 3); // switching to Tube picks up the tube chosen meanwhile
    setPlain (p, "power.mode", 0);
    setPlain (p, "power.transistor", 2);
    // The transistor type is ignored in the same way while mode 0 is chosen.
    EXPECT_EQ (p.getWantedOutputStage().transistorType, 0);
}

TEST (WaveProcessorPlays, BlocksAllocateNothingAfterPreparing)
{
    Rig rig;
    // Turns on the second oscillator, unison and the effects, so that their code runs inside the
    // counted blocks too.
    setPlain (rig.processor, "osc2.level", 0.5f);
    setPlain (rig.processor, "osc2.unison", 8);
    setPlain (rig.processor, "chorus.mix", 0.5f);
    setPlain (rig.processor, "delay.mix", 0.3f);
    setPlain (rig.processor, "reverb.mix", 0.3f);
    setPlain (rig.processor, "dizo.amount", 0.5f);
    rig.block(); // the first block settles the reverb
    const auto noteOn = juce::MidiMessage::noteOn (1, 60, 1.0f);
    const auto noteOff = juce::MidiMessage::noteOff (1, 60);
    // Reserves room for the events up front, so that adding them inside the counted loop does not
    // allocate.
    rig.midi.ensureSize (4096);
    // Created after all the setup, so that only the loop below is counted.
    nq::test::AllocationCounter counter;
    for (int i = 0; i < 50; ++i)
    {
        rig.midi.clear();
        rig.midi.addEvent (i % 2 == 0 ? noteOn : noteOff, i);
        // Bypasses the rig's helper, which would build its event list anew inside the counted
        // section.
        rig.processor.processBlock (rig.buffer, rig.midi);
    }
    EXPECT_EQ (counter.count(), 0u);
}
} // namespace
