/*
 * Builds the list of camera views from the room's items and keeps one button per entry, in the
 * same order. rebuild must come before layOut, since it creates the buttons and sets the texts
 * that decide their widths. A click hands over only the entry's index, which is to be looked up in
 * the current list from getViews.
 */
#include "nq/ampsim/ui3d/room/RoomQuickViews.h"

#include "nq/ampsim/editor/RigIcons.h"
#include "nq/ampsim/ui3d/room/RoomScene.h"
#include "nq/plugins/ui/Theme.h"

#include <algorithm>

namespace nq::ampsim::ui3d
{
RoomQuickViews::RoomQuickViews (juce::Component& ownerToShowIn, std::function<void (int)> showView)
    : owner (ownerToShowIn), show (std::move (showView))
{
}

void RoomQuickViews::rebuild (const RoomScene& scene)
{
    const auto& items = scene.getItems();
    views.clear();
    views.push_back ({ TRANS ("Rig"), {}, 0 });

    std::vector<int> amps, cabs;
    bool floorItem = false;
    for (int i = 0; i < (int)items.size(); ++i)
    {
        const auto& item = *items[(size_t)i];
        if (item.kind == RoomScene::Kind::amp)
            amps.push_back (i);
        else if (item.kind == RoomScene::Kind::cab)
            cabs.push_back (i);
        else if (isRowKind (item.kind) && !item.post)
            floorItem = true;
    }
    // Letters follow the room from left to right. The stable sort keeps items at the same x in
    // list order, so their letters don't swap between rebuilds.
    const auto byX = [&items] (int a, int b) { return items[(size_t)a]->position.x < items[(size_t)b]->position.x; };
    std::stable_sort (amps.begin(), amps.end(), byX);
    std::stable_sort (cabs.begin(), cabs.end(), byX);
    // A single amp is just "Amp"; two become "Amp A" and "Amp B".
    const auto suffix = [] (const std::vector<int>& list, size_t index) {
        return list.size() == 1 ? juce::String() : index == 0 ? juce::String (" A") : juce::String (" B");
    };

    if (floorItem)
        views.push_back ({ TRANS ("Pedalboard"), {}, 1 });
    for (size_t i = 0; i < amps.size(); ++i)
        views.push_back ({ TRANS ("Amp") + suffix (amps, i), items[(size_t)amps[i]]->moduleId, 2 });
    for (size_t i = 0; i < cabs.size(); ++i)
    {
        const auto& cab = *items[(size_t)cabs[i]];
        views.push_back ({ TRANS ("Cab") + suffix (cabs, i), cab.moduleId, 2 });
        // The room entry follows its cab and shares its module and letter; only the type tells
        // them apart.
        if (cab.studioState.roomEnabled)
            views.push_back ({ TRANS ("Room") + suffix (cabs, i), cab.moduleId, 4 });
    }
    views.push_back ({ TRANS ("Rack / Output"), {}, 3 });

    // Buttons are removed and added at the end only, so a button that stays keeps the index its
    // click handler has captured.
    while (buttons.size() > views.size())
        buttons.pop_back();
    while (buttons.size() < views.size())
    {
        const int index = (int)buttons.size();
        auto button = std::make_unique<plugins::ui::IconTextButton> (juce::String(), juce::Path());
        button->setTooltip (TRANS ("Quick view: move the camera here"));
        button->setColour (juce::TextButton::buttonColourId, plugins::ui::theme::accent.withAlpha (0.28f));
        button->onClick = [this, index] { show (index); };
        owner.addAndMakeVisible (*button);
        buttons.push_back (std::move (button));
    }
    for (size_t i = 0; i < views.size(); ++i)
    {
        const auto& entry = views[i];
        auto& button = *buttons[i];
        // The name also settles the icon, so an unchanged name needs neither. A new button has no
        // text yet and gets both.
        if (button.getButtonText() == entry.name)
            continue;
        button.setButtonText (entry.name);
        const auto index = scene.findItemForModule (entry.moduleId);
        // Entries without a module may find no item, hence the range check.
        const auto* item = index >= 0 && index < (int)items.size() ? items[(size_t)index].get() : nullptr;
        switch (entry.type)
        {
            case 0: button.setIcon (rigicons::overview()); break;
            case 1: button.setIcon (rigicons::board()); break;
            case 3: button.setIcon (rigicons::rack()); break;
            case 4: button.setIcon (rigicons::room()); break;
            default:
                // Amps and cabs share type 2, so the item's kind picks the icon.
                button.setIcon (item != nullptr && item->kind == RoomScene::Kind::cab ? rigicons::cab()
                                                                                      : rigicons::amp());
                break;
        }
    }
}

void RoomQuickViews::layOut (int left, int top, int width, int row)
{
    // Space is handed out from the left, and late buttons shrink, down to nothing. With a width of
    // 100 and two buttons wanting 60, the first gets 60, the gap 4 and the second 36.
    int usable = juce::jmax (width, 0);
    const int height = juce::jmax (row - 2, 0);
    for (auto& button : buttons)
    {
        const int buttonWidth = juce::jmin (button->getIdealWidth (height), usable);
        button->setBounds (left, top, buttonWidth, height);
        usable -= buttonWidth;
        const int gap = juce::jmin (usable, 4);
        usable -= gap;
        left += buttonWidth + gap;
    }
}

// Same order as the buttons, so an index fits both.
juce::StringArray RoomQuickViews::getNames() const
{
    juce::StringArray names;
    for (const auto& entry : views)
        names.add (entry.name);
    return names;
}
} // namespace nq::ampsim::ui3d
