#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

struct DBusConnection;
struct DBusMessage;

namespace nq::test
{
/** A D-Bus daemon of the test's own (Debian dbus-daemon), with its configuration and socket
    in a temporary folder; stopped by its pid when this goes. */
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus (const PrivateBus&) = delete;
    PrivateBus& operator= (const PrivateBus&) = delete;

    /** The address clients connect to; empty when the daemon did not start. */
    const std::string& getAddress() const noexcept { return address; }

private:
    std::filesystem::path folder;
    pid_t pid = -1;
    std::string address;
};

/** A stand-in for RealtimeKit on a bus: it owns the service's name, answers its two limits and
    records every MakeThreadRealtime with this process's RLIMIT_RTTIME at that moment. */
class FakeRealtimeKit
{
public:
    enum class Answer
    {
        grant, // every call succeeds
        refuse, // MakeThreadRealtime fails with an access error
        silent, // nothing is ever answered
        textLimits // the limits come as texts, MakeThreadRealtime succeeds
    };

    struct Call
    {
        std::uint64_t thread;
        std::uint32_t priority;
        std::uint64_t rtTimeSoft, rtTimeHard;
    };

    FakeRealtimeKit (const std::string& busAddress, Answer, std::int32_t maxRealtimePriority,
                     std::int64_t rtTimeUSecMax);
    ~FakeRealtimeKit();
    FakeRealtimeKit (const FakeRealtimeKit&) = delete;
    FakeRealtimeKit& operator= (const FakeRealtimeKit&) = delete;

    /** True once the service owns its name on the bus (set before the constructor returns). */
    bool isRunning() const noexcept { return connection != nullptr; }

    std::vector<Call> getCalls() const;

private:
    const Answer answer;
    const std::int32_t maxPriority;
    const std::int64_t rtTimeMax;
    DBusConnection* connection = nullptr;
    mutable std::mutex lock;
    std::vector<Call> calls;
    std::vector<DBusMessage*> unanswered;
    std::jthread loop;

    void serve (std::stop_token);
    void handle (DBusMessage*);
};
} // namespace nq::test
