/*
 * Builds the start card's content from the branding table and keeps the card laid over its editor.
 * Content is a plain value made by productStartCardInfo, once at construction and again at each
 * show, so it follows the language. ProductStartCard listens to the editor to learn when it gets a
 * window and when its size changes. Editor and processor are held by reference and must outlive
 * it.
 */
#include "nq/products/ProductStartCard.h"

#include "nq/products/Maker.h"
#include "nq/products/ProductProcessor.h"
#include "nq/products/ProductTable.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/i18n/LanguageSetting.h"

namespace nq::products
{
namespace
{
const juce::String separator = juce::String::fromUTF8 (" \xc2\xb7 ");

juce::String pluginFormat()
{
    // Every wrapper type other than standalone is reported as VST3.
    return juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone ? "Standalone"
                                                                                                     : "VST3";
}

juce::String titleFor (const juce::String& productId)
{
    // The suite itself has no row among the display names, so the lookup would return its bare id.
    return productId == "tolvane" ? juce::String ("Tolvane") : productDisplayName (productId);
}

juce::String bugReportAddress (const juce::String& title)
{
    const auto subject = title + " " + products::productVersion() + " (" + pluginFormat() + ", Linux)";
    // Escaped as a parameter so that spaces and commas survive in the link: " (VST3, Linux)"
    // becomes "%20(VST3%2C%20Linux)".
    return "mailto:" + products::bugMail() + "?subject=" + juce::URL::addEscapeChars (subject, true, true);
}
} // namespace

juce::String sharedLanguageCode()
{
    using namespace plugins::i18n;
    return toCode (LanguageSetting (SharedSettings (SharedSettings::defaultFile())).resolve());
}

plugins::ui::StartCardInfo productStartCardInfo (const juce::String& productId, const juce::String& languageCode)
{
    using plugins::i18n::format;
    // The language code only picks the site's folder, as in "/de/ondrel/"; the texts come from the
    // translation installed at the time of the call, so both should name the same language.
    const auto base = products::website() + "/" + languageCode + "/";
    const auto title = titleFor (productId);
    const auto branding = findBranding (productId);

    plugins::ui::StartCardInfo info;
    info.logo = productLogo (productId);
    info.accentColour = productColour (productId);
    info.title = title;
    info.subtitle = branding ? juce::translate (branding->longText) : juce::String();
    info.versionLine = format (juce::translate ("Version {version}"), { { "version", products::productVersion() } }) +
                       separator + pluginFormat() + separator + "Linux" + separator + products::buildDate();

    info.links = {
        { format (juce::translate ("{name} on the website"), { { "name", title } }), base + productId + "/" },
        { juce::translate ("What is new: changelog"), base + "changelog/" + productId + "/" },
        { juce::translate ("Report a bug or an idea") + ": " + products::bugMail(), bugReportAddress (title) },
        { products::domain(), base },
    };

    info.membersHeading = juce::translate ("More from RI Zazov");
    for (const auto& row : brandingTable())
    {
        const juce::String id (row.productId);
        if (id == productId)
            continue;

        const juce::String webPath (row.webPath);
        // An empty web path must give an empty link, as for "corvella"; joined to base it would
        // point at the site's front page.
        info.members.push_back ({ titleFor (id), juce::translate (row.shortText),
                                  webPath.isEmpty() ? juce::String() : base + webPath, productLogo (id) });
    }

    info.footer = products::rightsNotice();
    info.loadingText = juce::translate ("Loading...");
    info.hint = juce::translate ("Click anywhere to continue");
    return info;
}

ProductStartCard::ProductStartCard (juce::Component& editorToCover, const ProductProcessor& product)
    : editor (editorToCover), processor (product),
      card (productStartCardInfo (product.getProductId(), sharedLanguageCode()))
{
    // Added hidden; the card appears only through show.
    editor.addChildComponent (card);
    card.setBounds (editor.getLocalBounds());
    editor.addComponentListener (this);
}

ProductStartCard::~ProductStartCard()
{
    // The editor outlives this object, so it must not keep a pointer to the listener or the card.
    editor.removeComponentListener (this);
    editor.removeChildComponent (&card);
}

void ProductStartCard::show (bool animated)
{
    // Rebuilt every time: the language may have changed since the editor opened.
    card.setInfo (productStartCardInfo (processor.getProductId(), sharedLanguageCode()));
    card.setBounds (editor.getLocalBounds());
    card.open (animated);
}

void ProductStartCard::componentParentHierarchyChanged (juce::Component&)
{
    // The hierarchy also changes when the editor joins a parent that is not on screen yet; without
    // a peer the one automatic opening would be spent unseen.
    if (shownOnce || editor.getPeer() == nullptr)
        return;

    // Set before show, so a further hierarchy change during it cannot open the card again.
    shownOnce = true;
    show (true);
}

void ProductStartCard::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // The card's bounds are relative to the editor, so a pure move needs nothing.
    if (wasResized)
        card.setBounds (editor.getLocalBounds());
}
} // namespace nq::products
