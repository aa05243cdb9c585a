/*
 * Builds a device face from its description and lays it out in two coordinate systems. The
 * constructor settles the face size and label colour, then makes a part for each control it can
 * bind, plus the indicators. Layout is kept in face units, and faceToComponent turns it into
 * pixels for the child bounds, the captions and the artwork alike, so they stay aligned at any
 * size. Captions belong to the view, not to the parts, and are laid out afresh on each paint.
 */
#include "nq/plugins/ui/DeviceFaceView.h"

#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/plugins/ui/DeviceFaceParts.h"

namespace nq::plugins::ui
{
namespace
{
// Must equal the default of FaceDescription::labelColour: the constructor takes this value to mean
// that no colour was chosen.
const juce::Colour defaultLabelColour { 0xffe8e8ea };

/** "#abc123" -> opaque 0xffabc123; eight digits are read as ARGB. */
juce::Colour colourFromStyleText (juce::String text)
{
    while (text.startsWithChar ('#'))
        text = text.substring (1);
    return juce::Colour (static_cast<juce::uint32> (text.paddedLeft ('f', 8).getHexValue64()));
}

float controlHeight (const FaceControl& control)
{
    // Switches are taller than wide: size 30 gives a height of 50. Both resized and layoutLabels
    // use this, which keeps captions just below the control.
    return control.kind == FaceControl::Kind::toggle || control.kind == FaceControl::Kind::selector
               ? control.size * 5.0f / 3.0f
               : control.size;
}

float singleLineWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    // The range 0, -1 takes in all glyphs, and true counts whitespace.
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}
} // namespace

DeviceFaceView::DeviceFaceView (juce::AudioProcessorValueTreeState& parametersToUse, const AssetLibrary& libraryToUse,
                                FaceDescription descriptionToUse)
    : parameters (parametersToUse), library (libraryToUse), description (std::move (descriptionToUse))
{
    faceSize = library.logicalSize (description.assetId);
    // Both dimensions are divisors in getHeightForWidth and scale, so an unusable size is replaced
    // here.
    if (faceSize.x < 1 || faceSize.y < 1)
        faceSize = { 200, 340 };

    // Without artwork the theme's text colour wins even over a colour set in the description. The
    // artwork's own style colour applies only to an unset one. This has to come before the loop
    // below, because knobs and treadles copy the colour when they are made.
    if (!library.hasArtwork (description.assetId, {}))
        description.labelColour = theme::textPrimary;
    else if (description.labelColour == defaultLabelColour)
    {
        const auto styleLabel =
            library.getAssetInfo (description.assetId).getProperty ("style", {}).getProperty ("label", {}).toString();
        if (styleLabel.isNotEmpty())
            description.labelColour = colourFromStyleText (styleLabel);
    }

    for (const auto& control : description.controls)
    {
        const auto isIndicator = control.kind == FaceControl::Kind::led || control.kind == FaceControl::Kind::lamp;
        auto* parameter = control.parameterId.isEmpty() ? nullptr : parameters.getParameter (control.parameterId);
        std::unique_ptr<Part> part;

        // Indicators are tested first because they are the one kind that may be built with a null
        // parameter.
        if (isIndicator)
            part = std::make_unique<Indicator> (control, parameter, library);
        else if (parameter != nullptr)
        {
            switch (control.kind)
            {
                case FaceControl::Kind::knob:
                    part = std::make_unique<Knob> (control, *parameter, library, description.labelColour);
                    break;
                case FaceControl::Kind::toggle:
                case FaceControl::Kind::selector:
                    // A switch repaints the whole face, since a selector's value caption is drawn
                    // by the view outside the switch's own bounds.
                    part = std::make_unique<Toggle> (control, *parameter, library, [this] { repaint(); });
                    break;
                case FaceControl::Kind::footswitch:
                    part = std::make_unique<Footswitch> (control, *parameter, library);
                    break;
                case FaceControl::Kind::treadle:
                    part = std::make_unique<Treadle> (control, *parameter, description.labelColour);
                    break;
                default: break; // a kind this view does not know
            }
        }

        // A control skipped here gets no caption either, as layoutLabels walks the parts.
        if (part == nullptr)
            continue;
        // The child list does not own the component; parts does. It is added before the move,
        // which leaves part null.
        addAndMakeVisible (part->component());
        parts.push_back (std::move (part));
    }
}

DeviceFaceView::~DeviceFaceView() = default;

int DeviceFaceView::getHeightForWidth (int width) const
{
    // A 200 by 340 face at width 100 gives 340 * 100 / 200 = 170.
    return juce::roundToInt (static_cast<double> (faceSize.y) * width / faceSize.x);
}

int DeviceFaceView::getNumBoundControls() const
{
    return static_cast<int> (std::count_if (parts.begin(), parts.end(), [] (const auto& p) { return p->isBound(); }));
}

float DeviceFaceView::scale() const
{
    // The tighter side decides, so the face always fits: 200 by 340 in a 400 by 340 component
    // gives min (2, 1) = 1.
    return juce::jmin (static_cast<float> (getWidth()) / static_cast<float> (faceSize.x),
                       static_cast<float> (getHeight()) / static_cast<float> (faceSize.y));
}

juce::AffineTransform DeviceFaceView::faceToComponent() const
{
    const auto s = scale();
    // The offset is applied after scaling and so is in pixels. In that same case it is (400 - 200)
    // / 2 = 100 across and 0 down.
    return juce::AffineTransform::scale (s).translated ((static_cast<float> (getWidth()) - faceSize.x * s) / 2,
                                                        (static_cast<float> (getHeight()) - faceSize.y * s) / 2);
}

