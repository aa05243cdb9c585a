#pragma once

#include "nq/core/GuardedRead.h"

#include <juce_core/juce_core.h>

#include <memory>

/** The one way to read JSON or XML from outside the program, on any thread: a regular file (or bytes
    already in memory, such as a network answer) of at most bounds.maxBytes, its nesting counted
    before the framework's recursive parsers see it, parsed, and last the caller's shape check.
    Messages name the content by bounds.what ("Preset is too large: /path", "Map is damaged (nested
    too deeply)"); they are English and untranslated, for logs and for callers with texts of their own. */
namespace nq::files
{
using core::ReadBounds;

/** A regular file's bytes (core::readGuardedText); nothing is parsed. */
core::Result<std::string> readGuardedText (const juce::File& file, const ReadBounds& bounds);

/** JSON nested at most maxDepth deep that the framework's parser reads: an object, an array, or a
    void value for blank text. */
core::Result<juce::var> parseGuardedJson (std::string_view bytes, const ReadBounds& bounds);
core::Result<juce::var> readGuardedJson (const juce::File& file, const ReadBounds& bounds);

/** XML nested at most maxDepth deep (see core::xmlElementDepth) with a document element; never null. */
core::Result<std::unique_ptr<juce::XmlElement>> parseGuardedXml (std::string_view bytes, const ReadBounds& bounds);
core::Result<std::unique_ptr<juce::XmlElement>> readGuardedXml (const juce::File& file, const ReadBounds& bounds);

/** The same reads followed by the caller's shape check: a callable taking the content (const
    juce::var&, or const juce::XmlElement&) and returning core::Result<void>, which keeps the read
    value, or the core::Result<T> of the value it builds. */
template <typename Shape>
auto parseGuardedJson (std::string_view bytes, const ReadBounds& bounds, Shape&& shape)
{
    return core::checkShape (parseGuardedJson (bytes, bounds), std::forward<Shape> (shape));
}
template <typename Shape>
auto readGuardedJson (const juce::File& file, const ReadBounds& bounds, Shape&& shape)
{
    return core::checkShape (readGuardedJson (file, bounds), std::forward<Shape> (shape));
}
template <typename Shape>
auto parseGuardedXml (std::string_view bytes, const ReadBounds& bounds, Shape&& shape)
{
    return core::checkShape (parseGuardedXml (bytes, bounds),
                             [&] (const std::unique_ptr<juce::XmlElement>& xml) { return shape (*xml); });
}
template <typename Shape>
auto readGuardedXml (const juce::File& file, const ReadBounds& bounds, Shape&& shape)
{
    return core::checkShape (readGuardedXml (file, bounds),
                             [&] (const std::unique_ptr<juce::XmlElement>& xml) { return shape (*xml); });
}
} // namespace nq::files
