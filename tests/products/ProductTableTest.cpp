/*
 * Checks what a product id leads to: display name, colour, logo, the contents of the start card
 * and the about text, and then the two components that show some of it, the about panel and the
 * clickable logo. The id is the key throughout, and ids without branding have defined fallbacks
 * instead of failing. Start card texts follow the installed language, while the language code
 * passed in goes into the web addresses. Expected values that depend on the build, such as version
 * and website, come from the same helpers as the code under test.
 */
#include "LanguageFixture.h"
#include "TestProduct.h"

#include "nq/products/AboutPanel.h"
#include "nq/products/Maker.h"
#include "nq/products/ProductLogo.h"
#include "nq/products/ProductStartCard.h"
#include "nq/products/ProductTable.h"

#include <gtest/gtest.h>

namespace
{
using namespace nq::products;

class ProductTable : public nq::test::LanguageFixture
{
};

TEST_F (ProductTable, NamesColoursAndLogosByProductId)
{
    // An id without a display name of its own comes back unchanged, which is why "unknown" and the
    // capitalised "Brasko" map to themselves. "tolvane" stays in lower case here too, although its
    // start card is titled "Tolvane".
    const std::pair<const char*, const char*> names[] = { { "brasko", "Brasko" },   { "sostavo", "Sostavo" },
                                                          { "kettavo", "Kettavo" }, { "corvella", "Corvella" },
                                                          { "ondrel", "Ondrel" },   { "tolvane", "tolvane" },
                                                          { "Brasko", "Brasko" },   { "unknown", "unknown" } };
    for (const auto& [id, name] : names)
        EXPECT_EQ (productDisplayName (id), name) << id;

    EXPECT_EQ (productColour ("brasko"), juce::Colour (0xffd74646));
    // Ids without a colour of their own share one default, and "tolvane" has that same colour.
    EXPECT_EQ (productColour ("unknown"), juce::Colour (0xff0072ec));
    EXPECT_EQ (productColour ("unknown"), productColour ("tolvane"));

    for (const auto& row : brandingTable())
    {
        const auto logo = productLogo (row.productId);
        EXPECT_TRUE (logo.isValid()) << row.productId;
        // Comparing two juce::Image objects compares the pixel data they refer to, not the pixels.
        // Equality therefore shows that the second call returned the same picture and did not
        // decode it again.
        EXPECT_EQ (logo, productLogo (row.productId)) << "made once and shared";
    }
    EXPECT_FALSE (productLogo ("unknown").isValid());
    // The logo lookup is case-sensitive: "brasko" finds a picture, "BRASKO" does not.
    EXPECT_FALSE (productLogo ("BRASKO").isValid());
}

TEST_F (ProductTable, StartCardOfAProductLinksItsPagesAndTheOtherProducts)
{
    // The "de" argument shows up in the links below, but the texts stay English because no German
    // table has been applied in this test.
    const auto info = productStartCardInfo ("brasko", "de");
    const auto base = nq::products::website() + "/de/";

    EXPECT_EQ (info.title, "Brasko");
    EXPECT_EQ (info.subtitle, "Amps, pedals and cabinets, calculated from their circuits");
    EXPECT_EQ (info.accentColour, juce::Colour (0xffd74646));
    EXPECT_TRUE (info.logo.isValid());
    EXPECT_EQ (info.versionLine, "Version " + nq::products::productVersion() +
                                     juce::String::fromUTF8 (" · VST3 · Linux · ") + nq::products::buildDate());
    // The expected line above uses the same helpers, so an empty version would go unnoticed there.
    // It would leave two spaces side by side after "Version", which this catches.
    EXPECT_FALSE (info.versionLine.contains ("  "));

    // A fatal check, because the lines below index the links directly.
    ASSERT_EQ (info.links.size(), 4u);
    EXPECT_EQ (info.links[0].label, "Brasko on the website");
    EXPECT_EQ (info.links[0].url, base + "brasko/");
    EXPECT_EQ (info.links[1].label, "What is new: changelog");
    EXPECT_EQ (info.links[1].url, base + "changelog/brasko/");
    EXPECT_EQ (info.links[2].label, "Report a bug or an idea: " + nq::products::bugMail());
    const auto mail = info.links[2].url;
    EXPECT_TRUE (mail.startsWith ("mailto:" + nq::products::bugMail() + "?subject="));
    const auto subject = mail.fromFirstOccurrenceOf ("?subject=", false, false);
    // Spaces and commas have to be percent-encoded for the subject to survive in a mailto address,
    // while the bracket may stay as it is. Undoing the escapes must give back the readable
    // subject.
    EXPECT_FALSE (subject.containsAnyOf (" ,"));
    EXPECT_TRUE (subject.contains ("(VST3"));
    EXPECT_EQ (juce::URL::removeEscapeChars (subject), "Brasko " + nq::products::productVersion() + " (VST3, Linux)");
    EXPECT_EQ (info.links[3].label, nq::products::domain());
    EXPECT_EQ (info.links[3].url, base);

    EXPECT_EQ (info.membersHeading, "More from RI Zazov");
    // The card's own product is left out of this list. Tolvane's entry leads to "daw/" and not to
    // a page named after its id, and Corvella has an empty address, so it is listed without a
    // link.
    const std::tuple<const char*, const char*, juce::String> members[] = {
        { "Tolvane", "The free DAW", base + "daw/" },
        { "Kettavo", "Drum kit", base + "kettavo/" },
        { "Sostavo", "Piano", base + "sostavo/" },
        { "Ondrel", "Synthesizer", base + "ondrel/" },
        { "Corvella", "Coming soon", juce::String() }
    };
    ASSERT_EQ (info.members.size(), std::size (members));
    for (size_t i = 0; i < info.members.size(); ++i)
    {
        const auto& [name, text, url] = members[i];
        EXPECT_EQ (info.members[i].name, name);
        EXPECT_EQ (info.members[i].description, text);
        EXPECT_EQ (info.members[i].url, url);
        EXPECT_TRUE (info.members[i].image.isValid());
    }

    EXPECT_EQ (info.footer, nq::products::rightsNotice());
    EXPECT_EQ (info.loadingText, "Loading...");
    EXPECT_EQ (info.hint, "Click anywhere to continue");
}

// With an unknown id there is no own row to leave out, so the member list is as long as the
// branding table. The title and the first link fall back to the id itself.
TEST_F (ProductTable, StartCardOfAnUnknownIdHasNoBrandingButListsEveryProduct)
{
    const auto info = productStartCardInfo ("nobody", "en");

    EXPECT_FALSE (info.logo.isValid());
    EXPECT_EQ (info.accentColour, juce::Colour (0xff0072ec));
    EXPECT_EQ (info.title, "nobody");
    EXPECT_TRUE (info.subtitle.isEmpty());
    EXPECT_EQ (info.members.size(), brandingTable().size());
    EXPECT_EQ (info.links[0].url, nq::products::website() + "/en/nobody/");
}

TEST_F (ProductTable, StartCardTextsFollowTheInstalledLanguage)
{
    storeLanguage ("de");
    // No product table is passed in, so the German texts expected below come from the shared
    // tables. They must be installed before the card info is made, since the info holds finished
    // strings.
    applySharedLanguage (productTranslations ({}));

    const auto info = productStartCardInfo ("tolvane", sharedLanguageCode());

    EXPECT_EQ (info.title, "Tolvane");
    EXPECT_EQ (info.subtitle, "Die kostenlose, offene DAW für Linux");
    EXPECT_EQ (info.links[0].label, "Tolvane auf der Website");
    EXPECT_EQ (info.links[0].url, nq::products::website() + "/de/tolvane/");
    EXPECT_EQ (info.membersHeading, "Mehr von RI Zazov");
    EXPECT_EQ (info.members.front().name, "Brasko");
    EXPECT_EQ (info.members.front().description, "Amps und Effekte");
    EXPECT_EQ (info.loadingText, juce::String::fromUTF8 ("Lädt …"));
}

TEST_F (ProductTable, AboutTextPutsTheProductsCreditsBeforeTheTrademarkLine)
{
    nq::test::TestProduct product ({}, "kettavo");
    product.credits = { "Measured drums: someone, CC BY 4.0", "Cymbals: someone else, CC0" };

    const auto lines = juce::StringArray::fromLines (AboutPanel::text (product));

    // Name, version, rights notice, blank, the JUCE line, two credits, blank and trademark line: 3
    // + 1 + 1 + 2 + 1 + 1 = 9. Another credit would move the last two lines down.
    ASSERT_EQ (lines.size(), 9);
    EXPECT_EQ (lines[0], "Kettavo");
    EXPECT_EQ (lines[1], "Version " + nq::products::productVersion());
    EXPECT_EQ (lines[2], nq::products::rightsNotice());
    EXPECT_TRUE (lines[2].contains (nq::products::name()));
    EXPECT_TRUE (lines[3].isEmpty());
    EXPECT_TRUE (lines[4].contains ("JUCE"));
    EXPECT_TRUE (lines[4].contains ("THIRD_PARTY.md"));
    EXPECT_EQ (lines[5], product.credits[0]);
    EXPECT_EQ (lines[6], product.credits[1]);
    EXPECT_TRUE (lines[7].isEmpty());
    EXPECT_EQ (lines[8], "VST is a registered trademark of Steinberg Media Technologies GmbH.");
}

TEST_F (ProductTable, AboutPanelShowsItsTextAboveTheWebsiteLink)
{
    nq::test::TestProduct product;
    AboutPanel panel (product);

    // The layout adds up as a margin of 10, text of 252, a gap of 6, a link of 22 and a margin of
    // 10, which is 300. Across, 460 less two margins leaves 440.
    EXPECT_EQ (panel.getWidth(), 460);
    EXPECT_EQ (panel.getHeight(), 300);
    EXPECT_EQ (panel.getTextView().getBounds(), juce::Rectangle<int> (10, 10, 440, 252));
    EXPECT_EQ (panel.getWebsiteLink().getBounds(), juce::Rectangle<int> (10, 268, 440, 22));
    EXPECT_TRUE (panel.getTextView().isReadOnly());
    EXPECT_EQ (panel.getTextView().getText(), AboutPanel::text (product));
    EXPECT_EQ (panel.getWebsiteLink().getURL().toString (false), nq::products::website());

    // Two margins of 10 already exceed 15, so nothing is left for the children. Their heights must
    // stop at 0 and not turn negative.
    panel.setSize (15, 15);
    EXPECT_EQ (panel.getWebsiteLink().getHeight(), 0);
    EXPECT_EQ (panel.getTextView().getHeight(), 0);
}

TEST_F (ProductTable, LogoDrawsInABandTwoPixelsInsideItsHeight)
{
    ProductLogo logo ("sostavo");
    logo.setSize (200, 20);

    // At a height of 20 the band runs from 2 to 18. The picture starts at the left edge and does
    // not stretch over the full 200 pixels.
    const auto area = logo.imageArea();
    EXPECT_FLOAT_EQ (area.getX(), 0.0f);
    EXPECT_FLOAT_EQ (area.getY(), 2.0f);
    EXPECT_FLOAT_EQ (area.getHeight(), 16.0f);
    EXPECT_LT (area.getWidth(), 200.0f);

    // A scale of 1 makes one picture row equal one component row, so rows 0, 1, 18 and 19 are the
    // ones outside the band, and row 10 lies in its middle.
    const auto picture = logo.createComponentSnapshot (logo.getLocalBounds(), true, 1.0f);
    auto rowIsEmpty = [&picture] (int y)
    {
        for (int x = 0; x < picture.getWidth(); ++x)
            if (picture.getPixelAt (x, y).getAlpha() != 0)
                return false;
        return true;
    };
    EXPECT_TRUE (rowIsEmpty (0) && rowIsEmpty (1) && rowIsEmpty (18) && rowIsEmpty (19));
    EXPECT_FALSE (rowIsEmpty (10));
    EXPECT_EQ (logo.getTooltip(), "About Sostavo: version, links and feedback");
}

TEST_F (ProductTable, LogoRunsItsActionOnlyForAReleaseInside)
{
    ProductLogo logo ("brasko");
    logo.setSize (100, 30);
    int clicks = 0;

    // Calls the handler directly with a hand-made event. The press position stays at (10, 10),
    // inside the logo, so the outcome depends on where the button is released.
    auto release = [&logo] (float x, float y)
    {
        const auto now = juce::Time::getCurrentTime();
        logo.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, {}, 0.0f, 0.0f,
                                        0.0f, 0.0f, 0.0f, &logo, &logo, now, { 10.0f, 10.0f }, now, 1, false));
    };

    // Calling an empty std::function throws, so the logo has to check for an action first.
    release (10.0f, 10.0f); // no action set
    logo.onClick = [&clicks] { ++clicks; };
    release (10.0f, 10.0f);
    release (150.0f, 10.0f);
    release (10.0f, -3.0f);

    // Of the three releases after the action is set, (10, 10) lies inside the 100 by 30 logo, x =
    // 150 is past its right edge and y = -3 is above it.
    EXPECT_EQ (clicks, 1);
}
} // namespace
