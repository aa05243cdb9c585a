#pragma once

#include "nq/test/Snapshots.h"
#include "nq/wave/WaveProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace nq::test
{
/** A real processor prepared at 48 kHz, English texts and the 3D view switched off. */
class WaveUiFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv ("NQ_UI3D", "0", 1);
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        processor = std::make_unique<wave::WaveProcessor>();
        processor->setPlayConfigDetails (0, 2, 48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
    }
    void TearDown() override { processor.reset(); }

    void setPlain (const juce::String& id, float value)
    {
        auto* parameter = processor->getParameterState().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** Renders one block with the given MIDI. */
    void render (juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        processor->processBlock (buffer, midi);
    }

    std::unique_ptr<wave::WaveProcessor> processor;
};

/** A mouse event on a component, delivered straight to its handlers. */
inline juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> at, juce::Point<float> down,
                                 juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, now, down, now, clicks, at != down);
}

/** The component painted on its own into a transparent image of its size. */
inline juce::Image paintAlone (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

} // namespace nq::test
