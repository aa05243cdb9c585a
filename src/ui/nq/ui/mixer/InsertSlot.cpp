/*
 * Draws one insert row and turns clicks and menu choices into callbacks or preset operations. The
 * setters store state and repaint; paint() and mouseUp() share bakeMarkArea(), so the mark is hit
 * where it is drawn. Menus and the name window answer later, so their callbacks hold a SafePointer
 * to the slot and look at the insert again before acting. A menu result is sorted by the number
 * block it falls in, first in handleMenuResult() and, from savePresetId up, in
 * handlePresetChoice().
 */
#include "nq/ui/mixer/InsertSlot.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/ui/look/Icons.h"
#include "nq/ui/window/MenuSeam.h"

#include <memory>

namespace nq::ui
{
namespace theme = plugins::ui::theme;

void InsertSlot::setInsert (std::optional<services::InsertInfo> newInsert)
{
    insert = std::move (newInsert);
    repaint();
}

void InsertSlot::setMeterDb (std::optional<float> db)
{
    if (db == meterDb)
        return;
    meterDb = db;
    repaint();
}

void InsertSlot::setBakeMarked (bool marked)
{
    if (marked == bakeMarked)
        return;
    bakeMarked = marked;
    repaint();
}

// A 100 by 20 px row gives a mark at (2, 2) of 10 by 16 px. The clamps turn a row that is too
// small into an empty area, which callers treat as no mark.
juce::Rectangle<int> InsertSlot::bakeMarkArea() const
{
    if (!insert || !onBakeMarkClick)
        return {};
    const auto b = getLocalBounds();
    return { b.getX() + 2, b.getY() + 2, juce::jmax (0, juce::jmin (b.getWidth(), 14) - 4),
             juce::jmax (0, b.getHeight() - 4) };
}

void InsertSlot::paint (juce::Graphics& g)
{
    auto r = getLocalBounds().toFloat();
    // The outline is 1 px wide and centred on its path, so the shape is drawn half a pixel inside
    // each edge to keep the stroke from being cut off.
    r = r.withSizeKeepingCentre (juce::jmax (0.0f, r.getWidth() - 1.0f), juce::jmax (0.0f, r.getHeight() - 1.0f));

    const bool enabled = insert && insert->enabled;
    g.setColour (!insert ? theme::backgroundInput : enabled ? theme::accentSoft : theme::backgroundElevated);
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (enabled ? theme::accent : theme::borderSubtle);
    g.drawRoundedRectangle (r, 3.0f, 1.0f);

    if (enabled && meterDb)
    {
        // The reduction arrives as a negative gain and is shown up to 20 dB, growing from right to
        // left. At -5 dB in a row where r is 100 px wide, the bar is 92 * 5 / 20 = 23 px. A
        // positive gain gives no width.
        const auto reduction = juce::jlimit (0.0f, 20.0f, -*meterDb);
        const auto width = (r.getWidth() - 8.0f) * reduction / 20.0f;
        g.setColour (theme::meterHigh.withAlpha (0.9f));
        g.fillRect (juce::Rectangle<float> (r.getRight() - 4.0f - width, r.getBottom() - 3.0f, width, 2.0f));
    }

    const auto b = getLocalBounds();
    juce::Rectangle<int> text (b.getX() + 4, b.getY(), juce::jmax (0, b.getWidth() - 8), juce::jmax (0, b.getHeight()));

    if (const auto mark = bakeMarkArea(); !mark.isEmpty())
    {
        // A locked insert shows a filled mark even when bakeMarked is false.
        if (bakeMarked || (insert && insert->locked))
        {
            g.setColour (theme::accent);
            g.fillRect (mark);
        }
        else
        {
            g.setColour (theme::borderSubtle);
            g.drawRect (mark, 1);
        }
        // Each sign takes its space from the text area before the name is drawn: the mark from the
        // left, then the lock and the SC sign from the right. SC therefore lands to the left of
        // the lock, and the name gets what remains.
        text.removeFromLeft (juce::jmin (14, text.getWidth()));
    }

    if (insert && insert->locked)
    {
        const auto l = juce::jmin (14, text.getWidth());
        const juce::Rectangle<int> lockArea (text.getRight() - l + 1, b.getY() + 1, juce::jmax (0, l - 2),
                                             juce::jmax (0, b.getHeight() - 2));
        drawIcon (g, Icon::lock, lockArea.toFloat(), theme::accent);
        text.removeFromRight (l);
    }

    if (insert && insert->sidechainSourceId.isNotEmpty())
    {
        g.setColour (theme::solo);
        g.setFont (juce::Font (9.0f, juce::Font::bold));
        g.drawText ("SC", text.removeFromRight (juce::jmin (16, text.getWidth())), juce::Justification::centred, false);
    }

    // enabled is false for an empty slot, so the test stops there and insert is not dereferenced.
    g.setColour (enabled && !insert->locked ? theme::textPrimary : theme::textDisabled);
    g.setFont (11.0f);
    g.drawText (insert ? insert->name : juce::String ("+"), text, juce::Justification::centredLeft, true);
}

// Acts on release, so dragging off the row before letting go cancels the click. The menu click is
// handled first and ends here even on an empty slot, which keeps it from opening the plug-in
// chooser.
void InsertSlot::mouseUp (const juce::MouseEvent& e)
{
    if (!getLocalBounds().contains (e.getPosition()))
        return;
    if (e.mods.isPopupMenu())
    {
        if (insert)
            showContextMenu();
        return;
    }
    // The mark is tested before the editor, with 2 px of tolerance around it. A non-empty area
    // also proves that onBakeMarkClick is set, so it is called without a check of its own.
    if (const auto mark = bakeMarkArea(); !mark.isEmpty() && mark.expanded (2).contains (e.getPosition()))
    {
        onBakeMarkClick();
        return;
    }
    if (insert)
    {
        if (onOpenEditor)
            onOpenEditor();
    }
    else if (onChoosePlugin)
    {
        onChoosePlugin();
    }
}

void InsertSlot::showContextMenu()
{
    if (!insert)
        return;

    juce::PopupMenu menu;
    menu.addItem (toggleId, insert->enabled ? TRANS ("Bypass") : TRANS ("Activate"));
    menu.addItem (removeId, TRANS ("Remove"));

    // This list is copied into the menu's callback, so the chosen index refers to the sources as
    // listed, even if the tracks change while the menu is open.
    juce::Array<services::SidechainSource> sources;
    if (insert->canSidechain && getSidechainSources)
    {
        sources = getSidechainSources();
        menu.addSeparator();
        juce::PopupMenu sidechain;
        sidechain.addItem (noSidechainId, TRANS ("None"), true, insert->sidechainSourceId.isEmpty());
        for (int i = 0; i < sources.size(); ++i)
            sidechain.addItem (firstSidechainId + i, sources[i].name, true,
                               sources[i].trackId == insert->sidechainSourceId);
        menu.addSubMenu (TRANS ("Sidechain source"), sidechain);
    }

    // Only the user presets travel on to the callback, because they are addressed by name; a
    // factory program is addressed by its number alone.
    juce::StringArray userPresets, factoryPrograms;
    addPresetMenu (menu, userPresets, factoryPrograms);

    showMenu (std::move (menu), juce::PopupMenu::Options().withTargetComponent (this),
              [slot = juce::Component::SafePointer<InsertSlot> (this), sources, userPresets] (int result)
              {
                  if (slot != nullptr)
                      slot->handleMenuResult (result, sources, userPresets);
              });
}

// The slot may have been emptied while the menu was open, hence the new check for an insert. Ids
// from 100 up to 999 belong to the side-chain: 103 gives index 2, while 100 ("None") gives -1,
// fails the range test and so sends an empty id.
void InsertSlot::handleMenuResult (int result, const juce::Array<services::SidechainSource>& sources,
                                   const juce::StringArray& userPresets)
{
    if (!insert || result == 0)
        return;
    if (result == toggleId)
    {
        if (onSetEnabled)
            onSetEnabled (!insert->enabled);
    }
    else if (result == removeId)
    {
        if (onRemove)
            onRemove();
    }
    else if (result >= noSidechainId && result < savePresetId)
    {
        const auto index = result - firstSidechainId;
        if (onSidechainChosen)
            onSidechainChosen (juce::isPositiveAndBelow (index, sources.size()) ? sources[index].trackId
                                                                                : juce::String());
    }
    else if (result >= savePresetId)
    {
        handlePresetChoice (result, userPresets);
    }
}

void InsertSlot::addPresetMenu (juce::PopupMenu& menu, juce::StringArray& userPresets,
                                juce::StringArray& factoryPrograms)
{
    if (pluginService == nullptr || !insert || insert->locked)
        return;

    userPresets = pluginService->getUserPresets (insert->id);
    factoryPrograms = pluginService->getFactoryPrograms (insert->id);
    // The cap keeps the id blocks apart: with 1000 entries the user presets end at 2099, just
    // before the first delete id, and the delete ids end at 3099, just before the factory
    // programs. Raising maxListed means moving the blocks too. Shorter lists are left as they are.
    userPresets.removeRange (maxListed, userPresets.size());
    factoryPrograms.removeRange (maxListed, factoryPrograms.size());

    juce::PopupMenu presets;
    presets.addItem (savePresetId, TRANS ("Save current settings as preset..."));
    if (!userPresets.isEmpty())
    {
        presets.addSectionHeader (TRANS ("Own presets"));
        juce::PopupMenu deleting;
        for (int i = 0; i < userPresets.size(); ++i)
        {
            presets.addItem (firstUserPresetId + i, userPresets[i]);
            deleting.addItem (firstDeletePresetId + i, userPresets[i]);
        }
        presets.addSubMenu (TRANS ("Delete preset"), deleting);
    }
    if (!factoryPrograms.isEmpty())
    {
        juce::PopupMenu factory;
        for (int i = 0; i < factoryPrograms.size(); ++i)
        {
            // A program without a name is listed by its number counted from 1, so index 4 becomes
            // "Program 5" before translation.
            const auto name =
                factoryPrograms[i].isNotEmpty()
                    ? factoryPrograms[i]
                    : plugins::i18n::format (TRANS ("Program {number}"), { { "number", juce::String (i + 1) } });
            factory.addItem (firstFactoryProgramId + i, name);
        }
        presets.addSubMenu (TRANS ("Factory presets of the plugin"), factory);
    }
    menu.addSeparator();
    menu.addSubMenu (TRANS ("Presets"), presets);
}

// The blocks are tested from the highest down, so each lower bound is enough; reordering the tests
// would send higher ids to the wrong action. For example, 3105 loads factory program 5, 2101
// deletes userPresets[1] and 1101 loads that same preset.
void InsertSlot::handlePresetChoice (int result, const juce::StringArray& userPresets)
{
    if (pluginService == nullptr || !insert)
        return;
    const auto id = insert->id;
    if (result == savePresetId)
        askForPresetName();
    else if (result >= firstFactoryProgramId)
        report (pluginService->loadFactoryProgram (id, result - firstFactoryProgramId));
    else if (result >= firstDeletePresetId)
    {
        // userPresets must be the list the menu was built from, because the id holds only a
        // position in it.
        if (juce::isPositiveAndBelow (result - firstDeletePresetId, userPresets.size()))
            report (pluginService->deleteUserPreset (id, userPresets[result - firstDeletePresetId]));
    }
    else if (result >= firstUserPresetId)
    {
        if (juce::isPositiveAndBelow (result - firstUserPresetId, userPresets.size()))
            report (pluginService->loadUserPreset (id, userPresets[result - firstUserPresetId]));
    }
}

void InsertSlot::askForPresetName()
{
    if (!insert)
        return;
    auto window = std::make_shared<juce::AlertWindow> (
        TRANS ("Save preset"),
        plugins::i18n::format (TRANS ("Name of the preset for {name}:"), { { "name", insert->name } }),
        juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("name", {});
    window->addButton (TRANS ("Save"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // the window keeps itself alive through its own callback until that has run
    window->enterModalState (
        true,
        juce::ModalCallbackFunction::create (
            [window, slot = juce::Component::SafePointer<InsertSlot> (this)] (int result) mutable
            {
                // Only Save returns 1. The name is read here, while the window still exists,
                // before the reset below gives up the callback's hold on it.
                if (result == 1 && slot != nullptr && slot->insert && slot->pluginService != nullptr)
                    slot->report (
                        slot->pluginService->saveUserPreset (slot->insert->id, window->getTextEditorContents ("name")));
                window.reset();
            }),
        false);
}

void InsertSlot::report (const core::Result<void>& result)
{
    if (!result && onError)
        onError (juce::String::fromUTF8 (result.error().message.c_str()));
}
} // namespace nq::ui
