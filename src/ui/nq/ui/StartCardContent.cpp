/*
 * Builds the value the start card is filled from: logo, title, version line, links, the list of
 * members and the closing texts. startCardInfo joins the build's version, commit and day with
 * addresses made from the maker's website and the language code. The translated texts are looked
 * up during the call, so after a language change the value has to be built again.
 */
#include "nq/ui/StartCardContent.h"

#include "nq/BuildInfo.h"
#include "nq/products/LogoArtwork.h"
#include "nq/products/Maker.h"

namespace nq::ui
{
namespace
{
// The escaped bytes are the UTF-8 form of a middle dot; fromUTF8 is needed because juce::String
// reads a plain literal as ASCII.
const juce::String separator = juce::String::fromUTF8 (" \xc2\xb7 ");
const juce::String platform = "linux-x64";
constexpr juce::uint32 accent = 0xff0072ec;

/** The compiler's date as year-month-day. */
juce::String buildDay()
{
    const auto parts = juce::StringArray::fromTokens (juce::String (__DATE__), " ", "");
    const juce::StringArray months { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    if (parts.size() != 3)
        return {};
    // indexOf counts from zero, hence the + 1: "Mar" is found at 2 and comes out as "03".
    return parts[2] + "-" + juce::String (months.indexOf (parts[0]) + 1).paddedLeft ('0', 2) + "-" + parts[1].paddedLeft ('0', 2);
}

juce::String commitId()
{
    return juce::String (build::sourceRevision()).substring (0, 7);
}
} // namespace

plugins::ui::StartCardInfo startCardInfo (const juce::String& languageCode)
{
    const auto version = juce::String (build::versionNumber());
    // Ends in a slash, so the paths appended below start without one.
    const auto base = products::maker::website() + "/" + languageCode + "/";
    const auto bugMail = products::maker::bugMail();
    // Holds spaces and commas, which is why the mail link escapes it.
    const auto subject = "Tolvane " + version + " (" + commitId() + ", " + platform + ")";

    plugins::ui::StartCardInfo info;
    info.logo = products::drawProductLogo ("Tolvane", juce::Colour (accent));
    info.accentColour = juce::Colour (accent);
    info.title = "Tolvane";
    info.subtitle = TRANS ("The free, open DAW for Linux");
    info.versionLine = version + " " + NQ_RELEASE_CHANNEL + separator + commitId() + separator + buildDay() + separator + platform;
    info.links = {
        { TRANS ("Website and manual"), base + "daw/" },
        { TRANS ("What is new: changelog"), base + "changelog/daw/" },
        { TRANS ("Report a bug or an idea") + ": " + bugMail,
          "mailto:" + bugMail + "?subject=" + juce::URL::addEscapeChars (subject, true, true) },
        { NQ_SOURCE_LABEL, NQ_SOURCE_ADDRESS },
    };

    // Matched to `members` by index: a new member needs its colour at the same place, as the loop
    // below runs to the size of `members`.
    const juce::Colour memberColours[] = { juce::Colour (0xffd9480f), juce::Colour (0xff2b8a3e), juce::Colour (0xffc92a2a),
                                           juce::Colour (0xff7048e8), juce::Colour (0xff868e96) };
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
    info.footer = products::maker::rightsNotice();
    info.loadingText = TRANS ("Loading...");
    info.hint = TRANS ("Click anywhere to continue");
    return info;
}
} // namespace nq::ui
