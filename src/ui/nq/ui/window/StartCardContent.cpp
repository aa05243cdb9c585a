/*
 * Gathers the text, links, colours and logos of the start card into one value and returns it. The
 * page links share one base address that ends in the language code, and the suite's entries come
 * from two parallel arrays joined by index. It keeps no state between calls, so a card built after
 * a language change takes its texts afresh from TRANS.
 */
#include "nq/ui/window/StartCardContent.h"

#include "nq/ui/dialogs/BuildInformation.h"
#include "nq/products/LogoArtwork.h"
#include "nq/products/Maker.h"

namespace nq::ui
{
namespace
{
// A middle dot with a space on either side, given as UTF-8 bytes; fromUTF8 is needed because a
// plain char literal is taken as ASCII by juce::String.
const juce::String separator = juce::String::fromUTF8 (" \xc2\xb7 ");
constexpr juce::uint32 accent = 0xff0072ec;

} // namespace

plugins::ui::StartCardInfo startCardInfo (const juce::String& languageCode)
{
    const auto& build = buildInformation();
    const auto& version = build.version;
    // Ends in a slash, so the paths added below must not begin with one: "en" and "daw/" give
    // ".../en/daw/".
    const auto base = products::website() + "/" + languageCode + "/";
    const auto bugMail = products::bugMail();
    // Carries version, commit and platform, so a mail begun from the card already names the build
    // it is about.
    const auto subject = "Tolvane " + version + " (" + build.commit + ", " + build.platform + ")";

    plugins::ui::StartCardInfo info;
    info.logo = products::drawProductLogo ("Tolvane", juce::Colour (accent));
    info.accentColour = juce::Colour (accent);
    info.title = "Tolvane";
    info.subtitle = TRANS ("The free, open DAW for Linux");
    info.versionLine =
        version + " " + build.channel + separator + build.commit + separator + build.date + separator + build.platform;
    // The subject holds spaces and brackets, so it is escaped before it joins the mailto address.
    info.links = {
        { TRANS ("Website and manual"), base + "daw/" },
        { TRANS ("What is new: changelog"), base + "changelog/daw/" },
        { TRANS ("Report a bug or an idea") + ": " + bugMail,
          "mailto:" + bugMail + "?subject=" + juce::URL::addEscapeChars (subject, true, true) },
        { NQ_SOURCE_LABEL, NQ_SOURCE_ADDRESS },
    };

    // Paired by index with the members below: a product added or moved there needs its colour at
    // the same place here, or the loop reads a wrong colour or past the end.
    const juce::Colour memberColours[] = { juce::Colour (0xffd9480f), juce::Colour (0xff2b8a3e),
                                           juce::Colour (0xffc92a2a), juce::Colour (0xff7048e8),
                                           juce::Colour (0xff868e96) };
    const std::tuple<const char*, juce::String, juce::String> members[] = {
        { "Brasko", TRANS ("Amps and effects"), base + "brasko/" },
        { "Sostavo", TRANS ("Piano"), base + "sostavo/" },
        { "Kettavo", TRANS ("Drum kit"), base + "kettavo/" },
        { "Ondrel", TRANS ("Synthesizer"), base + "ondrel/" },
        { "Corvella", TRANS ("Coming soon"), {} },
    };
    for (size_t i = 0; i < std::size (members); ++i)
    {
        const auto& [name, description, url] = members[i];
        info.members.push_back ({ name, description, url, products::drawProductLogo (name, memberColours[i]) });
    }
    info.footer = products::rightsNotice();
    info.loadingText = TRANS ("Loading...");
    info.hint = TRANS ("Click anywhere to continue");
    return info;
}
} // namespace nq::ui
