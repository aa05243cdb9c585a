#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

namespace nq::plugins::ui
{
/** One artwork kind of the manifest: every asset of the kind shares its logical size. */
struct AssetKind
{
    juce::String name; // the kind's key in the manifest ("amp-face", "knob" ...)
    juce::String title; // shown untranslated in placeholders
    int32_t width = 0; // logical pixels
    int32_t height = 0;
    bool transparent = false; // for callers; the library does not read it
    bool rotates = false; // drawn turned by an angle (knob caps); picks the round placeholder
    juce::StringArray states; // for callers; the library does not check states
};

/** The index and image source of device artwork: bitmaps from the loader first, then drawables from
    the vector maker rendered at twice the logical size, else a labelled placeholder. Built once from a
    JSON manifest; message thread only (the caches fill inside const queries without a lock). */
class AssetLibrary
{
public:
    using ImageLoader = std::function<juce::MemoryBlock (const juce::String& fileName)>;
    using VectorMaker =
        std::function<std::unique_ptr<juce::Drawable> (const juce::String& assetId, const juce::String& state)>;

    /** A manifest that does not parse, or lacks "kinds" or "assets", gives an empty library. */
    AssetLibrary (const juce::String& manifestJson, ImageLoader loader, VectorMaker maker);

    bool contains (const juce::String& assetId) const;
    const AssetKind* findKind (const juce::String& kindName) const;
    /** The kind named by the asset's "kind" entry, or none when the id or its kind is unknown. */
    const AssetKind* kindOf (const juce::String& assetId) const;
    /** A copy of the asset's manifest entry, or a void var. */
    juce::var getAssetInfo (const juce::String& assetId) const;
    /** In manifest order; an id listed twice is here twice. */
    juce::StringArray getAssetIds() const;
    /** The size of the asset's kind; (0, 0) when the id or its kind is unknown. */
    juce::Point<int> logicalSize (const juce::String& assetId) const;

    /** "led/red" in state "on" -> "led_red-on@2x.png". */
    static juce::String fileNameFor (const juce::String& assetId, const juce::String& state);

    /** The loader's bitmap, or a null image; failures are cached too. */
    juce::Image getImage (const juce::String& assetId, const juce::String& state) const;
    bool hasImage (const juce::String& assetId, const juce::String& state) const;
    /** The bitmap, else the rendered drawable, else a null image. */
    juce::Image getArtwork (const juce::String& assetId, const juce::String& state) const;
    bool hasArtwork (const juce::String& assetId, const juce::String& state) const;

    /** The artwork stretched into the area, turned by angle (radians) about its centre, or the
        placeholder. */
    void draw (juce::Graphics& g, const juce::String& assetId, juce::Rectangle<float> area, const juce::String& state,
               float angle) const;
    void drawPlaceholder (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& assetId,
                          const juce::String& state, float angle) const;

private:
    std::map<juce::String, AssetKind> kinds;
    std::map<juce::String, juce::String> assetKinds;
    std::map<juce::String, juce::var> assetInfo;
    juce::StringArray assetIds;
    ImageLoader imageLoader;
    VectorMaker vectorMaker;
    mutable std::map<juce::String, juce::Image> imageCache;
    mutable std::map<juce::String, juce::Image> artworkCache;
};
} // namespace nq::plugins::ui
