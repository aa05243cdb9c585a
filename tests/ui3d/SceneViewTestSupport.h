#pragma once

#include "nq/plugins/ui3d/SceneView.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace nq::plugins::ui3d::test
{
/** Sets "NQ_UI3D" for the life of the object and puts the old value back. */
class ScopedUi3dSetting
{
public:
    explicit ScopedUi3dSetting (const char* value)
    {
        if (const auto* old = std::getenv ("NQ_UI3D"))
            previous = old;
        if (value != nullptr)
            setenv ("NQ_UI3D", value, 1);
        else
            unsetenv ("NQ_UI3D");
    }
    ~ScopedUi3dSetting()
    {
        if (previous)
            setenv ("NQ_UI3D", previous->c_str(), 1);
        else
            unsetenv ("NQ_UI3D");
    }

private:
    std::optional<std::string> previous;
};

/** An on-screen owner of a scene view that shows a 2D placeholder once its view has failed, as a
    product panel falls back to its 2D face. */
class ViewOwner : public juce::Component
{
public:
    ViewOwner (int width, int height)
    {
        view = std::make_unique<SceneView>();
        addAndMakeVisible (*view);
        addChildComponent (placeholder);
        view->onStatusChanged = [this]
        {
            ++statusCalls;
            showPlaceholderIfFailed();
        };
        showPlaceholderIfFailed();
        setSize (width, height);
    }

    void putOnScreen()
    {
        addToDesktop (0);
        setVisible (true);
    }

    void resized() override
    {
        view->setBounds (getLocalBounds());
        placeholder.setBounds (getLocalBounds());
    }

    bool showsPlaceholder() const { return placeholder.isVisible() && !view->isVisible(); }

    std::unique_ptr<SceneView> view;
    juce::Label placeholder { {}, "2D" };
    int statusCalls = 0;

private:
    void showPlaceholderIfFailed()
    {
        if (!view->hasFailed())
            return;
        view->setVisible (false);
        placeholder.setVisible (true);
    }
};
} // namespace nq::plugins::ui3d::test
