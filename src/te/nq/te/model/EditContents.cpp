/*
 * Counts the tracks, plug-ins and clips in an edit's XML and turns a count above its maximum into
 * an error naming that limit and the path. The check runs the count first and works from its
 * result alone, so nothing has to be built from the XML to refuse it.
 */
#include "nq/te/model/EditContents.h"

#include <vector>

namespace nq::te
{
namespace
{
bool isOneOf (const juce::XmlElement& e, std::initializer_list<const char*> tags)
{
    for (const auto* tag : tags)
        if (e.hasTagName (tag))
            return true;
    return false;
}
} // namespace

EditContents countEditContents (const juce::XmlElement& edit)
{
    EditContents counted;
    // A stack of its own: the framework's parser allowed the depth, a walk need not recurse it again.
    std::vector<const juce::XmlElement*> pending { &edit };
    // Children are pushed whatever their parent is, so clips inside tracks and tracks inside
    // folder tracks are counted too. The visiting order does not affect counts that stay within
    // the maximums.
    while (!pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();
        if (isOneOf (*element, { "TRACK", "FOLDERTRACK" }))
            ++counted.tracks;
        else if (element->hasTagName ("PLUGIN"))
            ++counted.plugins;
        else if (isOneOf (*element, { "AUDIOCLIP", "MIDICLIP", "MARKERCLIP", "STEPCLIP", "EDITCLIP", "CHORDCLIP",
                                      "ARRANGERCLIP" }))
            ++counted.clips;
        // Passing one maximum ends the whole walk: the 1001st track stops it, and the other counts
        // are then partial.
        if (counted.tracks > maxEditContents.tracks || counted.plugins > maxEditContents.plugins ||
            counted.clips > maxEditContents.clips)
            break;
        for (const auto* child = element->getFirstChildElement(); child != nullptr; child = child->getNextElement())
            pending.push_back (child);
    }
    return counted;
}

core::Result<void> checkEditContents (const juce::XmlElement& edit, const juce::String& path)
{
    const auto counted = countEditContents (edit);
    const auto refuse = [&path] (const char* text, int limit)
    {
        // The text is translated with {limit} still in it, so the lookup key does not depend on
        // the number.
        const auto message = juce::translate (text).replace ("{limit}", juce::String (limit)) + ": " + path;
        return core::fail (core::ErrorCode::unsupportedContent, message.toStdString());
    };
    // An element raises one count at most and the walk stops at the first excess, so no more than
    // one of these tests can hold.
    if (counted.tracks > maxEditContents.tracks)
        return refuse ("The project holds more tracks than the program can play (at most {limit})",
                       maxEditContents.tracks);
    if (counted.plugins > maxEditContents.plugins)
        return refuse ("The project holds more plug-ins than the program can play (at most {limit})",
                       maxEditContents.plugins);
    if (counted.clips > maxEditContents.clips)
        return refuse ("The project holds more clips than the program can play (at most {limit})",
                       maxEditContents.clips);
    return {};
}
} // namespace nq::te
