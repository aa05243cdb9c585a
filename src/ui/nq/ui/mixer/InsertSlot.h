#pragma once

#include "nq/core/Error.h"
#include "nq/services/plugins/PluginService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace nq::ui
{
/** One plug-in insert of a track as a small row: name, active or bypassed, a live gain-reduction
    bar, side-chain mark, lock of a baked insert and (in the inspector) a bake mark. It knows no
    track: the owner fills it and answers its callbacks; only the preset menu talks to the plug-in
    service itself. Message thread only. */
class InsertSlot : public juce::Component
{
public:
    std::function<void()> onChoosePlugin; // left click on an empty slot
    std::function<void()> onOpenEditor; // left click on a filled slot outside the bake mark
    std::function<void (bool enabled)> onSetEnabled; // "Bypass" / "Activate": the new state
    std::function<void()> onRemove;
    std::function<juce::Array<services::SidechainSource>()> getSidechainSources;
    std::function<void (const juce::String& trackId)> onSidechainChosen; // empty: no source
    std::function<void()> onBakeMarkClick;
    std::function<void (const juce::String& message)> onError; // a failed preset operation

    /** Used by the preset menu; null offers no presets. */
    services::PluginService* pluginService = nullptr;

    /** Fixed ids of the context menu's items. */
    enum MenuId
    {
        toggleId = 1,
        removeId = 2,
        noSidechainId = 100,
        firstSidechainId = 101,
        savePresetId = 1000,
        firstUserPresetId = 1100,
        firstDeletePresetId = 2100,
        firstFactoryProgramId = 3100
    };
    /** At most this many user presets and factory programs are listed. */
    static constexpr int maxListed = 1000;

    /** Shows the insert, or an empty slot. */
    void setInsert (std::optional<services::InsertInfo> insert);
    const std::optional<services::InsertInfo>& getInsert() const noexcept { return insert; }
    /** The insert's gain change in dB (a reduction is negative); repaints only on a change. */
    void setMeterDb (std::optional<float> db);
    std::optional<float> getMeterDb() const noexcept { return meterDb; }
    void setBakeMarked (bool marked);
    bool isBakeMarked() const noexcept { return bakeMarked; }

    /** The bake mark in local coordinates; empty without an insert or without onBakeMarkClick. */
    juce::Rectangle<int> bakeMarkArea() const;

    /** The context menu of a filled slot, shown asynchronously through the views' menu point. */
    void showContextMenu();
    /** Adds the "Presets" submenu (when there is a plug-in service and the insert is not locked)
        and hands back the user preset and factory program names it lists. */
    void addPresetMenu (juce::PopupMenu& menu, juce::StringArray& userPresets, juce::StringArray& factoryPrograms);
    /** Acts on a chosen preset item (1000 and above) of the shown insert. */
    void handlePresetChoice (int result, const juce::StringArray& userPresets);
    /** Asks for a name without blocking and saves the current settings under it. */
    void askForPresetName();
    /** Hands a failed result's message to onError. */
    void report (const core::Result<void>& result);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void handleMenuResult (int result, const juce::Array<services::SidechainSource>& sources,
                           const juce::StringArray& userPresets);

    std::optional<services::InsertInfo> insert;
    std::optional<float> meterDb;
    bool bakeMarked = false;
};
} // namespace nq::ui
