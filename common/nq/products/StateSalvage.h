#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace nq::products
{
/** The whole part of a state block that was cut short (its stated length runs past its end): the
    root element with every child that arrived complete. Null when the block is no cut state of
    the framework's binary layout, or when not even the root's own tag arrived whole. The text is
    checked as every stored state is before the framework's parser sees it. */
std::unique_ptr<juce::XmlElement> salvageCutState (const void* data, int sizeInBytes);
} // namespace nq::products
