#pragma once

#include "nq/engine/EngineContext.h"

#include <gtest/gtest.h>

namespace nq::test
{
/** A test suite with one program engine context ("Tolvane"), made before its first test
    and ended after its last. */
class EngineContextFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { context = new nq::engine::EngineContext ("Tolvane"); }

    static void TearDownTestSuite()
    {
        delete context;
        context = nullptr;
    }

    static inline nq::engine::EngineContext* context = nullptr;
};
} // namespace nq::test
