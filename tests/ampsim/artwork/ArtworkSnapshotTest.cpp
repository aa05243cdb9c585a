/*
 * Renders a fixed selection of generated artwork into snapshot pictures and checks that each is
 * not blank. An id and state go through the store to an image, which is compared with a cleared
 * image of the same size, laid over grey and saved. The last picture takes another route: a vector
 * with a planned guide is built, turned into a JUCE drawable and painted into an image.
 */
#include "ArtworkTestSupport.h"
#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/ampsim/artwork/RigVectors.h"

#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace nq::ampsim
{
namespace
{
bool saveArtworkSnapshot (const juce::Image& image, const juce::String& name)
{
    // A grey backdrop so that transparent pictures are readable.
    juce::Image shown (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    {
        juce::Graphics g (shown);
        g.fillAll (juce::Colour (0xff606468));
        g.drawImageAt (image, 0, 0);
    }
    return nq::test::saveSnapshot (shown, name);
}
} // namespace

// Pictures for a person to look at; each must at least be drawn and differ from an empty one.
TEST (ArtworkSnapshot, GeneratedAssetsAreWrittenForViewing)
{
    // Must come before the store and outlive it, so that no painted image folder is set while the
    // pictures are made.
    artworktest::AssetFolderVariable variable (nullptr);
    RigAssetStore store;
    const std::pair<const char*, const char*> assets[] = {
        { "knob/chicken-head-black", "" },
        { "knob/skirt-gold", "" },
        { "knob/nq-modern-amp", "" },
        { "lamp/jewel-red", "on" },
        { "switch/toggle-chrome", "down" },
        { "footswitch/chrome", "up" },
        { "pedal-face/overdrive", "" },
        { "pedal-face/delay", "" },
        { "pedal-face/wah", "" },
        { "pedal-face/reverb", "" },
        { "amp-face/tweed-59", "" },
        { "amp-face/british-800", "" },
        { "amp-back/tweed-59", "" },
        { "cab-face/4x12-stack", "" },
        { "cab-thumb/2x12-closed", "" },
        { "amp-thumb/tweed-59", "" },
        { "pedal-thumb/phaser", "" },
        { "pedal-template/modern-bevel", "" },
        { "brand/brasko", "" },
        { "node-icon/amp/triode-12ax7", "" },
        { "node-icon/amp/tone-stack", "" },
        { "node-icon/fx/reverb-spring", "" },
        { "texture/grille-basketweave", "" },
        { "builder-background/fx", "" },
    };
    for (const auto& [id, state] : assets)
    {
        const auto image = store.getArtwork (id, state);
        ASSERT_TRUE (image.isValid()) << id;
        // The same format matters: a cleared ARGB image reads as transparent, one without alpha as
        // black.
        juce::Image empty (image.getFormat(), image.getWidth(), image.getHeight(), true);
        bool differs = false;
        // Looks at every third pixel both ways and stops at the first difference, so a mark lying
        // wholly between the sampled points would not count.
        for (int y = 0; y < image.getHeight() && !differs; y += 3)
            for (int x = 0; x < image.getWidth() && !differs; x += 3)
                differs = image.getPixelAt (x, y) != empty.getPixelAt (x, y);
        EXPECT_TRUE (differs) << id;
        // The slash would read as a folder in a file name. "lamp/jewel-red" with "on" becomes
        // "lamp_jewel-red-on"; an empty state adds no dash.
        EXPECT_TRUE (
            saveArtworkSnapshot (image, juce::String (id).replaceCharacter ('/', '_') + (*state ? "-" : "") + state));
    }

    // A pedal face with its planned guide, for the painter's view.
    const auto guide = plannedPedalGuide (store, "pedal-face/delay");
    const auto drawable = juce::Drawable::createFromSVG (*createAssetVector (store, "pedal-face/delay", {}, &guide));
    ASSERT_NE (drawable, nullptr);
    // Twice the 300 x 340 logical size of a wide pedal face, so stretching to fit keeps the
    // proportions.
    juce::Image guided (juce::Image::ARGB, 600, 680, true);
    {
        juce::Graphics g (guided);
        drawable->drawWithin (g, guided.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
    }
    EXPECT_TRUE (saveArtworkSnapshot (guided, "pedal-face_delay-guide"));
    EXPECT_GT (nq::test::shareDiffering (guided, guided.getBounds(), juce::Colours::transparentBlack), 0.5)
        << "the face is drawn over the picture";
}
} // namespace nq::ampsim
