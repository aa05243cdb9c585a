#pragma once

#include "nq/plugins/ui/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::ampsim
{
/** The strip above an opened device: a back button, the breadcrumb trail from "Rig" and the
    front-panel and circuit tabs. It only shows and reports; the editor decides what a click means.
    Message thread only. */
class DeviceBar : public juce::Component
{
public:
    /** A tab of the bar: an icon and a bold text; the host sets its toggle state. */
    class Tab : public juce::Button
    {
    public:
        Tab (juce::Path icon, const juce::String& text, const juce::String& tooltip);
        int getPreferredWidth() const;
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        juce::Path icon;
    };

    /** Between two trail entries; not translated. */
    static const juce::String separator;

    std::function<void (int)> onTrailClick;
    std::function<void (bool)> onShowCircuit;

    DeviceBar();
    ~DeviceBar() override;

    /** "Rig", then the entries up to the first empty one. */
    void setTrail (const juce::StringArray& entries);
    void setCircuitShown (bool circuitShown);
    juce::String getTrailText() const { return trail.joinIntoString (separator); }
    const juce::StringArray& getTrail() const noexcept { return trail; }
    /** The first crumb containing the point, or -1. */
    int levelAt (juce::Point<int> point) const;
    juce::Rectangle<int> getCrumbBounds (int index) const { return crumbBounds[index]; }
    int getHovered() const noexcept { return hovered; }

    juce::Button& getBackButton() noexcept { return backButton; }
    Tab& getFrontTab() noexcept { return frontTab; }
    Tab& getCircuitTab() noexcept { return circuitTab; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    plugins::ui::IconButton backButton;
    Tab frontTab;
    Tab circuitTab;
    juce::StringArray trail;
    juce::Array<juce::Rectangle<int>> crumbBounds;
    int hovered = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceBar)
};
} // namespace nq::ampsim
