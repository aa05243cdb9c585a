#pragma once

#include "nq/plugins/ui/IconTextButton.h"

#include <functional>
#include <memory>
#include <vector>

namespace nq::ampsim::ui3d
{
class RoomScene;

/** A named camera position of the quick-view row. */
struct QuickView
{
    juce::String name;
    juce::String moduleId; // empty for the whole rig, the pedalboard and the rack
    int type = 0; // a view type of RoomPanel::showViewOf
};

/**
    The row of quick views under the room's top bar: the whole rig, the pedalboard, each amp, each
    cab and its room, the rack; one button each. It keeps the list in line with the room and lays the
    buttons out; a click asks the panel to show that view. Message thread only.
*/
class RoomQuickViews
{
public:
    /** `owner` shows the buttons; `show` is called with an entry's index when its button is clicked. */
    RoomQuickViews (juce::Component& owner, std::function<void (int)> show);

    /** Rebuilds the list from the room's items and adds, removes or relabels buttons to match. */
    void rebuild (const RoomScene& scene);
    /** Lays the buttons out left to right in a row of height `row` whose top is `top`. */
    void layOut (int left, int top, int width, int row);

    const std::vector<QuickView>& getViews() const noexcept { return views; }
    const std::vector<std::unique_ptr<plugins::ui::IconTextButton>>& getButtons() const noexcept { return buttons; }
    juce::StringArray getNames() const;

private:
    juce::Component& owner;
    std::function<void (int)> show;
    std::vector<QuickView> views;
    std::vector<std::unique_ptr<plugins::ui::IconTextButton>> buttons;

    JUCE_DECLARE_NON_COPYABLE (RoomQuickViews)
};
} // namespace nq::ampsim::ui3d
