/*
 * Builds the zoom menu and carries out the chosen item by its ID. showZoomMenu fetches the presets
 * once and gives the same list to the menu and to its callback, so an ID still names the preset
 * that was shown if the stored list changes while the menu is open. The menu and the save dialog
 * answer through callbacks, which hold a SafePointer because the view may be deleted before the
 * answer. Refusals go to the error sink, which may be empty.
 */
#include "nq/ui/arrange/ZoomMenu.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/services/project/ProjectService.h"
#include "nq/ui/arrange/ArrangeView.h"
#include "nq/ui/look/Icons.h"
#include "nq/ui/window/MainMenus.h"
#include "nq/ui/window/MenuSeam.h"

#include <cmath>

namespace nq::ui
{
namespace
{
constexpr int barCounts[] { 1, 4, 16, 64 };
// Each group has its own block of IDs, and the offset in the block is the index into barCounts or
// the presets: 102 is 16 bars, 202 the third preset and 302 deletes that preset. The fixed items
// use 1 to 5.
constexpr int barsId = 100, presetId = 200, deleteId = 300;

juce::String errorText (const core::Error& error) { return juce::String::fromUTF8 (error.message.c_str()); }
} // namespace

// A width of 2.5 s is named with 2 and one of 3.5 s with 4. The cast to an integer keeps a decimal
// point out of the name.
juce::String defaultZoomPresetName (double seconds)
{
    // nearbyint rounds a half to the even neighbour in the default rounding mode
    return plugins::i18n::format (
        TRANS ("Zoom {seconds} s"),
        { { "seconds", juce::String (static_cast<juce::int64> (std::nearbyint (seconds))) } });
}

juce::PopupMenu buildZoomMenu (const KeyBindings& keys, const juce::Array<services::ZoomPreset>& presets)
{
    juce::PopupMenu menu;
    addIconItem (menu, 1, Icon::zoomFit, keys.menuText (TRANS ("Whole project"), Command::zoomProject), true, false);
    addIconItem (menu, 2, Icon::zoomFit, keys.menuText (TRANS ("To selection"), Command::zoomSelection), true, false);
    addIconItem (menu, 3, Icon::plus, keys.menuText (TRANS ("Zoom in"), Command::zoomIn), true, false);
    addIconItem (menu, 4, Icon::minus, keys.menuText (TRANS ("Zoom out"), Command::zoomOut), true, false);

    menu.addSectionHeader (TRANS ("Bars"));
    for (int i = 0; i < static_cast<int> (std::size (barCounts)); ++i)
        menu.addItem (barsId + i, plugins::i18n::plural (barCounts[i], "{count} bar", "{count} bars"));

    menu.addSectionHeader (TRANS ("Custom presets"));
    for (int i = 0; i < presets.size(); ++i)
        menu.addItem (presetId + i, presets.getReference (i).name);
    // A disabled line that only informs; its negative ID would also be ignored by
    // performZoomChoice.
    if (presets.isEmpty())
        menu.addItem (-1, TRANS ("(none yet, \"Save current zoom\" creates one)"), false);
    menu.addSeparator();
    addIconItem (menu, 5, Icon::plus, TRANS ("Save current zoom..."), true, false);
    if (!presets.isEmpty())
    {
        juce::PopupMenu remove;
        // Must run in the same order as the preset items above, because both IDs are resolved
        // against the same array.
        for (int i = 0; i < presets.size(); ++i)
            remove.addItem (deleteId + i, presets.getReference (i).name);
        menu.addSubMenu (TRANS ("Delete preset"), remove);
    }
    return menu;
}

void performZoomChoice (int result, UiServices& services, ArrangeView& view,
                        const juce::Array<services::ZoomPreset>& presets, const ErrorSink& showError)
{
    // 0 is a menu closed without a choice.
    if (result <= 0)
        return;
    // Read before any zooming, since the bar and preset choices keep or derive their left edge
    // from it.
    const auto visibleStart = view.getVisibleRange().first;
    const auto fail = [&showError] (const juce::String& message)
    {
        if (showError)
            showError (message);
    };

    if (result == 1)
        view.zoomToProject();
    else if (result == 2)
    {
        if (!view.zoomToSelection())
            fail (TRANS ("Nothing selected: select clips or a range first."));
    }
    else if (result == 3 || result == 4)
        view.zoomStep (result == 3);
    else if (result == 5)
        saveZoomPreset (services, view, showError);
    else if (result >= barsId && result < barsId + static_cast<int> (std::size (barCounts)))
    {
        const auto bars = barCounts[result - barsId];
        // The added microsecond puts the query just past a bar line on which the view starts, so
        // that this bar is found and not the one before it.
        const auto barStart = services.timelineService.getPreviousBarSeconds (visibleStart + 1.0e-6);
        // The length of this one bar is multiplied: 16 bars of 2 s show 32 s.
        const auto barLength = services.timelineService.barLengthSeconds (barStart);
        view.showTimeRange (barStart, barStart + bars * barLength);
    }
    else if (result >= presetId && result < deleteId)
    {
        // A preset stores only a width, so the left edge stays: from 10 s, a preset of 30 s shows
        // 10 to 40 s.
        if (result - presetId < presets.size())
            view.showTimeRange (visibleStart, visibleStart + presets.getReference (result - presetId).seconds);
    }
    else if (result >= deleteId && result - deleteId < presets.size())
    {
        // Deleted by name, because an index from the menu's list need not fit the service's list
        // any more.
        if (const auto removed =
                services.timelineService.removeZoomPreset (presets.getReference (result - deleteId).name);
            !removed)
            fail (errorText (removed.error()));
    }
}

void showZoomMenu (UiServices& services, ArrangeView& view, const KeyBindings& keys, juce::Component& button,
                   ErrorSink showError)
{
    if (!services.projectService.hasProject())
        return;
    const auto presets = services.timelineService.getZoomPresets();
    // The callback owns copies of the services, presets and error sink, so it does not depend on
    // this call's arguments still existing.
    showMenu (buildZoomMenu (keys, presets), juce::PopupMenu::Options().withTargetComponent (&button),
              [services, safeView = juce::Component::SafePointer<ArrangeView> (&view), presets,
               showError] (int result) mutable
              {
                  if (safeView != nullptr)
                      performZoomChoice (result, services, *safeView, presets, showError);
              });
}

void saveZoomPreset (UiServices& services, ArrangeView& view, ErrorSink showError)
{
    // The width is fixed when the dialog opens: the value saved is the one its text names, even if
    // the view is zoomed meanwhile.
    const auto [start, end] = view.getVisibleRange();
    const auto width = end - start;
    auto window = std::make_shared<juce::AlertWindow> (
        TRANS ("Save zoom"),
        plugins::i18n::format (TRANS ("Name for the current zoom ({seconds} seconds visible):"),
                               { { "seconds", juce::String (width, 1) } }),
        juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("name", defaultZoomPresetName (width));
    window->addButton (TRANS ("Save"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));

    auto* shown = window.get();
    // The callback's copy of the shared pointer keeps the window alive after this function
    // returns. The final false stops JUCE from deleting the window on dismissal, which would
    // delete it a second time.
    shown->enterModalState (true,
                            juce::ModalCallbackFunction::create (
                                [window, services, safeView = juce::Component::SafePointer<ArrangeView> (&view), width,
                                 showError] (int result) mutable
                                {
                                    // 1 is the Save button; Cancel and Escape give 0.
                                    if (result != 1 || safeView == nullptr)
                                        return;
                                    // The name is passed on as typed, and a refusal by the service
                                    // is what the user gets to see.
                                    const auto saved = services.timelineService.saveZoomPreset (
                                        { window->getTextEditorContents ("name"), width });
                                    if (!saved && showError)
                                        showError (errorText (saved.error()));
                                }),
                            false);
}
} // namespace nq::ui
