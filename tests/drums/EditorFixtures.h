#pragma once

#include "SampleFixtures.h"

#include "nq/drums/DrumsProcessor.h"
#include "nq/test/Snapshots.h"
#include "nq/test/TemporaryHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace nq::drums::test
{
/** A real processor prepared at 48 kHz in a private home, with the view settings in a scratch folder. */
class PreparedProcessor : public testing::Test
{
protected:
    void SetUp() override
    {
        nq::test::useTemporaryHome();
        processor = std::make_unique<DrumsProcessor>();
        processor->setPlayConfigDetails (0, 2, 48000.0, 256);
        processor->prepareToPlay (48000.0, 256);
    }

    void TearDown() override
    {
        processor->releaseResources();
        processor.reset();
    }

    void setParameter (const juce::String& id, float value)
    {
        auto* parameter = processor->getParameterState().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** Renders one block so queued auditions sound and the meters and hit levels fill. */
    void renderBlock()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    ScratchFolder folder;
    ScopedEnvironment viewFile { "KETTAVO_VIEW_SETTINGS",
                                 folder.get().getChildFile ("view/view.json").getFullPathName().toStdString() };
    ScopedEnvironment noGl { "NQ_UI3D", std::string ("0") };
    std::unique_ptr<DrumsProcessor> processor;
};

/** A mouse event at a point of the component, as the framework would deliver it. */
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> at,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, at, now, clicks, false);
}

/** A drag event from the press point to a point, as the framework would deliver it. */
inline juce::MouseEvent dragFrom (juce::Component& component, juce::Point<float> from, juce::Point<float> to,
                                  juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), to, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, from, now, 1, true);
}

/** Paints the component into an image and keeps it as a snapshot. */
inline juce::Image snapshot (juce::Component& component, const juce::String& name)
{
    auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (nq::test::saveSnapshot (image, name)) << name;
    return image;
}

/** How many distinct colours a painted image holds, a rough measure that something was drawn. */
inline int distinctColours (const juce::Image& image, int step = 4)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += step)
        for (int x = 0; x < image.getWidth(); x += step)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return static_cast<int> (colours.size());
}
} // namespace nq::drums::test
