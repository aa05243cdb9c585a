/*
 * Checks that an error built with fail arrives with its code and message unchanged, and that each
 * listed error code keeps its number. One helper returns an int and the other returns nothing, so
 * the same error is tried in two result types.
 */
#include "nq/core/Error.h"

#include <gtest/gtest.h>

namespace
{

nq::core::Result<int> parsePositive (int value)
{
    if (value <= 0)
        return nq::core::fail (nq::core::ErrorCode::invalidRequest, "not positive");
    return value;
}

nq::core::Result<void> saveNothing (bool ok)
{
    if (!ok)
        return nq::core::fail (nq::core::ErrorCode::fileAccess, "Could not save: /tmp/x");
    return {};
}

} // namespace

TEST (ServiceError, FailCarriesCodeAndMessageUnchangedIntoAnyResultType)
{
    const auto bad = parsePositive (-3);
    ASSERT_FALSE (bad.has_value());
    EXPECT_EQ (bad.error().code, nq::core::ErrorCode::invalidRequest);
    EXPECT_EQ (bad.error().message, "not positive");
    EXPECT_EQ (parsePositive (4).value(), 4);

    const auto failedSave = saveNothing (false);
    ASSERT_FALSE (failedSave.has_value());
    EXPECT_EQ (static_cast<int> (failedSave.error().code), 3);
    EXPECT_EQ (failedSave.error().message, "Could not save: /tmp/x");
    EXPECT_TRUE (saveNothing (true).has_value());
}

TEST (ServiceError, CodesKeepTheirStoredValues)
{
    using nq::core::ErrorCode;
    // The numbers are written out so that inserting or reordering a code fails here. If a new code
    // were put before fileAccess, it would move from 3 to 4.
    const std::pair<ErrorCode, int> cases[] = {
        { ErrorCode::failed, 0 },     { ErrorCode::invalidRequest, 1 }, { ErrorCode::notFound, 2 },
        { ErrorCode::fileAccess, 3 }, { ErrorCode::notAvailable, 4 },   { ErrorCode::unsupportedContent, 5 },
        { ErrorCode::cancelled, 6 },
    };
    for (auto [code, value] : cases)
        EXPECT_EQ (static_cast<std::int32_t> (code), value);
    static_assert (sizeof (ErrorCode) == 4);
}
