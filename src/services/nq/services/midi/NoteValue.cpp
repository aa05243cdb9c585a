/*
 * Converts a division and kind into a length in beats and into labels, and enumerates the standard
 * values.
 */
#include "nq/services/midi/NoteValue.h"

#include "nq/plugins/i18n/Format.h"

namespace nq::services
{
double NoteValue::beats() const
{
    // A whole note is four beats, so 1/8 gives 0.5, dotted 0.75 and triplet 1/3. A division of 0
    // or less counts as 4.
    const double plain = 4.0 / (division > 0 ? division : 4);
    if (kind == 1)
        return plain * 1.5;
    if (kind == 2)
        return plain * 2.0 / 3.0;
    return plain;
}

juce::String NoteValue::name() const
{
    const auto note = "1/" + juce::String (division);
    if (kind == 1)
        return plugins::i18n::format (TRANS ("{note} dotted"), { { "note", note } });
    if (kind == 2)
        return plugins::i18n::format (TRANS ("{note} triplet"), { { "note", note } });
    return note;
}

juce::String NoteValue::shortName() const
{
    auto text = "1/" + juce::String (division);
    if (kind == 1)
        text << ".";
    else if (kind == 2)
        text << "T";
    return text;
}

juce::Array<NoteValue> NoteValue::all()
{
    juce::Array<NoteValue> values;
    // Doubling gives eight divisions, ordered 1/1 plain, dotted, triplet, then 1/2.
    for (int division = 1; division <= 128; division *= 2)
        for (int kind = 0; kind < 3; ++kind)
            values.add ({ division, kind });
    return values;
}
} // namespace nq::services
