#pragma once

#include "nq/te/devices/DeviceManager.h"
#include "nq/test/JackDummyServer.h"

#include "ServicesFixture.h"

namespace nq::test
{
/** Services on an engine whose audio device is a private JACK server's dummy backend at
    44.1 kHz, a rate it cannot be switched from. One server for each suite. */
class DeviceAt44100 : public ServicesTest
{
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<JackDummyServer> (2, 2, 256, false, 44100);
        ServicesTest::SetUpTestSuite();
        auto& devices = context->getDeviceManager();
        devices.initialise();
        openError = server->openIn (devices.getAudioDeviceManager());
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
} // namespace nq::test
