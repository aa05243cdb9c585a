#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace nq::ampsim
{
class AmpSimProcessor;

/** What a builder board edits: the Amp Builder's amplifier or the Effect Builder's pedal. */
class BuilderDomain
{
public:
    explicit BuilderDomain (juce::String boardTitle) : title (std::move (boardTitle)) {}
    virtual ~BuilderDomain() = default;

    const juce::String& getTitle() const noexcept { return title; }

private:
    juce::String title;
};

std::unique_ptr<BuilderDomain> makeAmpBuilderDomain (AmpSimProcessor& processor);
std::unique_ptr<BuilderDomain> makePedalBuilderDomain (AmpSimProcessor& processor);
} // namespace nq::ampsim
