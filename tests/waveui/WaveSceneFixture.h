/*
 * Builds the processor, the play view and the scene in layers for tests that work the 3D controls
 * by hand. SetUp makes only the view; a test calls makeScene itself, so it can set parameters
 * first, and must do so before it uses a helper that reads the scene. A gesture runs press, drag,
 * release, with the id from pressAt handed on to dragBy and release.
 */
#pragma once

#include "WaveUiFixture.h"

#include "nq/wave/ui/PlayView.h"
#include "nq/wave/ui3d/WaveScene.h"

#include <memory>
#include <vector>

namespace nq::test
{
/** A 3D scene over a play view of a real processor; records the scene's change notices and
    answers drags with the ray the test sets. */
class WaveSceneFixture : public WaveUiFixture
{
protected:
    using WaveScene = wave::ui3d::WaveScene;
    using PatchCables = wave::ui3d::PatchCables;
    using PlateFrame = wave::ui3d::PlateFrame;
    using WaveKeyboard = wave::ui3d::WaveKeyboard;
    using WavePicks = wave::ui3d::WavePicks;
    using WavePowerStage = wave::ui3d::WavePowerStage;
    using Ray = wave::ui3d::Ray;
    using Vec3 = wave::ui3d::Vec3;

    void SetUp() override
    {
        WaveUiFixture::SetUp();
        view = std::make_unique<wave::ui::PlayView> (*processor);
    }
    void TearDown() override
    {
        // The scene was built on references to the view and the processor, so it goes first, then
        // the view, then the base fixture's own teardown.
        scene.reset();
        view.reset();
        WaveUiFixture::TearDown();
    }

    void makeScene()
    {
        scene = std::make_unique<WaveScene> (*processor, *view);
        scene->onChanged = [this] (bool geometry) { notifications.push_back (geometry); };
        // dragRay is read at each call, so a test can change it between drags; the pointer
        // position passed in is ignored.
        scene->rayForPoint = [this] (juce::Point<float>) { return dragRay; };
    }

    int control (const juce::String& id) const
    {
        const auto index = scene->findControl (id);
        EXPECT_GE (index, 0) << id;
        return index;
    }
    float value (const juce::String& id) const { return processor->getParameterState().getParameter (id)->getValue(); }
    void setValue (const juce::String& id, float normalised)
    {
        processor->getParameterState().getParameter (id)->setValueNotifyingHost (normalised);
    }

    /** A press on what lies under the ray, as the view does: controlAt first. */
    int pressAt (const Ray& ray, juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        const auto id = scene->controlAt (ray);
        scene->controlPressed (id, mouseAt (*view, {}, {}, mods));
        return id;
    }
    void dragBy (int id, float dx, float dy,
                 juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        // pressAt presses at the origin, so dx and dy are the whole offset since the press, not
        // the step since the last drag.
        scene->controlDragged (id, mouseAt (*view, { dx, dy }, {}, mods));
    }
    void release (int id) { scene->controlReleased (id, mouseAt (*view, {}, {})); }
    /** Press and release without moving. */
    void click (const Ray& ray) { release (pressAt (ray)); }

    std::unique_ptr<wave::ui::PlayView> view;
    std::unique_ptr<WaveScene> scene;
    std::vector<bool> notifications;
    Ray dragRay {};
};
} // namespace nq::test
