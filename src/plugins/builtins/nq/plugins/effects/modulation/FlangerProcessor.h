#pragma once

#include "nq/plugins/effects/modulation/ModulatedDelayProcessor.h"

namespace nq::plugins
{

/** "NQ Flanger": one short, swept, fed-back delayed copy mixed with the dry signal. */
class FlangerProcessor : public ModulatedDelayProcessor
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    FlangerProcessor();

    ui::PanelDescription describePanel() override;
};

} // namespace nq::plugins
