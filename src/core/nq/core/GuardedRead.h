#pragma once

#include "nq/core/Error.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace nq::core
{
/** Reads a whole file that must be a regular file of at most maxBytes bytes.
    A FIFO, a device (/dev/zero), a socket or a folder is refused without blocking
    and without reading; a file that grows past the bound while being read is refused
    too. what names the file's kind in the message ("Edit file", "Preset", ...). */
Result<std::string> readRegularFile (const std::string& path, std::int64_t maxBytes, std::string_view what);

/** The one rule for UTF-8 from outside: a lead byte and exactly its continuation bytes, in the
    shortest form, no surrogate and nothing past U+10FFFF. The length of the well-formed sequence
    at text[at] (at < text.size()), 0 when it is malformed. */
std::size_t utf8SequenceLength (std::string_view text, std::size_t at) noexcept;
/** True when every sequence of the text is well-formed (see utf8SequenceLength). */
bool isValidUtf8 (std::string_view text) noexcept;

/** True when the path names a regular file (links followed), without opening it. */
bool isRegularFile (const std::string& path);

/** The deepest nesting of real XML elements in a text, counted without parsing it
    (the framework's parser recurses per level). Comments, CDATA sections, processing
    instructions and quoted attribute values are skipped, so tags hidden there count
    for nothing. Returns -1 for text the readers refuse before parsing: not UTF-8, an
    unterminated comment, CDATA, instruction or tag, a closing tag without an opening
    one, or a DOCTYPE (its entities would expand into markup the count cannot see). */
int xmlElementDepth (std::string_view text);

/** The deepest nesting of JSON arrays and objects, strings skipped; -1 when the text is
    not UTF-8, brackets close that were never opened, a string is unterminated or a whole
    number is larger than 64 bits hold (the framework's parser would wrap it into another). */
int jsonNestingDepth (std::string_view text);

/** Nesting accepted by the readers of settings, presets, plug-in states and shared
    files: deep enough for anything we write, shallow enough for any thread's stack. */
constexpr int maxStoredNesting = 256;

/** An error unless the text is XML nested at most maxDepth deep (see xmlElementDepth). */
Result<void> checkXmlNesting (std::string_view text, int maxDepth, std::string_view what);
/** An error unless the text is JSON nested at most maxDepth deep. */
Result<void> checkJsonNesting (std::string_view text, int maxDepth, std::string_view what);

/** What a guarded read holds content from outside the program to. */
struct ReadBounds
{
    std::int64_t maxBytes; // larger content is refused before it is parsed
    std::string_view what; // names the content in messages: "Preset", "Drum map", ...
    int maxDepth = maxStoredNesting; // deepest nesting of JSON arrays and objects, or of XML elements
};

/** A regular file's bytes, at most bounds.maxBytes of them (see readRegularFile). The JSON and XML
    forms, which parse what they read, are nq/files/GuardedParse.h. */
Result<std::string> readGuardedText (const std::string& path, const ReadBounds& bounds);

template <typename Content>
const Content& contentOf (const Content& content) noexcept
{
    return content;
}

/** Runs the caller's shape check on what was read. A check returning Result<void> keeps the
    read value; one returning Result<T> builds the value the caller gets. */
template <typename Value, typename Shape>
auto checkShape (Result<Value>&& read, Shape&& shape)
{
    using Checked = std::invoke_result_t<Shape&, decltype (contentOf (std::declval<const Value&>()))>;
    if constexpr (std::is_void_v<typename Checked::value_type>)
    {
        if (read)
            if (auto fits = shape (contentOf (*read)); !fits)
                return Result<Value> (std::unexpected (std::move (fits.error())));
        return std::move (read);
    }
    else
    {
        if (!read)
            return Checked (std::unexpected (std::move (read.error())));
        return Checked (shape (contentOf (*read)));
    }
}

/** readGuardedText followed by the caller's shape check, a callable taking the bytes
    (const std::string&) and returning Result<void> or the Result<T> of the value it builds. */
template <typename Shape>
auto readGuardedText (const std::string& path, const ReadBounds& bounds, Shape&& shape)
{
    return core::checkShape (readGuardedText (path, bounds), std::forward<Shape> (shape));
}
} // namespace nq::core
