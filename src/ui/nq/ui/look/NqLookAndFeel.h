#pragma once

#include "nq/plugins/ui/PluginLookAndFeel.h"

namespace nq::ui
{

/** The program's look: the plug-ins' look, made the default at start-up. */
class NqLookAndFeel : public nq::plugins::ui::PluginLookAndFeel
{
public:
    /** The framework's box with its icon inside the box, in the column left of the text. */
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
};

} // namespace nq::ui
