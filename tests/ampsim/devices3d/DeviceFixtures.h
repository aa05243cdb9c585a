/*
 * Shared setup for the device tests: a real processor, a small asset library and helpers that
 * build faces and set parameters. A test makes controls, wraps them in a face that names one of
 * the library's assets, and passes it to a scene or panel bound to the rig's parameters. Parameter
 * changes then go through the host-notifying call, so whatever listens to the parameter follows
 * them.
 */
#pragma once

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/ampsim/artwork/RigFaces.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/ui3d/DeviceScene.h"

#include <gtest/gtest.h>

namespace nq::ampsim::devices3d::test
{
namespace ui3d = nq::plugins::ui3d;
using plugins::ui::FaceControl;
using plugins::ui::FaceDescription;
using Kind = FaceControl::Kind;

/** A small library whose faces and controls carry the styles the bodies read. */
inline const char* const testManifest = R"({
  "kinds": {
    "amp-face": { "title": "Amp face", "width": 1200, "height": 300 },
    "pedal-face": { "title": "Pedal face", "width": 300, "height": 400 },
    "knob": { "title": "Knob", "width": 64, "height": 64 },
    "led": { "title": "LED", "width": 16, "height": 16 }
  },
  "assets": [
    { "id": "amp-face/head", "kind": "amp-face", "style": { "colour": "#1b1b1b", "panel": "#8e9296", "form": "head" } },
    { "id": "amp-face/combo", "kind": "amp-face", "style": { "colour": "#c8a96a", "pattern": "tweed", "form": "combo" } },
    { "id": "pedal-face/plain", "kind": "pedal-face", "style": { "colour": "#204080", "form": "stomp" } },
    { "id": "pedal-face/compact", "kind": "pedal-face", "style": { "colour": "#204080", "form": "compact" } },
    { "id": "knob/chrome", "kind": "knob", "style": { "form": "skirt" } },
    { "id": "led/green", "kind": "led", "style": { "colour": "#20ff40" } },
    { "id": "unsized/face", "style": { "colour": "#ffffff" } }
  ]
})";

inline plugins::ui::AssetLibrary makeTestLibrary() { return plugins::ui::AssetLibrary (testManifest, {}, {}); }

/** The rig's processor with all its real parameters. */
struct Rig
{
    AmpSimProcessor processor;
    juce::AudioProcessorValueTreeState& parameters = processor.getParameterState();

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    AmpModule& amp() { return *dynamic_cast<AmpModule*> (processor.getChain()->findModule ("amp")); }

    /** The float parameter of the rig with the finest steps, for gesture arithmetic. */
    juce::String finestParameter()
    {
        // Stays empty if no float parameter qualifies, which callers have to check.
        juce::String best;
        float finest = 1.0f;
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::AudioParameterFloat*> (p))
            {
                const auto& r = ranged->range;
                // The step as a share of the whole range: 0.01 on a range of 0 to 10 gives 0.001.
                // An interval of 0 means continuous and wins over any positive step.
                const auto step = r.interval / (r.end - r.start);
                // Skewed ranges are left out because their steps are not equally wide in
                // normalised terms. On a tie the first parameter found stays.
                if (step < finest && r.skew == 1.0f)
                {
                    finest = step;
                    best = ranged->getParameterID();
                }
            }
        return best;
    }
};

// Fields not passed in keep their defaults; tests set labels, choices, bounds or inversion on the
// result.
inline FaceControl control (Kind kind, const juce::String& id, float x, float y, float size)
{
    FaceControl c;
    c.kind = kind;
    c.parameterId = id;
    c.x = x;
    c.y = y;
    c.size = size;
    return c;
}

// The title is always "Test", so tests that look at a printed title replace it.
inline FaceDescription face (const juce::String& assetId, std::vector<FaceControl> controls)
{
    FaceDescription f;
    f.assetId = assetId;
    f.title = "Test";
    f.controls = std::move (controls);
    return f;
}

inline void setPlain (Rig& rig, const juce::String& id, float plain)
{
    auto& p = rig.parameter (id);
    p.setValueNotifyingHost (p.convertTo0to1 (plain));
}

// The value is 0 to 1. Begin and end must stay paired around it, since JUCE expects a change
// gesture to be closed before the next one begins.
inline void setNormalised (juce::RangedAudioParameter& p, float v)
{
    p.beginChangeGesture();
    p.setValueNotifyingHost (v);
    p.endChangeGesture();
}
} // namespace nq::ampsim::devices3d::test
