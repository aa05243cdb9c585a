/*
 * Checks how a library of interface artwork reads its JSON manifest and finds or draws a picture
 * for an asset id and state. A request goes first to the bitmap loader, then to the vector maker
 * if there is no bitmap, and drawPlaceholder paints a substitute from the kind and state alone.
 * Both providers are callbacks, so tests pass lambdas that count or record their calls and thereby
 * observe the cache. Drawing tests render into small transparent images and probe single pixels.
 */
#include "nq/plugins/ui/AssetLibrary.h"

#include "nq/plugins/ui/Theme.h"

#include <gtest/gtest.h>

using nq::plugins::ui::AssetLibrary;

namespace assetlibrarytest
{
// Several entries are odd and the tests rely on them: "led/red" appears twice with different
// kinds, "lost/thing" names a kind that is not defined, and "flat" has a width of zero.
const char* const manifest = R"({
  "version": 1,
  "kinds": {
    "knob": { "title": "Knob cap", "width": 64, "height": 64, "transparent": true, "rotates": true, "states": [] },
    "led": { "title": "LED", "width": 16, "height": 16, "states": ["off", "on"] },
    "switch": { "title": "Switch", "width": 24, "height": 40, "states": ["up", "down"] },
    "pedal-face": { "title": "Pedal face", "width": 200, "height": 340 },
    "flat": { "title": "Flat", "width": 0, "height": 40 }
  },
  "assets": [
    { "id": "knob/black", "kind": "knob" },
    { "id": "led/red", "kind": "switch", "style": { "colour": "#aa0000" } },
    { "id": "pedal-face/fuzz", "kind": "pedal-face" },
    { "id": "lost/thing", "kind": "nowhere" },
    { "id": "flat/one", "kind": "flat" },
    { "id": "led/red", "kind": "led", "style": { "colour": "#ff0000" } }
  ]
})";

// The two halves differ so that a turned picture can be told from an upright one. The graphics
// context lives in its own block, so drawing has ended before the image is encoded.
juce::MemoryBlock pngOf (juce::Colour left, juce::Colour right)
{
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    {
        juce::Graphics g (image);
        g.setColour (left);
        g.fillRect (0, 0, 4, 8);
        g.setColour (right);
        g.fillRect (4, 0, 4, 8);
    }
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

std::unique_ptr<juce::Drawable> solidDrawable (juce::Colour colour, float w, float h)
{
    auto drawable = std::make_unique<juce::DrawablePath>();
    juce::Path path;
    path.addRectangle (0.0f, 0.0f, w, h);
    drawable->setPath (path);
    drawable->setFill (colour);
    return drawable;
}

juce::Image canvas (int w, int h) { return juce::Image (juce::Image::ARGB, w, h, true); }

// Alpha counts too, so a translucent pixel does not match an opaque colour. The tolerance of 6
// steps per channel allows for rounding in scaling and blending.
bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}
} // namespace assetlibrarytest
using namespace assetlibrarytest;

TEST (AssetLibrary, FileNamesReplaceEverySlashAndAppendOnlyANonEmptyState)
{
    struct Case
    {
        const char* id;
        const char* state;
        const char* expected;
    };
    // The state is joined with a hyphen, and an empty state adds none. Hence "led/red" in state
    // "on" and "led/red-on" without a state share one file name.
    for (const auto& c :
         { Case { "led/red", "on", "led_red-on@2x.png" }, Case { "led/red-on", "", "led_red-on@2x.png" },
           Case { "a/b/c", "", "a_b_c@2x.png" }, Case { "knob", "down", "knob-down@2x.png" } })
        EXPECT_EQ (AssetLibrary::fileNameFor (c.id, c.state), c.expected) << c.id << " / " << c.state;
}

TEST (AssetLibrary, ReadsKindsAndKeepsTheLaterOfTwoEntries)
{
    const AssetLibrary library (manifest, {}, {});

    const auto* knob = library.findKind ("knob");
    ASSERT_NE (knob, nullptr);
    EXPECT_EQ (knob->title, "Knob cap");
    EXPECT_TRUE (knob->rotates);
    EXPECT_TRUE (knob->transparent);
    EXPECT_EQ (library.findKind ("led")->states, juce::StringArray ({ "off", "on" }));
    EXPECT_FALSE (library.findKind ("led")->transparent) << "a missing flag reads as false";

    // The id list mirrors the manifest, repeats included, while a lookup by id returns the later
    // entry.
    EXPECT_EQ (library.getAssetIds(),
               juce::StringArray ({ "knob/black", "led/red", "pedal-face/fuzz", "lost/thing", "flat/one", "led/red" }));
    // Compares addresses: both calls must return the same stored kind. The earlier entry said
    // "switch", which would make the size 24 x 40 instead of 16 x 16.
    EXPECT_EQ (library.kindOf ("led/red"), library.findKind ("led"));
    EXPECT_EQ (library.getAssetInfo ("led/red")["style"]["colour"].toString(), "#ff0000");
    EXPECT_EQ (library.logicalSize ("led/red"), juce::Point<int> (16, 16));

    EXPECT_TRUE (library.contains ("lost/thing"));
    EXPECT_EQ (library.kindOf ("lost/thing"), nullptr);
    EXPECT_EQ (library.logicalSize ("lost/thing"), juce::Point<int>());
    EXPECT_FALSE (library.contains ("led/green"));
    EXPECT_TRUE (library.getAssetInfo ("led/green").isVoid());
}

