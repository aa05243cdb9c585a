/*
 * Holds the embedded asset manifest to fixed expectations and checks it against the amp and
 * cabinet data shipped beside it. Raw JSON resources supply the version, the number of kinds and
 * the model indexes, while the store answers what it made of the manifest: kinds, ids and
 * per-asset details. The tests move from kinds to ids, then to styles, and finally to the pictures
 * that each indexed amp and cabinet needs. Adding an asset or kind means changing the totals and
 * tables here too.
 */
#include "BraskoContent.h"
#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/ampsim/artwork/VectorDocument.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace nq::ampsim
{
namespace
{
// An unknown name gives a void var, so callers check what they got before going into it.
juce::var resourceJson (const char* name)
{
    int size = 0;
    const auto* data = BraskoContent::getNamedResource (name, size);
    return data != nullptr ? juce::JSON::parse (juce::String::fromUTF8 (data, size)) : juce::var();
}

// Cuts at the first slash only: "amp-back/tweed-59" gives "tweed-59", but
// "node-icon/amp/tone-stack" gives "amp/tone-stack". An id without a slash gives an empty string.
juce::String nameOf (const juce::String& id) { return id.fromFirstOccurrenceOf ("/", false, false); }
} // namespace

TEST (AssetManifest, KindsHaveTheirSizesFlagsAndStates)
{
    struct Kind
    {
        const char* name;
        int width, height;
        bool transparent, rotates;
        // The state names joined by single spaces, so their order is checked along with the names.
        const char* states;
    };
    const Kind kinds[] = {
        { "amp-face", 1200, 300, false, false, "" },
        { "amp-back", 1200, 200, false, false, "" },
        { "amp-thumb", 160, 96, true, false, "" },
        { "cab-face", 600, 600, true, false, "" },
        { "cab-thumb", 96, 96, true, false, "" },
        { "pedal-face", 200, 340, true, false, "" },
        { "pedal-face-wide", 300, 340, true, false, "" },
        { "pedal-face-treadle", 220, 380, true, false, "" },
        { "pedal-thumb", 72, 96, true, false, "" },
        { "pedal-template", 200, 340, true, false, "" },
        { "knob", 64, 64, true, true, "" },
        { "knob-shadow", 64, 64, true, false, "" },
        { "switch", 24, 40, true, false, "up down" },
        { "lamp", 32, 32, true, false, "off on" },
        { "led", 16, 16, true, false, "off on" },
        { "footswitch", 56, 56, true, false, "up down" },
        { "texture", 512, 512, false, false, "" },
        { "node-icon", 96, 96, true, false, "" },
        { "builder-background", 512, 512, false, false, "" },
        { "brand", 240, 64, true, false, "" },
    };
    const auto manifest = resourceJson ("assets_manifest_json");
    EXPECT_EQ ((int)manifest["version"], 2);
    EXPECT_EQ ((int)manifest["scale"], 2);
    ASSERT_NE (manifest["kinds"].getDynamicObject(), nullptr);
    // The table has 20 rows as well; the count catches a kind added to the manifest without a row
    // here.
    EXPECT_EQ (manifest["kinds"].getDynamicObject()->getProperties().size(), 20);

    RigAssetStore store;
    for (const auto& k : kinds)
    {
        const auto* kind = store.findKind (k.name);
        ASSERT_NE (kind, nullptr) << k.name;
        EXPECT_EQ (kind->width, k.width) << k.name;
        EXPECT_EQ (kind->height, k.height) << k.name;
        EXPECT_EQ (kind->transparent, k.transparent) << k.name;
        EXPECT_EQ (kind->rotates, k.rotates) << k.name;
        EXPECT_EQ (kind->states.joinIntoString (" "), k.states) << k.name;
        EXPECT_TRUE (kind->title.isNotEmpty()) << k.name;
    }
}

TEST (AssetManifest, ListsEveryAssetOnceInItsFolder)
{
    RigAssetStore store;
    const auto ids = store.getAssetIds();
    EXPECT_EQ (ids.size(), 401);
    // A set drops repeats, so an equal size proves that no id is listed twice.
    EXPECT_EQ (std::set<juce::String> (ids.begin(), ids.end()).size(), 401u);

    std::map<juce::String, int> counts;
    for (const auto& id : ids)
    {
        const auto* kind = store.kindOf (id);
        ASSERT_NE (kind, nullptr) << id;
        ++counts[kind->name];
        const auto folder = id.upToFirstOccurrenceOf ("/", false, false);
        // The plain, wide and treadle pedal kinds share one folder. An asset of kind
        // "pedal-face-wide" is therefore expected under "pedal-face/", while other kinds use their
        // own name.
        const auto expected = kind->name.startsWith ("pedal-face") ? juce::String ("pedal-face") : kind->name;
        EXPECT_EQ (folder, expected) << id;
        // Node icons have one more folder level, amp or fx; in the other kinds a second slash is
        // an error.
        if (kind->name == "node-icon")
            EXPECT_TRUE (id.startsWith ("node-icon/amp/") || id.startsWith ("node-icon/fx/")) << id;
        else
            EXPECT_FALSE (nameOf (id).containsChar ('/')) << id;
    }
    // The counts add up to the 401 ids above. The 86 pedal thumbs are one for each of the 68 + 14
    // + 3 faces, plus the custom pedal.
    const std::map<juce::String, int> expected {
        { "amp-face", 25 },
        { "amp-thumb", 25 },
        { "amp-back", 25 },
        { "cab-face", 12 },
        { "cab-thumb", 12 },
        { "pedal-face", 68 },
        { "pedal-face-wide", 14 },
        { "pedal-face-treadle", 3 },
        { "pedal-thumb", 86 },
        { "pedal-template", 4 },
        { "knob", 9 },
        { "knob-shadow", 9 },
        { "switch", 3 },
        { "lamp", 5 },
        { "led", 4 },
        { "footswitch", 2 },
        { "texture", 12 },
        { "node-icon", 80 },
        { "builder-background", 2 },
        { "brand", 1 },
    };
    // Comparing whole maps also fails on a kind that is missing or not expected.
    EXPECT_EQ (counts, expected);
}

TEST (AssetManifest, StylesAreWellFormedAndRepeatedByTilesBacksAndShadows)
{
    RigAssetStore store;
    // Passed to parseColour as the fallback, so getting it back means that the text was not read
    // as a colour. No style may use this exact value.
    const juce::Colour sentinel (0x01020304);
    for (const auto& id : store.getAssetIds())
    {
        const auto info = store.getAssetInfo (id);
        const auto status = info["status"].toString();
        EXPECT_TRUE (status == "vorhanden" || status == "geplant") << id;
        EXPECT_TRUE ((int)info["priority"] >= 1 && (int)info["priority"] <= 3) << id;
        EXPECT_TRUE (info["subject"].toString().isNotEmpty()) << id;
        EXPECT_EQ (info.hasProperty ("style"), !id.startsWith ("node-icon/")) << id;
        // These keys are optional; only the ones present have to parse.
        for (const auto* key : { "colour", "panel", "accent", "label" })
            if (info["style"].hasProperty (key))
            {
                EXPECT_NE (vectors::parseColour (info["style"][key], sentinel), sentinel) << id << " " << key;
            }
    }

    // Each pair maps a derived asset to its source by swapping the prefix: "amp-back/tweed-59"
    // must repeat the style of "amp-face/tweed-59". The custom pedal thumb is left out of the
    // comparison.
    const std::pair<const char*, const char*> repeats[] = {
        { "amp-thumb/", "amp-face/" }, { "amp-back/", "amp-face/" },      { "cab-thumb/", "cab-face/" },
        { "knob-shadow/", "knob/" },   { "pedal-thumb/", "pedal-face/" },
    };
    for (const auto& [copy, face] : repeats)
        for (const auto& id : store.getAssetIds())
            if (id.startsWith (copy) && id != "pedal-thumb/custom-pedal")
            {
                // Compared as JSON text, so the order of the properties has to agree too.
                EXPECT_EQ (juce::JSON::toString (store.getAssetInfo (id)["style"]),
                           juce::JSON::toString (store.getAssetInfo (face + nameOf (id))["style"]))
                    << id;
            }
}

TEST (AssetManifest, EveryAmpAndCabinetHasItsPictures)
{
    RigAssetStore store;
    const auto ampIds = resourceJson ("amps_index_json");
    // Also guards the loop: a var that is not an array has size 0, and its getArray would be null.
    ASSERT_EQ (ampIds.size(), 24);
    for (const auto& model : *ampIds.getArray())
    {
        for (const auto* kind : { "amp-face/", "amp-thumb/", "amp-back/" })
            EXPECT_TRUE (store.contains (kind + model.toString())) << model.toString();
        // Resource names use underscores, so a model "tweed-59" is looked up as
        // "amps_tweed_59_json".
        const auto record =
            resourceJson ((("amps_" + model.toString().replaceCharacter ('-', '_')) + "_json").toRawUTF8());
        // A face need not name every control; an absent entry reads as an empty string and is
        // passed over.
        for (const auto* control : { "knob", "lamp", "switch" })
            if (const auto asset = record["face"][control].toString(); asset.isNotEmpty())
            {
                EXPECT_TRUE (store.contains (asset)) << model.toString() << " " << asset;
            }
    }
    EXPECT_TRUE (store.contains ("amp-face/custom"));
    EXPECT_TRUE (store.contains ("amp-face/quartz-100"));

    const auto cabIds = resourceJson ("cabs_index_json");
    ASSERT_GT (cabIds.size(), 0);
    for (const auto& cab : *cabIds.getArray())
    {
        // An index entry may be a plain id or an object with an "id" property.
        const auto id = cab.isString() ? cab.toString() : cab["id"].toString();
        EXPECT_TRUE (store.contains ("cab-face/" + id)) << id;
        EXPECT_TRUE (store.contains ("cab-thumb/" + id)) << id;
    }
}
} // namespace nq::ampsim
