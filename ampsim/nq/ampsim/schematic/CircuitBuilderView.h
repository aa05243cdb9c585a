#pragma once

#include "nq/ampsim/schematic/BuilderDomain.h"

#include "nq/products/ui/AssetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace nq::ampsim
{
class AmpSimProcessor;

/** The board of a builder. This build shows the builder's title and its "Back to the rig"
    button; the board itself comes with the circuit views. */
class CircuitBuilderView : public juce::Component
{
public:
    std::function<void()> onClose;

    CircuitBuilderView (AmpSimProcessor& processor, std::unique_ptr<BuilderDomain> domain,
                        const plugins::ui::AssetLibrary& assets);

    const BuilderDomain& getDomain() const noexcept { return *domain; }
    juce::Button& getCloseButton() noexcept { return closeButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::unique_ptr<BuilderDomain> domain;
    juce::TextButton closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CircuitBuilderView)
};
} // namespace nq::ampsim
