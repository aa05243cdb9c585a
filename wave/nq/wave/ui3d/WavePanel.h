#pragma once

#include "nq/plugins/ui3d/SceneView.h"
#include "nq/wave/ui3d/WaveScene.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace nq::wave::ui3d
{
/** Ondrel's 3D device view: the scene, the view that draws it and a row of camera buttons
    along the bottom. The editor keeps the play view alive (hidden) behind it, since the scene
    follows the play view's page. */
class WavePanel
    : public juce::Component
    , private juce::Timer
{
public:
    WavePanel (WaveProcessor& processor, ui::PlayView& playView);
    ~WavePanel() override;

    /** Called when the view has shown its first frame or has failed. */
    std::function<void()> onStateChanged;

    void showView (WaveScene::View view, bool animate);
    void showPanel (int index, bool animate);
    void clickAt (const Ray& ray);
    void refresh();
    bool isRefreshing() const { return isTimerRunning(); }

    plugins::ui3d::SceneView& getView() noexcept { return view; }
    WaveScene& getScene() noexcept { return scene; }
    juce::TextButton& getViewButton (int index) noexcept { return viewButtons[static_cast<size_t> (index)]; }
    int getNumPanelButtons() const noexcept { return static_cast<int> (panelButtons.size()); }
    juce::TextButton& getPanelButton (int index) noexcept { return *panelButtons[static_cast<size_t> (index)]; }

    void resized() override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void timerCallback() override;
    void setUpButton (juce::TextButton& button, const juce::String& tooltip);

    WaveScene scene;
    plugins::ui3d::SceneView view;
    std::array<juce::TextButton, 3> viewButtons;
    std::vector<std::unique_ptr<juce::TextButton>> panelButtons;
};
} // namespace nq::wave::ui3d
