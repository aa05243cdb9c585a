#pragma once

#include "EditorFixtures.h"

#include "nq/drums/processor/ParameterIds.h"
#include "nq/drums/ui3d/Kit3DView.h"

#include <array>
#include <cmath>

namespace nq::drums::test
{
/** A 3D studio view over a real prepared processor, 1000 x 400 pixels, with 3D switched off for
    the process ("NQ_UI3D" = "0"): everything but the rendering works. Strikes come from `hits`,
    which the view consumes as it would the kit's. */
class Kit3DViewTest : public PreparedProcessor
{
protected:
    using View = ui3d::Kit3DView;
    using Preset = View::CameraPreset;

    void SetUp() override
    {
        PreparedProcessor::SetUp();
        view = std::make_unique<View> (processor->getParameterState(), [this] (Piece piece)
                                       { return std::exchange (hits[static_cast<std::size_t> (piece)], 0.0f); });
        view->setSize (1000, 400);
    }

    void TearDown() override
    {
        view.reset();
        PreparedProcessor::TearDown();
    }

    const ui3d::PieceShape& shape (Piece piece) const
    {
        return view->getKitScene()->pieces[static_cast<std::size_t> (piece)];
    }

    /** Puts the eye `distance` from `target` in the direction `towardEye`, so the middle pixel looks at the target. */
    void aim (ui3d::Vec3 target, ui3d::Vec3 towardEye, float distance = 1.0f)
    {
        const auto d = plugins::ui3d::normalise (towardEye);
        view->getCamera().setOrbit (
            { target, std::atan2 (d.x, d.z), std::asin (std::clamp (d.y, -1.0f, 1.0f)), distance, 0.5235988f });
    }

    juce::Point<float> middle() const { return { 500.0f, 200.0f }; }

    /** A click (press and release without moving) as the framework delivers it. */
    void click (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        view->mouseDown (mouseAt (*view, at, mods));
        view->mouseUp (mouseAt (*view, at, mods));
    }

    /** A pixel where neither a piece nor a microphone is. */
    juce::Point<float> emptyPoint() const
    {
        for (float y = 60.0f; y < 400.0f; y += 20.0f)
            for (float x = 20.0f; x < 1000.0f; x += 20.0f)
                if (!view->hitAt ({ x, y }) && view->micAt ({ x, y }) < 0)
                    return { x, y };
        ADD_FAILURE() << "no empty pixel";
        return {};
    }

    std::array<float, pieceCount> hits {};
    std::unique_ptr<View> view;
};
} // namespace nq::drums::test
