#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::ui
{
/** The bank number sent to an external MIDI device (-1 = no bank): a field with increment and
    decrement buttons whose text is "no bank" or "Bank <n>", and which reads back whatever
    digits the user typed. Message thread only. */
class BankField : public juce::Slider
{
public:
    static constexpr int noBank = -1;
    static constexpr int highestBank = 16383;

    BankField();

    /** "no bank" below 0, otherwise "Bank <n>" (translated). */
    static juce::String textForBank (double value);
    /** The number formed by the text's digits 0-9 alone (held to the highest bank), or noBank
        when it has none. */
    static int bankFromText (const juce::String& text);

    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;
};
} // namespace nq::ui
