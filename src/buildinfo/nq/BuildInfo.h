#pragma once

namespace nq
{
/** The release's dotted version number, e.g. "0.1.0". */
const char* versionNumber() noexcept;

/** The short source revision the build was made from, or "unknown". */
const char* sourceRevision() noexcept;
} // namespace nq
