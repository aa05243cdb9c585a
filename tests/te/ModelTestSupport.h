#pragma once

#include "nq/te/model/Edit.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/model/EngineBehaviour.h"
#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace nq::te::test
{
/** A test suite with one engine (no audio device opened) and a fresh empty edit per test. */
class ModelTest : public ::testing::Test
{
protected:
    struct NoDevices : EngineBehaviour
    {
        bool autoInitialiseDeviceManager() override { return false; }
    };

    static void SetUpTestSuite() { engine = new Engine ("NqTeModelTests", nullptr, std::make_unique<NoDevices>()); }

    static void TearDownTestSuite()
    {
        delete engine;
        engine = nullptr;
    }

    void SetUp() override { edit = createEmptyEdit (*engine, folder.getChildFile ("Song.tracktionedit")); }

    void TearDown() override { edit.reset(); }

    static inline Engine* engine = nullptr;
    nq::test::ScratchFolder scratch;
    juce::File folder = scratch.get();
    std::unique_ptr<Edit> edit;
};
} // namespace nq::te::test
