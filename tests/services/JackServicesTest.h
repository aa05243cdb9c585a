#pragma once

#include "nq/test/JackDummyServer.h"
#include "ServicesFixture.h"

#include "nq/te/devices/DeviceManager.h"

namespace nq::test
{
/** Services on an engine whose audio device is a private JACK server's dummy backend:
    four inputs, four outputs, running in real time at the given rate. One server for each suite. */
template <int sampleRate>
class JackServicesTestAt : public ServicesTest
{
protected:
    /** Lets fixtures name their base as they always have, whatever its rate. */
    using JackServicesTest = JackServicesTestAt;

    static void SetUpTestSuite()
    {
        server = std::make_unique<JackDummyServer> (4, 4, 256, false, sampleRate);
        ServicesTest::SetUpTestSuite();
        auto& devices = context->getDeviceManager();
        devices.initialise();
        openError = server->openIn (devices.getAudioDeviceManager());
        devices.rescanWaveDeviceList();
        context->enableAllAudioInputs();
    }

    static void TearDownTestSuite()
    {
        if (context != nullptr)
            context->getDeviceManager().closeDevices();
        ServicesTest::TearDownTestSuite();
        server.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE (server->isRunning()) << "jackd (Debian jackd2) did not start";
        ASSERT_TRUE (openError.isEmpty()) << openError;
        ServicesTest::SetUp();
    }

    static inline std::unique_ptr<JackDummyServer> server;
    static inline juce::String openError;
};
using JackServicesTest = JackServicesTestAt<48000>;
} // namespace nq::test
