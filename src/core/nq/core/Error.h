#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace nq::core
{

/** What kind of failure an operation reports; stored as a 32-bit integer. */
enum class ErrorCode : std::int32_t
{
    failed = 0, // the engine or the framework refused or did not complete the operation
    invalidRequest = 1, // not possible in this state or with these arguments
    notFound = 2, // the named file, device or item does not exist or cannot be read at all
    fileAccess = 3, // reading, writing, creating, copying, moving or deleting failed
    notAvailable = 4, // the facility exists but is not available right now
    unsupportedContent = 5, // content of a kind or format that cannot be handled
    cancelled = 6 // the user cancelled a long-running operation
};

/** Why a guarded read (nq/core/GuardedRead.h) refused a file or a text, so that a caller can say it in
    its own words without looking at the file again. */
enum class ReadRefusal : std::int32_t
{
    none = 0, // not a refused read
    missing = 1, // nothing by that name
    unreadable = 2, // there, but it could not be opened or read
    notRegularFile = 3, // a folder, a FIFO, a device or a socket
    tooLarge = 4, // more bytes than the read allows
    damaged = 5 // read whole, but not the content asked for: broken text, too deep, not parseable
};

/** A failure: a machine-readable code and the finished, translated text to show. */
struct Error
{
    ErrorCode code = ErrorCode::failed;
    std::string message; // UTF-8, already translated and with every placeholder filled in
    ReadRefusal refusal = ReadRefusal::none; // set by the guarded reads only
};

/** The value-or-error result of a fallible operation. */
template <typename T>
using Result = std::expected<T, Error>;

/** Builds the error alternative; the message is moved in unchanged (no translation, no logging). */
std::unexpected<Error> fail (ErrorCode code, std::string message);
/** The same for a refused read, which says why. */
std::unexpected<Error> fail (ErrorCode code, std::string message, ReadRefusal refusal);

} // namespace nq::core
