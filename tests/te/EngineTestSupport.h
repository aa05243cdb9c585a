#pragma once

#include "nq/te/model/EngineBehaviour.h"

#include "nq/test/FakeAudioDevice.h"
#include "nq/test/TemporaryHome.h"

#include <memory>

namespace nq::te::test
{
/** An engine behaviour that leaves the audio device closed, so a test chooses its device. */
struct ManualDevicesBehaviour : EngineBehaviour
{
    bool outOfProcessScans = false;
    bool autoInitialiseDeviceManager() override { return false; }
    bool canScanPluginsOutOfProcess() override { return outOfProcessScans; }
};

/** Removes what engines of this name stored in the private home: tests of one program share
    that home, so a test that runs again, or after another, starts from no settings. */
inline void forgetEngineSettings (const juce::String& applicationName)
{
    nq::test::forgetApplicationData (applicationName.toStdString());
}

using nq::test::FakeAudioDevice;
using nq::test::FakeDeviceSetup;
using nq::test::FakeDeviceType;
} // namespace nq::te::test
