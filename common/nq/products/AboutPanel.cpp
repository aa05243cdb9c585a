/*
 * Puts a product's About text in a read-only text box above a website link. The constructor takes
 * the wording from the static text() once, so an open panel doesn't follow later changes. show()
 * builds a panel and hands it to a call-out box that points at the clicked component.
 */
#include "nq/products/AboutPanel.h"

#include "nq/products/Maker.h"
#include "nq/products/ProductProcessor.h"
#include "nq/products/ProductTable.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/BrowserLink.h"

namespace nq::products
{
AboutPanel::WebsiteLink::WebsiteLink() : juce::HyperlinkButton (products::domain(), juce::URL (products::website()))
{
    setTooltip (juce::translate ("Opens the website in your browser"));
}

// Takes the place of the base class's own way of opening the link; toString (false) leaves out any
// GET parameters.
void AboutPanel::WebsiteLink::clicked() { plugins::ui::openInBrowser (getURL().toString (false)); }

AboutPanel::AboutPanel (const ProductProcessor& processor)
{
    textView.setMultiLine (true, true);
    textView.setReadOnly (true);
    textView.setCaretVisible (false);
    textView.setScrollbarsShown (true);
    textView.setFont (juce::Font (13.0f));
    textView.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff1a1b1e));
    textView.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    textView.setText (text (processor), false);

    addAndMakeVisible (textView);
    addAndMakeVisible (websiteLink);
    // Comes last because it leads straight to resized(), which places the two children added
    // above.
    setSize (460, 300);
}

juce::String AboutPanel::text (const ProductProcessor& processor)
{
    juce::StringArray lines;
    lines.add (productDisplayName (processor.getProductId()));
    lines.add (
        plugins::i18n::format (juce::translate ("Version {version}"), { { "version", products::productVersion() } }));
    lines.add (products::rightsNotice());
    lines.add ({});
    lines.add (juce::translate ("Built with the JUCE framework. Third-party libraries and their licences are listed "
                                "in THIRD_PARTY.md beside the program."));
    lines.addArray (processor.getCredits());
    lines.add ({});
    lines.add ("VST is a registered trademark of Steinberg Media Technologies GmbH.");
    return lines.joinIntoString ("\n");
}

void AboutPanel::show (const ProductProcessor& processor, juce::Component& target)
{
    auto* top = target.getTopLevelComponent();
    // With a parent given, the call-out box expects the target area in that parent's coordinates,
    // so the bounds are converted to the top-level component's space.
    const auto area = top->getLocalArea (&target, target.getLocalBounds());
    juce::CallOutBox::launchAsynchronously (std::make_unique<AboutPanel> (processor), area, top);
}

void AboutPanel::resized()
{
    auto area = getLocalBounds().reduced (10);
    // At 460 by 300 the inner area is 440 by 280: 22 for the link, 6 for the gap, 252 left for the
    // text.
    websiteLink.setBounds (area.removeFromBottom (std::min (area.getHeight(), 22)));
    area.removeFromBottom (std::min (area.getHeight(), 6));
    textView.setBounds (area);
}
} // namespace nq::products
