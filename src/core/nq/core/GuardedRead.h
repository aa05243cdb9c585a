#pragma once

#include "nq/core/Error.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace nq::core
{
/** Reads a whole file that must be a regular file of at most maxBytes bytes.
    A FIFO, a device (/dev/zero), a socket or a folder is refused without blocking
    and without reading; a file that grows past the bound while being read is refused
    too. what names the file's kind in the message ("Edit file", "Preset", ...). */
Result<std::string> readRegularFile (const std::string& path, std::int64_t maxBytes, std::string_view what);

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
} // namespace nq::core
