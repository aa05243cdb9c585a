#include "nq/wave/WaveProcessor.h"
#include "nq/wave/presets/FactoryPreset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
using nq::wave::WaveProcessor;
using nq::wave::presets::factoryPresets;

const nq::wave::presets::FactoryPreset& preset (const std::string& name)
{
    for (const auto& p : factoryPresets())
        if (p.name == name)
            return p;
    throw std::runtime_error ("no preset " + name);
}

float valueOf (const nq::wave::presets::FactoryPreset& p, const std::string& id)
{
    for (const auto& [key, value] : p.values)
        if (key == id)
            return value;
    return std::nanf ("");
}

TEST (FactoryPresets, GivenSoundsHoldTheirValues)
{
    struct Case
    {
        const char* preset;
        const char* id;
        float value;
    };
    const Case cases[] { { "Init Mono Lead", "osc1.table", 1 }, { "Init Mono Lead", "vcf1.cutoff", 3600 }, { "Init Mono Lead", "voice.mode", 2 }, { "Init Mono Lead", "mod4.amount", 0.004f }, { "Init Mono Lead", "lfo1.rate", 5.2f }, { "Init Mono Lead", "master.volume", -5 }, { "Acid Line", "osc1.octave", -1 }, { "Acid Line", "vcf1.resonance", 0.82f }, { "Acid Line", "mod6.target", 23 }, { "Acid Line", "delay.time", 250 }, { "Wide Pad", "osc3.octave", 1 }, { "Wide Pad", "lfo2.rate", 0.13f }, { "Wide Pad", "mod7.source", 5 }, { "Wide Pad", "reverb.size", 0.7f }, { "Sub Drop", "voice.pitch", -12 }, { "Sub Drop", "voice.mode", 1 }, { "Sub Drop", "mod1.amount", 1 }, { "Filter Sings", "osc1.level", 0 }, { "Filter Sings", "vcf1.cutoff", 261.6f }, { "Filter Sings", "mod6.source", 7 }, { "Band Scream", "vcf1.type", 3 }, { "Band Scream", "power.transistor", 2 }, { "Band Scream", "dizo.amount", 0.45f }, { "Band Scream", "master.volume", -21.7f } };
    for (const auto& c : cases)
        EXPECT_EQ (valueOf (preset (c.preset), c.id), c.value) << c.preset << " " << c.id;
    EXPECT_TRUE (std::isnan (valueOf (preset ("Band Scream"), "power.tube")));
    EXPECT_EQ (preset ("Init").values.size(), 1u);
}

TEST (FactoryPresets, EverySettingIsKnownInRangeAndSetOnceEndingWithTheVolume)
{
    WaveProcessor p;
    for (const auto& fp : factoryPresets())
    {
        std::set<std::string> seen;
        ASSERT_FALSE (fp.values.empty());
        EXPECT_EQ (fp.values.back().first, "master.volume") << fp.name;
        for (const auto& [id, value] : fp.values)
        {
            EXPECT_TRUE (seen.insert (id).second) << fp.name << " sets " << id << " twice";
            auto* param = p.getParameterState().getParameter (id);
            ASSERT_NE (param, nullptr) << fp.name << " " << id;
            const auto range = param->getNormalisableRange();
            EXPECT_GE (value, range.start) << fp.name << " " << id;
            EXPECT_LE (value, range.end) << fp.name << " " << id;
        }
        EXPECT_EQ (seen.count ("master.voices"), 0u);
    }
}

TEST (FactoryPresets, RegisteredStatesCarryCategoryTagsAndMacros)
{
    WaveProcessor p;
    const auto& list = p.getPresetManager().getPresets();
    ASSERT_GE (list.size(), factoryPresets().size());
    const auto xmlOf = [&list] (const juce::String& name)
    {
        for (const auto& info : list)
            if (info.name == name)
                return juce::ValueTree::fromXml (info.xml);
        return juce::ValueTree();
    };
    const auto init = xmlOf ("Init");
    ASSERT_TRUE (init.isValid());
    EXPECT_EQ (init.getProperty ("presetCategory").toString(), "Basic");
    EXPECT_EQ (init.getProperty ("presetTags").toString(), "Clean");
    EXPECT_EQ (init.getProperty ("presetMacros").toString(), ",,,");
    EXPECT_EQ (static_cast<double> (init.getChildWithProperty ("id", "master.volume").getProperty ("value")), -7.5);
    EXPECT_EQ (init.getNumChildren(), 124);
    const auto filterSings = xmlOf ("Filter Sings");
    EXPECT_EQ (filterSings.getProperty ("presetMacros").toString(), "Air,Motion,Tone,");
    EXPECT_EQ (filterSings.getProperty ("presetTags").toString(), "Clean,Soft,Evolving,Space");

    WaveProcessor second; // a second instance registers the same texts in the same order
    const auto& again = second.getPresetManager().getPresets();
    ASSERT_EQ (again.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ (again[i].xml, list[i].xml);
}

TEST (FactoryPresets, LoadingKeepsTheVoiceCountButRestoringAStateSetsIt)
{
    WaveProcessor p;
    auto* voices = p.getParameterState().getParameter ("master.voices");
    voices->setValueNotifyingHost (voices->convertTo0to1 (3));
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    voices->setValueNotifyingHost (voices->convertTo0to1 (5));

    const auto& list = p.getPresetManager().getPresets();
    int bandScream = -1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == "Band Scream")
            bandScream = static_cast<int> (i);
    ASSERT_GE (bandScream, 0);
    ASSERT_TRUE (p.getPresetManager().load (bandScream).has_value());
    EXPECT_EQ (p.parameter ("master.voices")->load(), 5.0f);
    EXPECT_EQ (p.parameter ("vcf1.type")->load(), 3.0f);

    p.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (p.parameter ("master.voices")->load(), 3.0f);
    EXPECT_EQ (p.parameter ("vcf1.type")->load(), 0.0f);
}

TEST (FactoryPresets, EveryPresetPlaysAPhraseFinitelyAndAudibly)
{
    for (const auto& fp : factoryPresets())
    {
        WaveProcessor p;
        const auto& list = p.getPresetManager().getPresets();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].name == juce::String (fp.name))
                ASSERT_TRUE (p.getPresetManager().load (static_cast<int> (i)).has_value());
        p.setPlayConfigDetails (0, 2, 48000, 256);
        p.prepareToPlay (48000, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        float peak = 0.0f;
        bool finite = true;
        for (int block = 0; block < 375; ++block) // two seconds
        {
            midi.clear();
            if (block == 0)
                for (int note : { 48, 55, 60, 64 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);
            if (block == 190)
                for (int note : { 48, 55, 60, 64 })
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
            p.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                {
                    const float s = buffer.getSample (c, i);
                    finite = finite && std::isfinite (s);
                    peak = std::max (peak, std::abs (s));
                }
        }
        EXPECT_TRUE (finite) << fp.name;
        EXPECT_LT (peak, 2.0f) << fp.name;
        EXPECT_GT (peak, 0.003f) << fp.name;
    }
}
} // namespace
