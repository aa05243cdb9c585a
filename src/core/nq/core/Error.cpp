/*
 * Wraps a code, a finished message and optionally a refusal in std::unexpected, which converts to
 * whichever Result<T> the caller returns.
 */
#include "nq/core/Error.h"

#include <utility>

namespace nq::core
{

std::unexpected<Error> fail (ErrorCode code, std::string message)
{
    return std::unexpected<Error> (Error { code, std::move (message) });
}

std::unexpected<Error> fail (ErrorCode code, std::string message, ReadRefusal refusal)
{
    return std::unexpected<Error> (Error { code, std::move (message), refusal });
}

} // namespace nq::core
