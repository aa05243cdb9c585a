/*
 * Turns a JSON manifest into lookup maps, then finds or makes the picture for an asset id and
 * state. Drawing asks for the loader's bitmap first, then for a rendered drawable, and falls back
 * to a painted placeholder. Both image caches use the file name built from id and state as their
 * key and fill on first use, inside const methods. The maps are filled only in the constructor.
 */
#include "nq/plugins/ui/AssetLibrary.h"

#include "nq/files/GuardedParse.h"
#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

namespace nq::plugins::ui
{
namespace
{
// A list of a few hundred assets: far larger is no manifest of ours.
constexpr std::int64_t maxManifestBytes = 4 * 1024 * 1024;

// A failed parse becomes a void var. Property lookups on it give their defaults, so the
// constructor's two sections find nothing and leave the maps empty.
juce::var parseManifest (const juce::String& text)
{
    const auto parsed = nq::files::parseGuardedJson (text.toStdString(), { maxManifestBytes, "Asset manifest" });
    return parsed ? *parsed : juce::var();
}

// Matches by prefix, so "amp-face" takes the "amp" colour. An empty name, passed for an asset
// without a known kind, matches no prefix and gets the last colour.
juce::Colour accentFor (const juce::String& kindName)
{
    if (kindName.startsWith ("amp"))
        return juce::Colour (0xffc08a3e);
    if (kindName.startsWith ("pedal"))
        return juce::Colour (0xff4f8cff);
    if (kindName.startsWith ("cab"))
        return juce::Colour (0xff8e8e93);
    if (kindName.startsWith ("node") || kindName.startsWith ("builder"))
        return juce::Colour (0xff30c56a);
    return juce::Colour (0xffb070e0);
}
} // namespace

AssetLibrary::AssetLibrary (const juce::String& manifestJson, ImageLoader loader, VectorMaker maker)
    : imageLoader (std::move (loader)), vectorMaker (std::move (maker))
{
    const auto root = parseManifest (manifestJson);

    if (auto* kindObject = root.getProperty ("kinds", {}).getDynamicObject())
    {
        for (const auto& member : kindObject->getProperties())
        {
            // Missing fields take the defaults given here. A kind without a width or height thus
            // has size 0, which stops getArtwork from rendering a drawable for it.
            const auto& entry = member.value;
            AssetKind kind;
            kind.name = member.name.toString();
            kind.title = entry.getProperty ("title", {}).toString();
            kind.width = static_cast<int32_t> (entry.getProperty ("width", 0));
            kind.height = static_cast<int32_t> (entry.getProperty ("height", 0));
            kind.transparent = static_cast<bool> (entry.getProperty ("transparent", false));
            kind.rotates = static_cast<bool> (entry.getProperty ("rotates", false));
            if (auto* states = entry.getProperty ("states", {}).getArray())
                for (const auto& state : *states)
                    kind.states.add (state.toString());
            // std::move is only a cast here: the key is looked up from kind.name before the
            // assignment empties the struct.
            kinds[kind.name] = std::move (kind);
        }
    }

    if (auto* assets = root.getProperty ("assets", {}).getArray())
    {
        for (const auto& entry : *assets)
        {
            const auto id = entry.getProperty ("id", {}).toString();
            // For a repeated id the last entry wins in both maps, while the id list keeps each
            // occurrence.
            assetKinds[id] = entry.getProperty ("kind", {}).toString();
            assetInfo[id] = entry;
            assetIds.add (id);
        }
    }
}

bool AssetLibrary::contains (const juce::String& assetId) const { return assetKinds.count (assetId) > 0; }

const AssetKind* AssetLibrary::findKind (const juce::String& kindName) const
{
    const auto found = kinds.find (kindName);
    return found == kinds.end() ? nullptr : &found->second;
}

// Takes two lookups, id to kind name and kind name to kind, and either may fail. The pointer
// refers to a map node and stays valid as long as the library, because no kinds are added or
// removed after construction.
const AssetKind* AssetLibrary::kindOf (const juce::String& assetId) const
{
    const auto found = assetKinds.find (assetId);
    return found == assetKinds.end() ? nullptr : findKind (found->second);
}

juce::var AssetLibrary::getAssetInfo (const juce::String& assetId) const
{
    const auto found = assetInfo.find (assetId);
    return found == assetInfo.end() ? juce::var() : found->second;
}

juce::StringArray AssetLibrary::getAssetIds() const { return assetIds; }

juce::Point<int> AssetLibrary::logicalSize (const juce::String& assetId) const
{
    if (const auto* kind = kindOf (assetId))
        return { kind->width, kind->height };
    return {};
}

juce::String AssetLibrary::fileNameFor (const juce::String& assetId, const juce::String& state)
{
    auto name = assetId.replace ("/", "_");
    if (state.isNotEmpty())
        name << "-" << state;
    return name + "@2x.png";
}

juce::Image AssetLibrary::getImage (const juce::String& assetId, const juce::String& state) const
{
    const auto fileName = fileNameFor (assetId, state);
    // A cached null image is returned as well, so the loader is asked only once for a missing
    // file.
    if (const auto cached = imageCache.find (fileName); cached != imageCache.end())
        return cached->second;

    juce::Image image;
    if (imageLoader)
    {
        // An empty block means that there is no bitmap. The image then stays null and is cached
        // that way.
        const auto bytes = imageLoader (fileName);
        if (bytes.getSize() > 0)
            image = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
    }
    imageCache[fileName] = image;
    return image;
}

bool AssetLibrary::hasImage (const juce::String& assetId, const juce::String& state) const
{
    return getImage (assetId, state).isValid();
}

// Bitmaps stay in the image cache; the artwork cache holds only rendered drawables and null
// results. The vector maker is therefore called at most once per file name.
juce::Image AssetLibrary::getArtwork (const juce::String& assetId, const juce::String& state) const
{
    if (auto image = getImage (assetId, state); image.isValid())
        return image;

    const auto fileName = fileNameFor (assetId, state);
    if (const auto cached = artworkCache.find (fileName); cached != artworkCache.end())
        return cached->second;

    juce::Image artwork;
    const auto size = logicalSize (assetId);
    // An unknown id or kind gives size (0, 0), so it never reaches the vector maker.
    if (vectorMaker && size.x > 0 && size.y > 0)
    {
        if (auto drawable = vectorMaker (assetId, state))
        {
            // The image starts out transparent. A 40 x 30 kind gets 80 x 60 pixels, and the scale
            // of 2 lets the drawable keep working in logical coordinates.
            artwork = juce::Image (juce::Image::ARGB, size.x * 2, size.y * 2, true);
            juce::Graphics g (artwork);
            drawable->draw (g, 1.0f, juce::AffineTransform::scale (2.0f));
        }
    }
    artworkCache[fileName] = artwork;
    return artwork;
}

bool AssetLibrary::hasArtwork (const juce::String& assetId, const juce::String& state) const
{
    return getArtwork (assetId, state).isValid();
}

void AssetLibrary::draw (juce::Graphics& g, const juce::String& assetId, juce::Rectangle<float> area,
                         const juce::String& state, float angle) const
{
    const auto artwork = getArtwork (assetId, state);
    if (!artwork.isValid())
    {
        drawPlaceholder (g, area, assetId, state, angle);
        return;
    }

    // Restores the caller's transform and resampling quality on return.
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    if (angle != 0.0f)
        g.addTransform (juce::AffineTransform::rotation (angle, area.getCentreX(), area.getCentreY()));
    g.drawImage (artwork, area, juce::RectanglePlacement::stretchToFit);
}

// Paints one of three forms: a dial for kinds that rotate, a plain box for areas under 60 in
// either direction, or else a hatched panel with id and size. Only the dial uses the angle.
void AssetLibrary::drawPlaceholder (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& assetId,
                                    const juce::String& state, float angle) const
{
    const auto* kind = kindOf (assetId);
    const auto accent = accentFor (kind != nullptr ? kind->name : juce::String());
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto cx = area.getCentreX(), cy = area.getCentreY();

    juce::Graphics::ScopedSaveState saved (g);

    // Tested before the size, so small knobs get the dial too.
    if (kind != nullptr && kind->rotates)
    {
        g.addTransform (juce::AffineTransform::rotation (angle, cx, cy));
        const auto m = 0.08f * w;
        const juce::Rectangle<float> disc (x + m, y + m, juce::jmax (0.0f, w - 2 * m), juce::jmax (0.0f, h - 2 * m));
        g.setColour (accent.withAlpha (0.35f));
        g.fillEllipse (disc);
        g.setColour (accent);
        g.drawEllipse (disc, 1.5f);
        // The pointer runs from the centre to just below the top edge, so angle 0 points straight
        // up and positive angles turn it clockwise.
        g.drawLine (disc.getCentreX(), disc.getCentreY(), disc.getCentreX(), disc.getY() + 2.0f, 2.5f);
        return;
    }

    if (w < 60.0f || h < 60.0f)
    {
        const juce::Rectangle<float> box (x + 1, y + 1, juce::jmax (0.0f, w - 2), juce::jmax (0.0f, h - 2));
        const auto solid = state == "on" || state == "down";
        g.setColour (solid ? accent : accent.withAlpha (0.25f));
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (accent);
        g.drawRoundedRectangle (box, 3.0f, 1.0f);
        if (state == "up" || state == "down")
        {
            // y grows downwards, so "up" puts the apex at the smaller y. With w = 40 the base is
            // 20 wide, and base and apex lie 5 below and above the centre.
            const auto half = w / 4, step = w / 8;
            const auto baseY = state == "up" ? cy + step : cy - step;
            const auto apexY = state == "up" ? cy - step : cy + step;
            juce::Path triangle;
            triangle.addTriangle (cx - half, baseY, cx + half, baseY, cx, apexY);
            g.setColour (theme::textPrimary);
            g.fillPath (triangle);
        }
        return;
    }

    g.setColour (accent.withAlpha (0.12f));
    g.fillRoundedRectangle (area, 6.0f);
    // The hatch lines start up to h left of the area and end up to h right of it; the clip cuts
    // off those ends.
    g.reduceClipRegion (area.toNearestInt());
    g.setColour (accent.withAlpha (0.18f));
    // Each line rises at 45 degrees from the bottom edge to the top. Starting at x - h is what
    // covers the top left corner.
    for (auto s = x - h; s < x + w; s += 14.0f)
        g.drawLine (s, y + h, s + h, y, 1.0f);

    juce::Path border;
    border.addRoundedRectangle (x + 1, y + 1, w - 2, h - 2, 6.0f);
    juce::Path dashed;
    const float dashes[] = { 6.0f, 4.0f };
    juce::PathStrokeType (1.5f).createDashedStroke (dashed, border, dashes, 2);
    g.setColour (accent);
    g.fillPath (dashed);

    const auto textBox = area.reduced (8.0f, 4.0f);
    // A tenth of the height, held between 9 and 13: 60 gives 9, 100 gives 10, 200 gives 13.
    const auto f = juce::jlimit (9.0f, 13.0f, h * 0.1f);
    // The two text lines are stacked up from the bottom. With f = 10 the size line is 13 high and
    // the id line takes the 14 above it.
    const auto sizeLine = textBox.withTop (textBox.getBottom() - 1.3f * f);
    const auto idLine = sizeLine.withY (sizeLine.getY() - 1.4f * f).withHeight (1.4f * f);

    auto idText = assetId;
    if (state.isNotEmpty())
        idText << " (" << state << ")";
    g.setFont (makeFont (f, juce::Font::bold));
    g.setColour (theme::textPrimary.withAlpha (0.7f));
    g.drawFittedText (idText, idLine.toNearestInt(), juce::Justification::bottomLeft, 1);

    const auto size = logicalSize (assetId);
    juce::String sizeText;
    // The escapes are UTF-8 bytes, so they need CharPointer_UTF8; juce::String expects ASCII from
    // a plain char pointer.
    if (kind != nullptr)
        sizeText << kind->title << juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "));
    // Shows the pixel size at twice the logical size, matching the "@2x" file name. Without a
    // known kind both numbers are 0.
    sizeText << juce::String (size.x * 2) << juce::String (juce::CharPointer_UTF8 ("\xc3\x97"))
             << juce::String (size.y * 2) << " px";
    g.setFont (makeFont (0.9f * f));
    g.setColour (theme::textSecondary.withAlpha (0.8f));
    g.drawFittedText (sizeText, sizeLine.toNearestInt(), juce::Justification::bottomLeft, 1);
}
} // namespace nq::plugins::ui
