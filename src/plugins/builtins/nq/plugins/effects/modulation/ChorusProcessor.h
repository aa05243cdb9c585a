#pragma once

#include "nq/plugins/effects/modulation/ModulatedDelayProcessor.h"

namespace nq::plugins
{

/** "NQ Chorus": three slowly wavering delayed copies mixed with the dry signal. */
class ChorusProcessor : public ModulatedDelayProcessor
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    ChorusProcessor();

    ui::PanelDescription describePanel() override;
};

} // namespace nq::plugins
