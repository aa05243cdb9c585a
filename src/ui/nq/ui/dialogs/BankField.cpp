/*
 * Makes a stepped slider show and read bank numbers by overriding its two conversions between
 * value and text, which pass on to static functions.
 */
#include "nq/ui/dialogs/BankField.h"

#include "nq/plugins/i18n/Format.h"

namespace nq::ui
{
BankField::BankField()
{
    setSliderStyle (juce::Slider::IncDecButtons);
    setRange (noBank, highestBank, 1.0);
    setTextBoxStyle (juce::Slider::TextBoxLeft, false, 60, 20);
    setTooltip (TRANS ("Bank (CC 0 and CC 32), 0-16383; \"no bank\" sends only the program"));
}

juce::String BankField::textForBank (double value)
{
    if (value < 0.0)
        return TRANS ("no bank");
    return plugins::i18n::format (TRANS ("Bank {number}"), { { "number", juce::String (juce::roundToInt (value)) } });
}

int BankField::bankFromText (const juce::String& text)
{
    bool anyDigit = false;
    int bank = 0;
    // "Bank 12" goes from 0 to 1 to 12. A minus sign is skipped like a letter, so "-5" gives 5,
    // and only text without digits gives noBank.
    for (auto c : text)
    {
        if (c < '0' || c > '9')
            continue;
        anyDigit = true;
        // a long run of digits stops at the top instead of overflowing
        bank = juce::jmin (highestBank, bank * 10 + (int)(c - '0'));
    }
    return anyDigit ? bank : noBank;
}

juce::String BankField::getTextFromValue (double value) { return textForBank (value); }

double BankField::getValueFromText (const juce::String& text) { return bankFromText (text); }
} // namespace nq::ui