void DeviceFaceView::resized()
{
    const auto transform = faceToComponent();
    for (auto& part : parts)
    {
        const auto& c = part->control;
        // A treadle brings its own rectangle; the other kinds are placed by centre and size.
        const auto area = c.kind == FaceControl::Kind::treadle
                              ? c.bounds
                              : juce::Rectangle<float> (c.size, controlHeight (c)).withCentre ({ c.x, c.y });
        part->component().setBounds (area.transformedBy (transform).toNearestInt());
    }
}

std::vector<DeviceFaceView::Label> DeviceFaceView::layoutLabels() const
{
    struct Entry
    {
        juce::String name, value;
        juce::Point<float> anchor;
    };
    std::vector<Entry> entries;
    for (const auto& part : parts)
    {
        const auto& c = part->control;
        const auto captioned = c.kind == FaceControl::Kind::knob || c.kind == FaceControl::Kind::toggle ||
                               c.kind == FaceControl::Kind::selector;
        if (!c.showLabel || !captioned)
            continue;
        auto name = c.label;
        if (name.isEmpty())
            if (auto* parameter = parameters.getParameter (c.parameterId))
                name = parameter->getName (32);
        // The anchor is the top centre of the caption, 4 face units below the control. A knob of
        // size 40 at y = 100 gives 124.
        entries.push_back (
            { name.toUpperCase(), part->valueText().toUpperCase(), { c.x, c.y + controlHeight (c) / 2 + 4 } });
    }

    const auto s = scale();
    const auto transform = faceToComponent();
    std::vector<Label> labels;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        // The limit is half the caption's width in face units, at most 70 and 6 short of either
        // face edge. On a 200 wide face, x = 50 gives min (70, 44, 144) = 44.
        auto limit = juce::jmin (70.0f, entry.anchor.x - 6, static_cast<float> (faceSize.x) - 6 - entry.anchor.x);
        // Captions less than 18 units apart vertically count as one row and share the gap between
        // them. A neighbour 60 units away allows 60 / 2 - 3 = 27, leaving 6 between the two.
        for (size_t j = 0; j < entries.size(); ++j)
            if (j != i && std::abs (entries[j].anchor.y - entry.anchor.y) < 18.0f)
                limit = juce::jmin (limit, std::abs (entries[j].anchor.x - entry.anchor.x) / 2 - 3);

        // Controls stacked at the same x can make the limit negative, hence the floor of 1.
        const auto maxWidth = juce::jmax (1.0f, 2 * limit * s);
        const auto hasValue = entry.value.isNotEmpty();
        const auto lines = hasValue ? 2 : 1;
        auto fontSize = juce::jmax (8.0f, (hasValue ? 10.5f : 13.0f) * s);
        auto measure = [&]
        {
            const auto font = makeFont (fontSize, juce::Font::bold);
            return juce::jmax (singleLineWidth (font, entry.value), singleLineWidth (font, entry.name));
        };
        auto textWidth = measure();
        if (textWidth > maxWidth)
        {
            // Shrinks in proportion: size 13 with text 80 wide and room for 54 gives about 8.8. At
            // the floor of 8 the text may still be too wide, so the area is capped below and
            // drawFittedText makes it fit. The lambda holds fontSize by reference, so the next
            // call measures the new size.
            fontSize = juce::jmax (8.0f, fontSize * maxWidth / textWidth);
            textWidth = measure();
        }

        const auto width = juce::jmin (textWidth, maxWidth);
        auto p = entry.anchor;
        transform.transformPoint (p.x, p.y);
        labels.push_back (
            { entry.name, entry.value, { p.x - width / 2, p.y, width, fontSize * 1.1f * lines }, fontSize });
    }
    return labels;
}

void DeviceFaceView::paint (juce::Graphics& g)
{
    const auto transform = faceToComponent();
    const auto s = scale();
    const auto faceArea =
        juce::Rectangle<float> (0, 0, static_cast<float> (faceSize.x), static_cast<float> (faceSize.y))
            .transformedBy (transform);
    // Child components paint after this method, so the controls lie above the artwork, tint and
    // text.
    library.draw (g, description.assetId, faceArea, {}, 0.0f);

    if (description.tint.getAlpha() != 0)
    {
        g.setColour (description.tint);
        g.fillRoundedRectangle (faceArea, 6.0f * s);
    }

    g.setColour (description.labelColour);
    // A face with an image shows its title only when alwaysShowTitle is set.
    if (description.alwaysShowTitle || !library.hasImage (description.assetId, {}))
    {
        auto titleArea = description.titleArea;
        if (titleArea.getWidth() <= 0 || titleArea.getHeight() <= 0)
            titleArea = { 12.0f, 36.0f, static_cast<float> (faceSize.x) - 24.0f, 40.0f };
        g.setFont (makeFont (juce::jlimit (10.0f, 40.0f, titleArea.getHeight() * 0.6f * s), juce::Font::bold));
        g.drawFittedText (description.title, titleArea.transformedBy (transform).toNearestInt(),
                          juce::Justification::centred, 1);
    }

    for (const auto& label : layoutLabels())
    {
        g.setFont (makeFont (label.fontSize, juce::Font::bold));
        const auto hasValue = label.value.isNotEmpty();
        auto rest = label.area;
        // Taking the top half off leaves the lower half in rest for the value; a caption without a
        // value uses the full height.
        const auto first = rest.removeFromTop (hasValue ? label.area.getHeight() / 2 : label.area.getHeight());
        g.drawFittedText (label.name, first.getSmallestIntegerContainer(), juce::Justification::centred, 1);
        if (hasValue)
            g.drawFittedText (label.value, rest.getSmallestIntegerContainer(), juce::Justification::centred, 1);
    }
}
} // namespace nq::plugins::ui
