#pragma once

#include "nq/test/ScopedEnvironment.h"
#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/editor/AmpSimEditor.h"
#include "nq/ampsim/ui3d/ViewSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace nq::ampsim::editortest
{
using nq::test::ScopedEnvironment;

/** A mouse event at a point of the component, as the framework would deliver it. */
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> at,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, at, now, clicks, false);
}

inline juce::MouseWheelDetails wheel (float deltaY)
{
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    return details;
}

inline juce::Image paintImage (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, std::max (1, component.getWidth()), std::max (1, component.getHeight()),
                       true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

/** The rig's processor prepared at 48 kHz. */
struct PreparedRig
{
    PreparedRig() { processor.prepareToPlay (48000.0, 256); }
    ~PreparedRig() { processor.releaseResources(); }
    RigChain& chain() { return *processor.getChain(); }
    AmpSimProcessor processor;
};

/** The rig's editor with 3D views forbidden (unless asked), on a prepared processor. Where they are
    allowed, the detail area's 3D preference is off, so only the room tries a 3D view. */
struct EditorFixture : PreparedRig
{
    explicit EditorFixture (const char* ui3d = "0") : environment ("NQ_UI3D", std::string (ui3d))
    {
        ui3d::ViewSettings::setEnabled (false);
        editor = std::make_unique<AmpSimEditor> (processor);
    }
    ~EditorFixture() { editor.reset(); }
    ScopedEnvironment environment;
    std::unique_ptr<AmpSimEditor> editor;
};
} // namespace nq::ampsim::editortest
