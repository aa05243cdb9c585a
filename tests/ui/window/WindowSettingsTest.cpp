/*
 * Covers the start card and the language choice. The card's content is built for a language code
 * and checked field by field, then shown on a real card to see that a link is drawn where it can
 * be clicked. The language test works on the shared settings file itself, so it deletes that file
 * before and after, and follows when a choice writes to it and when it shows a notice.
 */
#include "nq/ui/plugins/PluginManagerWindow.h"
#include "nq/ui/window/StartCardContent.h"
#include "nq/ui/window/WindowSettings.h"

#include "DialogAlerts.h"
#include "nq/test/Snapshots.h"

#include "nq/plugins/ui/StartCard.h"

#include "nq/plugins/i18n/SharedSettings.h"
#include "nq/products/Maker.h"

#include <gtest/gtest.h>

namespace nq::test
{
TEST (StartCardContent, LinksFollowTheLanguageCodeAndTheVersionLineHasFourParts)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto site = nq::products::website();
    for (const juce::String code : { "en", "de" })
    {
        SCOPED_TRACE (code);
        const auto info = ui::startCardInfo (code);
        EXPECT_EQ (info.title, "Tolvane");
        EXPECT_EQ (info.subtitle, "The free, open DAW for Linux");
        ASSERT_EQ (info.links.size(), 4u);
        EXPECT_EQ (info.links[0].url, site + "/" + code + "/daw/");
        EXPECT_EQ (info.links[1].url, site + "/" + code + "/changelog/daw/");
        // The subject is percent-encoded, so the space after the name appears as %20.
        EXPECT_TRUE (info.links[2].url.startsWith ("mailto:" + nq::products::bugMail() + "?subject=Tolvane%20"))
            << info.links[2].url;
        EXPECT_TRUE (info.links[2].url.endsWith ("linux-x64)")) << info.links[2].url;
        EXPECT_TRUE (info.links[3].url.startsWith ("https://"));
        ASSERT_EQ (info.members.size(), 5u);
        // The first four members have a page on the site in the chosen language; the fifth is
        // listed by name without a link.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_TRUE (info.members[i].url.startsWith (site + "/" + code + "/")) << info.members[i].name;
        EXPECT_EQ (info.members[4].name, "Corvella");
        EXPECT_TRUE (info.members[4].url.isEmpty());
        EXPECT_TRUE (info.logo.isValid());
        EXPECT_EQ (info.accentColour, juce::Colour (0xff0072ec));

        // The two bytes are the UTF-8 form of the middle dot, U+00B7, which separates the parts.
        const auto parts = juce::StringArray::fromTokens (info.versionLine, juce::String::fromUTF8 ("\xc2\xb7"), "");
        ASSERT_EQ (parts.size(), 4) << info.versionLine;
        EXPECT_EQ (juce::StringArray::fromTokens (parts[0].trim(), " ", "").size(), 2) << "version and channel";
        // The third part has the shape of a date such as 2026-12-12: three pieces between hyphens,
        // ten characters in all.
        EXPECT_EQ (juce::StringArray::fromTokens (parts[2].trim(), "-", "").size(), 3) << parts[2];
        EXPECT_EQ (parts[2].trim().length(), 10) << parts[2];
        EXPECT_EQ (parts[3].trim(), "linux-x64");
        // The pointer steps through decoded characters, not bytes, so the dot is seen as the
        // single value 0xb7. Apart from it only ASCII may occur.
        for (auto c = info.versionLine.getCharPointer(); !c.isEmpty(); ++c)
            EXPECT_TRUE (*c < 0x80 || *c == 0xb7);
    }
}

TEST (StartCardContent, ShowsOnTheCard)
{
    juce::ScopedJuceInitialiser_GUI gui;
    plugins::ui::StartCard card (ui::startCardInfo ("de"));
    // The link bounds and the snapshot depend on the layout, so the card needs its size first.
    card.setSize (1280, 800);
    card.open (false);
    EXPECT_EQ (card.urlAt (card.getLinkBounds().at (0).getCentre()), nq::products::website() + "/de/daw/");
    const auto image = card.createComponentSnapshot (card.getLocalBounds());
    EXPECT_TRUE (saveSnapshot (image, "start-card"));
    EXPECT_GT (nq::test::inkShare (image, card.getLinkBounds().at (0)), 0.02)
        << "the link is written where it is clicked";
}

TEST (LanguageChoice, WritesOnlyAChangeAndSaysItCountsFromTheNextStart)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto file = plugins::i18n::SharedSettings::defaultFile();
    file.deleteFile();
    juce::StringArray errors;
    auto sink = [&errors] (const juce::String& e) { errors.add (e); };

    // The test home's system language is English: choosing it writes nothing.
    if (ui::languageCode() == "en")
    {
        // Runs only if "en" is already in force, because choosing it would otherwise be a real
        // change and write the file.
        ui::chooseLanguage (0, sink);
        EXPECT_FALSE (file.exists());
    }
    // Index 1 is the one that leads to "de" below; index 2 must leave the settings untouched.
    ui::chooseLanguage (2, sink);
    EXPECT_FALSE (file.exists());

    ui::chooseLanguage (1, sink);
    EXPECT_TRUE (errors.isEmpty());
    EXPECT_EQ (ui::languageCode(), "de");
    const auto boxes = alertsTitled ("Deutsch");
    ASSERT_EQ (boxes.size(), 1);
    EXPECT_TRUE (alertText (*boxes[0]).startsWith ("The new language takes effect the next time Tolvane starts."));
    dismissAlerts ("Deutsch");

    // Both are compared because each can miss something: a rewrite with the same content keeps the
    // text, and one within the clock's resolution may keep the time.
    const auto written = file.getLastModificationTime();
    const auto text = file.loadFileAsString();
    ui::chooseLanguage (1, sink);
    EXPECT_EQ (file.loadFileAsString(), text);
    EXPECT_EQ (file.getLastModificationTime(), written);
    EXPECT_TRUE (alertsTitled ("Deutsch").isEmpty());
    file.deleteFile();
}
} // namespace nq::test
