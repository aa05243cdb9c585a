#pragma once

#include "nq/plugins/ui/ChainModel.h"
#include "nq/plugins/ui/IconButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace nq::plugins::ui
{
/** A signal chain as one row of tiles over a signal line: devices to select, switch, remove and
    drag, and insertion slots that open a menu. Everything shown comes from the model and every
    edit is one model call followed by a rebuild. Message thread only. */
class ChainView
    : public juce::Component
    , private juce::AsyncUpdater
{
public:
    class Tile
        : public juce::Component
        , public juce::SettableTooltipClient
    {
    public:
        Tile (ChainView& view, ChainItem item);
        ~Tile() override;

        const ChainItem& getItem() const noexcept { return item; }
        IconButton* getInsertButton() const noexcept { return insertButton.get(); }
        IconButton* getPowerButton() const noexcept { return powerButton.get(); }
        IconButton* getRemoveButton() const noexcept { return removeButton.get(); }
        int getDragOffset() const noexcept { return dragOffset; }
        /** Has a power button that is off. */
        bool isDimmed() const;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        friend class ChainView;

        ChainView& view;
        ChainItem item;
        std::unique_ptr<IconButton> insertButton, powerButton, removeButton;
        std::unique_ptr<juce::ParameterAttachment> bypassAttachment;
        int dragOffset = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tile)
    };

    static constexpr int tileHeight = 84;

    /** The model must outlive the view. */
    explicit ChainView (ChainModel& model);
    ~ChainView() override;

    /** Rebuilds the row at the next message-loop turn; calls before it collapse into one. */
    void refresh();
    /** Rebuilds the row now. */
    void rebuildNow();

    int getNumTiles() const noexcept { return (int)tiles.size(); }
    juce::String getTileId (int index) const;
    Tile* getTileAt (int index) const;
    Tile* getTile (const juce::String& id) const;
    int indexOf (const Tile* tile) const;
    /** The drop index a dragged tile's centre at view x would give. */
    int dropIndexForX (int x) const;
    int getDragIndex() const noexcept { return dragIndex; }
    int getDropIndex() const noexcept { return dropIndex; }

    /** Opens the insertion menu of a slot, asynchronously. */
    void showAddMenu (const juce::String& slotId);
    /** What picking menu item `result` (1-based; 0 dismissed) of a slot's options does. */
    void addChosenOption (const juce::String& slotId, const std::vector<ChainOption>& options, int result);

    void tileMouseDown (Tile& tile, const juce::MouseEvent&);
    void tileMouseDrag (Tile& tile, const juce::MouseEvent&);
    void tileMouseUp (Tile& tile, const juce::MouseEvent&);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void handleAsyncUpdate() override;
    void layOutTiles();
    int dropIndexForCentre (int centre) const;

    ChainModel& model;
    std::vector<std::unique_ptr<Tile>> tiles;
    int dragIndex = -1;
    int dropIndex = -1;
    int dragStartX = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainView)
};
} // namespace nq::plugins::ui
