#pragma once

#include "nq/ampsim/CircuitActivity.h"
#include "nq/ampsim/schematic/Description.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <optional>

namespace nq::ampsim
{
/** A circuit description drawn as a schematic the user can pan, zoom and click. Sections sit left
    to right on one signal line in a band 330 content units high; content maps to pixels by `zoom`
    and then `offset`. Message thread only. */
class SchematicCanvas
    : public juce::Component
    , public juce::SettableTooltipClient
    , public juce::DragAndDropTarget
{
public:
    enum class Style
    {
        board = 0, // circuit boards over a chassis, parts painted as parts
        plain = 1 // flat panels and line symbols
    };

    struct HitArea
    {
        int index = -1; // into the description's components
        juce::Rectangle<float> bounds; // content coordinates
    };

    struct SectionArea
    {
        int index = -1; // into the description's sections
        juce::Rectangle<float> bounds;
    };

    struct Shown
    {
        float level = 0.0f;
        float drive = 0.0f;
    };

    static constexpr float minimumZoom = 0.35f;
    static constexpr float maximumZoom = 2.5f;

    SchematicCanvas();
    ~SchematicCanvas() override;

    std::function<void()> onZoomOutAtMinimum;
    std::function<void (const juce::String& partId, const juce::String& sectionId)> onSelect;
    std::function<void (const juce::String& gap)> onGapClicked;
    std::function<void (const juce::String& blockType, const juce::String& gap)> onBlockDropped;
    std::function<juce::StringArray (const juce::String& sectionId)> gapsForSection;
    std::function<void (const juce::String& sectionId, const juce::String& gap)> onSectionMoved;
    std::function<void()> onSectionDragEnded;

    /** Keeps the selection only where it still exists. */
    void setDescription (schematic::Description newDescription);
    const schematic::Description& getDescription() const noexcept { return description; }
    void setStyle (Style newStyle);
    Style getStyle() const noexcept { return style; }
    /** Stores the selection without calling back. */
    void select (const juce::String& partId, const juce::String& sectionId);
    /** Scrolls sideways until the part is in view. */
    void reveal (const juce::String& partId);
    void setDropGaps (const juce::StringArray& gaps);
    const juce::StringArray& getDropGaps() const noexcept { return dropGaps; }
    /** Peak hold with a decay of 0.84 per call; repaints only on a visible change. */
    void setActivity (const CircuitActivity& activity);
    Shown activityOf (const juce::String& sectionId) const;
    float getShownLevel (const juce::String& sectionId) const;
    juce::Colour colourFor (int componentIndex) const;

    void zoomToFit();
    void zoomToHeight();
    /** Scales about the view's centre, within 0.35 .. 2.5. */
    void zoomBy (float factor);
    void clampOffset();
    juce::AffineTransform toScreen() const;

    std::optional<HitArea> hitAt (juce::Point<float> viewPoint) const;
    std::optional<SectionArea> sectionAt (juce::Point<float> viewPoint) const;
    /** The first part of the section at that place, -1 when none. */
    int find (const schematic::Section& section, schematic::Place place) const;
    juce::Rectangle<float> getComponentBounds (const juce::String& partId) const;
    juce::Rectangle<float> getSectionBounds (const juce::String& sectionId) const;
    juce::Rectangle<float> gapArea (const juce::String& sectionId) const;
    juce::Rectangle<float> getDropGapBounds (const juce::String& sectionId) const;
    /** The drop gap whose centre is horizontally nearest, within the distance (content units). */
    juce::String gapNear (juce::Point<float> viewPoint, float maximumDistance) const;

    /** Without graphics only measures (hit and section areas, content bounds); with graphics paints
        the same geometry. */
    void layout (juce::Graphics* g);

    const std::vector<HitArea>& getHitAreas() const noexcept { return hitAreas; }
    const std::vector<SectionArea>& getSectionAreas() const noexcept { return sectionAreas; }
    juce::Rectangle<float> getContentBounds() const noexcept { return contentBounds; }
    const juce::String& getHoveredGap() const noexcept { return hoveredGap; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    // The owner reads and sets these directly for its zoom buttons and selection commands.
    juce::String selectedComponent;
    juce::String selectedSection;
    float zoom = 1.0f;
    juce::Point<float> offset { 8.0f, 4.0f };

private:
    struct PassContext
    {
        bool board = true;
        float level = 0.0f;
        float drive = 0.0f;
    };

    void measure();
    // The painters: without graphics they only record hit areas (and return widths).
    float drawGroup (juce::Graphics*, const schematic::Section&, juce::Point<float> origin);
    float drawStage (juce::Graphics*, const schematic::Section&, juce::Point<float> origin);
    float drawToneStack (juce::Graphics*, const schematic::Section&, juce::Point<float> origin);
    void drawLayout (juce::Graphics*);
    void drawRow (juce::Graphics*, int index, juce::Rectangle<float> cell);
    void drawPart (juce::Graphics*, int index, juce::Point<float> a, juce::Point<float> b, juce::Rectangle<float> label,
                   juce::Justification justification);
    void drawGaps (juce::Graphics&);
    void drawPanel (juce::Graphics&, const schematic::Section&, float x, float width, bool stage);
    void line (juce::Graphics*, juce::Point<float> a, juce::Point<float> b) const;
    void ground (juce::Graphics*, juce::Point<float> p) const;
    void dot (juce::Graphics*, juce::Point<float> p) const;
    float widthOf (const schematic::Section&) const;
    int painterFor (const schematic::Section&) const;

    PassContext context;

    juce::StringArray dropGaps;
    juce::String hoveredGap;
    juce::String pressedSection;
    bool draggingSection = false;
    juce::Point<float> dragPosition;
    Style style = Style::board;
    std::map<juce::String, Shown> shownActivity;
    schematic::Description description;
    std::vector<HitArea> hitAreas;
    std::vector<SectionArea> sectionAreas;
    juce::Rectangle<float> contentBounds { 0.0f, 0.0f, 1.0f, 330.0f };
    bool mouseIsDown = false;
    bool mouseWasDragged = false;
    juce::Point<float> mouseDownPosition;
    juce::Point<float> offsetAtMouseDown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SchematicCanvas)
};
} // namespace nq::ampsim
