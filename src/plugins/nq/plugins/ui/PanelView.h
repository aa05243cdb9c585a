#pragma once

#include "nq/plugins/ui/ModulePanel.h"
#include "nq/plugins/ui/PanelDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace nq::plugins::ui
{

/**
    Builds one titled panel per section of a description, fills it with controls bound to the parameter tree,
    and flows the panels into rows (optionally stretched to the view's width).
*/
class PanelView : public juce::Component
{
public:
    PanelView (juce::AudioProcessorValueTreeState& state, PanelDescription description);
    ~PanelView() override;

    /** Size of the unstretched layout. */
    int getPreferredWidth() const;
    int getPreferredHeight() const;

    /** The narrowest width that shows every group whole: the widest group and the margins. */
    int getWidestGroupWidth() const;

    /** Height of the justified layout at this width (its rows break at the width, not at the natural one). */
    int getHeightForWidth (int width) const;

    /** Stretches each row of panels (and the controls in them) to the view's width; lays out again at once. */
    void setJustified (bool shouldBeJustified);

    /** The component built for a parameter id, else the custom view that covers it, else null. */
    juce::Component* findControl (const juce::String& parameterId) const;

    int getNumControls() const;
    int getNumUnresolvedControls() const noexcept { return unresolvedCount; }

    /** Height of a section without custom view. */
    static int sectionHeight() noexcept { return 124; }

    /** Width a built control takes in its section, by its type. */
    static int widthFor (const juce::Component& control);

    /** The panel of each section, in order. */
    const ModulePanel& getSectionPanel (int index) const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    struct BuiltControl
    {
        juce::String parameterId;
        int width = 0;
        std::unique_ptr<juce::Component> component;
    };

    struct BuiltSection
    {
        std::unique_ptr<ModulePanel> panel;
        std::vector<BuiltControl> controls;
        std::unique_ptr<juce::Component> customView;
        int customViewHeight = 0;
        juce::StringArray coveredParameterIds;
    };

    struct Plan
    {
        std::vector<juce::Rectangle<int>> sections; // relative to the 8-pixel margin
        int width = 0;
        int height = 0;
    };

    BuiltControl buildControl (juce::AudioProcessorValueTreeState&, const Control&);
    int widthOf (const BuiltSection&) const;
    int heightOf (const BuiltSection&) const;
    /** Natural layout for a negative width, else rows broken at that width (margins included). */
    Plan planLayout (int fitWidth) const;
    void layOutControls (BuiltSection&) const;

    juce::String title;
    std::vector<Section> sections;
    std::vector<BuiltSection> builtSections;
    int unresolvedCount = 0;
    bool justified = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelView)
};

} // namespace nq::plugins::ui
