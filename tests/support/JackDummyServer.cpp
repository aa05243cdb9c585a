// A JACK server of the tests' own, so that devices run in real time on any machine.
#include "nq/test/JackDummyServer.h"

#include "nq/test/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nq::test
{
namespace
{
constexpr double startupLimitSeconds = 30.0;

/** A lock file of this user's test programs, the same wherever their home folders are. */
int openLockFile (const std::string& name)
{
    const auto path =
        std::filesystem::temp_directory_path() / ("nq-jackd-" + std::to_string (getuid()) + "-" + name + ".lock");
    return ::open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

bool lockFile (int descriptor, int how)
{
    while (::flock (descriptor, how) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

/** Held while a server starts and while a client first opens it. Where test programs share /dev/shm
    (see usePrivateSharedMemory), JACK keeps one registry of shared memory for all servers of a user:
    programs starting servers at the same moment (ctest runs them side by side) corrupted it and died
    with SIGBUS. */
class StartupLock
{
public:
    StartupLock() : descriptor (openLockFile ("startup"))
    {
        if (descriptor >= 0)
            lockFile (descriptor, LOCK_EX);
    }
    ~StartupLock()
    {
        if (descriptor >= 0)
            ::close (descriptor); // closing lets go of the lock
    }
    StartupLock (const StartupLock&) = delete;
    StartupLock& operator= (const StartupLock&) = delete;

private:
    int descriptor = -1;
};

/** JACK's registry holds eight servers (for all users, where /dev/shm is shared); a server that
    ends uncleanly (its test program crashed, or was killed for taking too long) leaves its entry
    behind, and JACK takes an entry back only for a new server of the same name. So servers are
    named after a few slots and how many servers this program started before (one under ctest):
    the next program's server of a slot takes back what a dead one left, and no program meets a
    name twice. A server holds its slot's lock for its lifetime (jackd keeps the descriptor, so a
    name is never used twice at once). Without a free slot the constructor waits for one. */
constexpr int serverSlots = 4;

struct ServerSlot
{
    int descriptor = -1;
    int index = 0;
};

ServerSlot takeServerSlot()
{
    for (int slot = 0; slot < serverSlots; ++slot)
        if (const auto descriptor = openLockFile ("slot" + std::to_string (slot)); descriptor >= 0)
        {
            if (lockFile (descriptor, LOCK_EX | LOCK_NB))
                return { descriptor, slot };
            ::close (descriptor);
        }
    const int slot = getpid() % serverSlots;
    const auto descriptor = openLockFile ("slot" + std::to_string (slot));
    if (descriptor >= 0 && !lockFile (descriptor, LOCK_EX))
    {
        ::close (descriptor);
        return {};
    }
    return { descriptor, slot };
}
/** The framework's JACK device type, made apart from any device manager. */
std::unique_ptr<juce::AudioIODeviceType> makeJackType()
{
    juce::OwnedArray<juce::AudioIODeviceType> types;
    juce::AudioDeviceManager scratch;
    scratch.createAudioDeviceTypes (types);
    for (int i = 0; i < types.size(); ++i)
        if (types[i]->getTypeName() == "JACK")
            return std::unique_ptr<juce::AudioIODeviceType> (types.removeAndReturn (i));
    return {};
}
} // namespace

JackDummyServer::JackDummyServer (int inputs, int outputs, int blockSize, bool realtime, int sampleRate,
                                  const juce::File& logFile)
    : numInputs (inputs), numOutputs (outputs), frames (blockSize), rate (sampleRate)
{
    const auto taken = takeServerSlot();
    slot = taken.descriptor;
    const StartupLock startup;
    static int serversStarted = 0;
    name = "nqtest-slot" + juce::String (taken.index) + "-" + juce::String (++serversStarted);
    setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
    setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);

    // a client on a busy machine may be late by far more than the default half second
    juce::StringArray args { "jackd",
                             "-t",
                             "10000",
                             "-n",
                             name,
                             "-d",
                             "dummy",
                             "-C",
                             juce::String (inputs),
                             "-P",
                             juce::String (outputs),
                             "-r",
                             juce::String (sampleRate),
                             "-p",
                             juce::String (blockSize) };
    if (!realtime)
        args.insert (1, "--no-realtime");
    std::vector<std::string> argv;
    for (auto& a : args)
        argv.push_back (a.toStdString());
    pid = startChildProcess (argv, true, -1,
                             logFile == juce::File() ? std::string() : logFile.getFullPathName().toStdString(), slot);
    if (pid < 0)
        return;

    // Waits for the server to answer, or to have ended; the bound is only a safety net.
    auto jack = makeJackType();
    if (jack == nullptr)
        return;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + startupLimitSeconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        int status = 0;
        if (waitpid (pid, &status, WNOHANG) == pid)
        {
            pid = -1;
            return;
        }
        jack->scanForDevices();
        if (!jack->getDeviceNames (false).isEmpty())
        {
            running = true;
            return;
        }
        juce::Thread::yield();
    }
}

JackDummyServer::~JackDummyServer()
{
    if (pid > 0)
    {
        kill (pid, SIGTERM);
        int status = 0;
        waitpid (pid, &status, 0);
    }
    unsetenv ("JACK_DEFAULT_SERVER");
    if (slot >= 0)
        ::close (slot); // the next server may start
}

juce::String JackDummyServer::openIn (juce::AudioDeviceManager& manager) const
{
    if (!running)
        return "jackd (Debian jackd2) did not start a dummy server";
    manager.setCurrentAudioDeviceType ("JACK", true);
    if (manager.getCurrentAudioDeviceType() != "JACK")
        return "the \"JACK\" device type is not available";
    auto setup = manager.getAudioDeviceSetup();
    setup.sampleRate = rate;
    setup.bufferSize = frames;
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = false;
    setup.inputChannels.setRange (0, numInputs, true);
    setup.outputChannels.setRange (0, numOutputs, true);
    // A busy server can answer a scan empty though it runs (the constructor saw it answer): wait
    // until a scan lists its ports, then open the device once.
    const StartupLock startup;
    auto* type = manager.getCurrentDeviceTypeObject();
    if (type == nullptr)
        return "no JACK device type";
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + startupLimitSeconds * 1000.0;
    for (type->scanForDevices(); type->getDeviceNames (false).isEmpty(); type->scanForDevices())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return "the JACK server lists no device";
        juce::Thread::yield();
    }
    setup.outputDeviceName = type->getDeviceNames (false)[0];
    setup.inputDeviceName = type->getDeviceNames (true)[0];
    if (auto error = manager.setAudioDeviceSetup (setup, true); error.isNotEmpty())
        return "the JACK device did not open: " + error;
    auto* device = manager.getCurrentAudioDevice();
    if (device != nullptr && device->isPlaying())
        return {};
    return device == nullptr ? juce::String ("no JACK device was made")
                             : "the JACK device \"" + device->getName() + "\" does not run (" +
                                   (device->isOpen() ? "open" : "closed") + ") " + device->getLastError();
}
} // namespace nq::test