TEST (AssetLibrary, ManifestsWithoutKindsOrAssetsGiveAnEmptyLibrary)
{
    for (const char* text :
         { "", "not json {", "[1, 2]", R"({"kinds": 3, "assets": {}})", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[" })
    {
        const AssetLibrary library (text, {}, {});
        EXPECT_TRUE (library.getAssetIds().isEmpty()) << text;
        EXPECT_EQ (library.findKind ("knob"), nullptr) << text;
        EXPECT_FALSE (library.hasArtwork ("knob/black", {})) << text;
    }
}

TEST (AssetLibrary, TheLoadersBitmapWinsAndTheVectorMakerIsNeverAsked)
{
    // The lambdas capture these by reference, so they are declared before the library and outlive
    // it.
    juce::StringArray asked;
    int made = 0;
    const AssetLibrary library (
        manifest,
        [&] (const juce::String& fileName)
        {
            asked.add (fileName);
            // An empty block is the loader's way of saying that there is no such file.
            return fileName == "led_red-on@2x.png" ? pngOf (juce::Colours::red, juce::Colours::blue)
                                                   : juce::MemoryBlock();
        },
        [&] (const juce::String&, const juce::String&)
        {
            ++made;
            return solidDrawable (juce::Colours::green, 16, 16);
        });

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (library.hasImage ("led/red", "on"));
        EXPECT_EQ (library.getArtwork ("led/red", "on").getWidth(), 8);
    }
    EXPECT_EQ (made, 0);
    EXPECT_EQ (asked, juce::StringArray ({ "led_red-on@2x.png" })) << "the bitmap is decoded once";

    // No bitmap for "off": the drawable is rendered once, at twice the logical size.
    for (int i = 0; i < 3; ++i)
    {
        // A logical size of 16 x 16 gives 32 x 32 pixels, and the probe at (31, 31) shows that the
        // drawable was scaled up to fill the last corner.
        const auto art = library.getArtwork ("led/red", "off");
        ASSERT_TRUE (art.isValid());
        EXPECT_EQ (art.getWidth(), 32);
        EXPECT_TRUE (near (art.getPixelAt (31, 31), juce::Colours::green));
    }
    // hasImage speaks of bitmaps only, so it stays false although artwork was just produced from
    // the drawable.
    EXPECT_FALSE (library.hasImage ("led/red", "off"));
    EXPECT_EQ (made, 1);
    EXPECT_EQ (asked.size(), 2) << "a missing file is asked for once";
}

TEST (AssetLibrary, FailuresAreCachedAndUnsizedAssetsSkipTheVectorMaker)
{
    int loads = 0;
    juce::StringArray made;
    const AssetLibrary library (
        manifest,
        [&] (const juce::String&)
        {
            ++loads;
            return juce::MemoryBlock ("this is no image at all", 23);
        },
        [&] (const juce::String& id, const juce::String&) -> std::unique_ptr<juce::Drawable>
        {
            made.add (id);
            return nullptr;
        });

    for (int i = 0; i < 2; ++i)
        for (const char* id : { "knob/black", "lost/thing", "flat/one", "unknown/id" })
            EXPECT_FALSE (library.hasArtwork (id, {})) << id;

    // Four ids are asked for twice, yet the loader runs four times. Three ids stop before the
    // maker: one has no known kind, one a width of zero and one no entry at all.
    EXPECT_EQ (loads, 4) << "undecodable bytes are cached as a null bitmap";
    EXPECT_EQ (made, juce::StringArray ({ "knob/black" })) << "only a sized asset reaches the maker, once";

    const AssetLibrary noProviders (manifest, {}, {});
    EXPECT_FALSE (noProviders.hasArtwork ("knob/black", {}));
}

TEST (AssetLibrary, DrawStretchesTheArtworkAndTurnsItAboutTheAreasCentre)
{
    const AssetLibrary library (
        manifest, [] (const juce::String&) { return pngOf (juce::Colours::red, juce::Colours::blue); }, {});

    struct Case
    {
        float angle;
        juce::Colour left, right;
    };
    // The 8 x 8 picture fills x 20 to 80 and y 10 to 50, with its centre at (50, 30). Half a turn
    // swaps the colours seen at x = 25 and x = 75, while a turn about another point would move the
    // picture out of the area.
    for (const auto& c : { Case { 0.0f, juce::Colours::red, juce::Colours::blue },
                           Case { juce::MathConstants<float>::pi, juce::Colours::blue, juce::Colours::red } })
    {
        auto image = canvas (100, 60);
        {
            juce::Graphics g (image);
            library.draw (g, "knob/black", { 20.0f, 10.0f, 60.0f, 40.0f }, {}, c.angle);
        }
        EXPECT_TRUE (near (image.getPixelAt (25, 30), c.left)) << c.angle;
        EXPECT_TRUE (near (image.getPixelAt (75, 30), c.right)) << c.angle;
        EXPECT_EQ (image.getPixelAt (10, 30).getAlpha(), 0) << "stays inside the area";
        EXPECT_EQ (image.getPixelAt (50, 55).getAlpha(), 0);
    }
}

TEST (AssetLibrary, PlaceholdersShowTheKindAndState)
{
    const AssetLibrary library (manifest, {}, {});
    const juce::Colour other (0xffb070e0), pedal (0xff4f8cff);

    // A knob cap: a disc with the pointer straight up at angle 0, down at pi.
    for (const auto angle : { 0.0f, juce::MathConstants<float>::pi })
    {
        auto image = canvas (64, 64);
        {
            juce::Graphics g (image);
            library.drawPlaceholder (g, { 0.0f, 0.0f, 64.0f, 64.0f }, "knob/black", {}, angle);
        }
        const auto pointerEnd = angle == 0.0f ? 14 : 50;
        const auto opposite = angle == 0.0f ? 50 : 14;
        EXPECT_TRUE (near (image.getPixelAt (32, pointerEnd), other)) << angle;
        EXPECT_LT (image.getPixelAt (32, opposite).getAlpha(), 120) << angle << ": only the translucent disc";
        EXPECT_GT (image.getPixelAt (32, opposite).getAlpha(), 40) << angle;
    }

    // A small box: opaque with a downward triangle for "down", faint and empty for "".
    struct Case
    {
        const char* state;
        bool opaque, triangle;
    };
    // Fill and triangle vary independently: "down" and "on" are opaque, "up" and "down" carry a
    // triangle.
    for (const auto& c : { Case { "down", true, true }, Case { "on", true, false }, Case { "", false, false },
                           Case { "up", false, true } })
    {
        auto image = canvas (40, 40);
        {
            juce::Graphics g (image);
            library.drawPlaceholder (g, { 0.0f, 0.0f, 40.0f, 40.0f }, "pedal-face/fuzz", c.state, 0.0f);
        }
        // Close to the corner and so clear of the triangle in the middle. Raising alpha to 1
        // before comparing leaves only the colour, which faint and opaque boxes share.
        const auto corner = image.getPixelAt (4, 4);
        EXPECT_EQ (corner.getAlpha() == 255, c.opaque) << c.state;
        EXPECT_TRUE (near (corner.withAlpha (1.0f), pedal)) << c.state;
        EXPECT_EQ (near (image.getPixelAt (20, 20), nq::plugins::ui::theme::textPrimary), c.triangle) << c.state;
    }
    auto down = canvas (40, 40), up = canvas (40, 40);
    {
        juce::Graphics gd (down), gu (up);
        library.drawPlaceholder (gd, { 0.0f, 0.0f, 40.0f, 40.0f }, "pedal-face/fuzz", "down", 0.0f);
        library.drawPlaceholder (gu, { 0.0f, 0.0f, 40.0f, 40.0f }, "pedal-face/fuzz", "up", 0.0f);
    }
    // Three pixels below the centre a downward triangle has narrowed towards its tip and no longer
    // reaches 6 pixels to the left, whereas an upward one is wide enough there to do so.
    EXPECT_TRUE (near (down.getPixelAt (20, 23), nq::plugins::ui::theme::textPrimary)) << "apex below";
    EXPECT_FALSE (near (down.getPixelAt (14, 23), nq::plugins::ui::theme::textPrimary)) << "base above";
    EXPECT_TRUE (near (up.getPixelAt (14, 23), nq::plugins::ui::theme::textPrimary)) << "base below";
}

TEST (AssetLibrary, ALargePlaceholderKeepsItsHatchingInsideTheArea)
{
    const AssetLibrary library (manifest, {}, {});
    // A margin of 100 pixels on each side makes strokes that run past the area visible.
    auto image = canvas (300, 300);
    {
        juce::Graphics g (image);
        library.drawPlaceholder (g, { 100.0f, 100.0f, 100.0f, 100.0f }, "pedal-face/fuzz", "on", 0.0f);
    }
    int inside = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
        {
            const auto in = x >= 100 && x < 200 && y >= 100 && y < 200;
            if (!in)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
            else if (image.getPixelAt (x, y).getAlpha() > 0)
                ++inside;
        }
    // The area has 100 * 100 = 10000 pixels, so more than half must be painted.
    EXPECT_GT (inside, 5000) << "the whole area is tinted";
}
