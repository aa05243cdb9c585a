/*
 * Places the keyboard in front of the plate and passes presses, slides and releases on to it,
 * reporting a scene change when an update says that something changed.
 */
#include "nq/wave/WaveProcessor.h"
#include "nq/wave/ui3d/WaveScene.h"

// The scene's side of the keyboard: where the keys lie, and the mouse gestures on them.
namespace nq::wave::ui3d
{
void WaveScene::addKeyboard()
{
    const auto plateDepth = static_cast<float> (layout.height) * layoutScale;
    keyboard.build (scene, static_cast<float> (layout.width) * layoutScale,
                    plate.getPlateCentreZ() + 0.5f * plateDepth + 0.012f);
}

int WaveScene::keyAt (const Ray& ray) const noexcept { return keyboard.keyAt (ray); }

void WaveScene::pressKey (int note, float velocity) { keyboard.press (note, velocity); }

void WaveScene::releaseKey() { keyboard.release(); }

void WaveScene::updateKeys()
{
    if (keyboard.update (scene))
        changed (true);
}

Vec3 WaveScene::getKeyCentre (int note) const noexcept { return keyboard.getKeyCentre (note); }

bool WaveScene::isKeyDown (int note) const noexcept { return keyboard.isKeyDown (note); }

// The velocity comes from the ray of the last pick, so controlAt has to run before this.
void WaveScene::keyPressed (int note) { pressKey (note, keyboard.strikeVelocity (lastRay)); }

void WaveScene::keyDragged (const juce::MouseEvent& event)
{
    // Without a rayForPoint callback a drag is ignored. Off the keys, slideTo receives keyAt's
    // negative result.
    if (rayForPoint)
        keyboard.slideTo (keyAt (rayForPoint (event.position)));
}
} // namespace nq::wave::ui3d
