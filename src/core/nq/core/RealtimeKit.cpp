#include "nq/core/RealtimeKit.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <limits>
#include <optional>
#include <sys/resource.h>

namespace nq::core
{
namespace
{
constexpr const char* serviceName = "org.freedesktop.RealtimeKit1";
constexpr const char* objectPath = "/org/freedesktop/RealtimeKit1";
constexpr const char* interfaceName = "org.freedesktop.RealtimeKit1";

/** The few libdbus calls the client makes, looked up once in the library opened at run time. */
struct Dbus
{
    void (*errorInit) (DBusError*) = nullptr;
    void (*errorFree) (DBusError*) = nullptr;
    dbus_bool_t (*threadsInitDefault)() = nullptr;
    DBusConnection* (*openPrivate) (const char*, DBusError*) = nullptr;
    void (*setExitOnDisconnect) (DBusConnection*, dbus_bool_t) = nullptr;
    void (*close) (DBusConnection*) = nullptr;
    void (*unrefConnection) (DBusConnection*) = nullptr;
    DBusMessage* (*newMethodCall) (const char*, const char*, const char*, const char*) = nullptr;
    dbus_bool_t (*appendArgs) (DBusMessage*, int, ...) = nullptr;
    DBusMessage* (*sendWithReplyAndBlock) (DBusConnection*, DBusMessage*, int, DBusError*) = nullptr;
    void (*unrefMessage) (DBusMessage*) = nullptr;
    dbus_bool_t (*iterInit) (DBusMessage*, DBusMessageIter*) = nullptr;
    int (*iterArgType) (DBusMessageIter*) = nullptr;
    void (*iterRecurse) (DBusMessageIter*, DBusMessageIter*) = nullptr;
    void (*iterGetBasic) (DBusMessageIter*, void*) = nullptr;

    bool complete() const noexcept
    {
        return errorInit && errorFree && threadsInitDefault && openPrivate && setExitOnDisconnect && close &&
               unrefConnection && newMethodCall && appendArgs && sendWithReplyAndBlock && unrefMessage && iterInit &&
               iterArgType && iterRecurse && iterGetBasic;
    }
};

template <typename Function>
void find (void* library, Function& function, const char* name)
{
    function = reinterpret_cast<Function> (dlsym (library, name));
}

/** The library stays open for the rest of the program: connections may be made at any time. */
const Dbus* loadDbus()
{
    static const std::optional<Dbus> loaded = []() -> std::optional<Dbus>
    {
        void* library = dlopen ("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return std::nullopt;
        Dbus d;
        find (library, d.errorInit, "dbus_error_init");
        find (library, d.errorFree, "dbus_error_free");
        find (library, d.threadsInitDefault, "dbus_threads_init_default");
        find (library, d.openPrivate, "dbus_connection_open_private");
        find (library, d.setExitOnDisconnect, "dbus_connection_set_exit_on_disconnect");
        find (library, d.close, "dbus_connection_close");
        find (library, d.unrefConnection, "dbus_connection_unref");
        find (library, d.newMethodCall, "dbus_message_new_method_call");
        find (library, d.appendArgs, "dbus_message_append_args");
        find (library, d.sendWithReplyAndBlock, "dbus_connection_send_with_reply_and_block");
        find (library, d.unrefMessage, "dbus_message_unref");
        find (library, d.iterInit, "dbus_message_iter_init");
        find (library, d.iterArgType, "dbus_message_iter_get_arg_type");
        find (library, d.iterRecurse, "dbus_message_iter_recurse");
        find (library, d.iterGetBasic, "dbus_message_iter_get_basic");
        if (!d.complete())
            return std::nullopt;
        // connections are made from several threads
        d.threadsInitDefault();
        return d;
    }();
    return loaded ? &*loaded : nullptr;
}

std::string systemBusAddress()
{
    if (const char* fromEnvironment = std::getenv ("DBUS_SYSTEM_BUS_ADDRESS");
        fromEnvironment != nullptr && *fromEnvironment != 0)
        return fromEnvironment;
    return "unix:path=/run/dbus/system_bus_socket";
}

/** One private connection for one exchange; every call shares the exchange's deadline. */
class Exchange
{
public:
    Exchange (const Dbus& d, std::chrono::milliseconds timeout)
        : dbus (d), deadline (std::chrono::steady_clock::now() + timeout)
    {
        dbus.errorInit (&error);
    }

    ~Exchange()
    {
        if (connection != nullptr)
        {
            dbus.close (connection);
            dbus.unrefConnection (connection);
        }
        dbus.errorFree (&error);
    }

    Result<void> connect (const std::string& address)
    {
        connection = dbus.openPrivate (address.c_str(), &error);
        if (connection == nullptr)
            return failure ("no connection to the bus " + address);
        dbus.setExitOnDisconnect (connection, false);
        // the bus takes no other call before this one
        auto hello = call ("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello",
                           [] (DBusMessage*) { return true; });
        if (!hello)
            return std::unexpected (hello.error());
        dbus.unrefMessage (*hello);
        return {};
    }

    Result<std::int64_t> readIntegerProperty (const char* name)
    {
        auto reply = call (serviceName, objectPath, "org.freedesktop.DBus.Properties", "Get",
                           [&] (DBusMessage* m) {
                               return dbus.appendArgs (m, DBUS_TYPE_STRING, &interfaceName, DBUS_TYPE_STRING, &name,
                                                       DBUS_TYPE_INVALID) != 0;
                           });
        if (!reply)
            return std::unexpected (reply.error());
        const auto value = integerIn (*reply);
        dbus.unrefMessage (*reply);
        if (!value)
            return fail (ErrorCode::unsupportedContent, std::string ("RealtimeKit's ") + name + " is not a number");
        return *value;
    }

    Result<void> makeThreadRealtime (pid_t tid, int priority)
    {
        const dbus_uint64_t thread = static_cast<dbus_uint64_t> (tid);
        const dbus_uint32_t level = static_cast<dbus_uint32_t> (priority);
        auto reply = call (serviceName, objectPath, interfaceName, "MakeThreadRealtime",
                           [&] (DBusMessage* m) {
                               return dbus.appendArgs (m, DBUS_TYPE_UINT64, &thread, DBUS_TYPE_UINT32, &level,
                                                       DBUS_TYPE_INVALID) != 0;
                           });
        if (!reply)
            return std::unexpected (reply.error());
        dbus.unrefMessage (*reply);
        return {};
    }

private:
    const Dbus& dbus;
    const std::chrono::steady_clock::time_point deadline;
    DBusError error {};
    DBusConnection* connection = nullptr;

    std::unexpected<Error> failure (std::string what)
    {
        // the text comes from the other side: one short line for the log
        if (error.name != nullptr && error.message != nullptr)
        {
            constexpr std::size_t longest = 300;
            std::string text (error.message, strnlen (error.message, longest));
            if (text.size() == longest) // no half character at the cut
                while (!text.empty() && (unsigned char)text.back() >= 0x80)
                    text.pop_back();
            std::replace_if (
                text.begin(), text.end(), [] (unsigned char c) { return c < 0x20 || c == 0x7f; }, ' ');
            what += ": " + text;
        }
        return fail (ErrorCode::notAvailable, std::move (what));
    }

    template <typename AddArguments>
    Result<DBusMessage*> call (const char* destination, const char* path, const char* interface, const char* method,
                               AddArguments addArguments)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return fail (ErrorCode::notAvailable, std::string ("no answer to ") + method + " in time");
        DBusMessage* message = dbus.newMethodCall (destination, path, interface, method);
        if (message == nullptr || !addArguments (message))
        {
            if (message != nullptr)
                dbus.unrefMessage (message);
            return fail (ErrorCode::failed, std::string ("the call ") + method + " could not be made");
        }
        const int timeoutMs = (int)std::min<long long> (left, std::numeric_limits<int>::max());
        DBusMessage* reply = dbus.sendWithReplyAndBlock (connection, message, timeoutMs, &error);
        dbus.unrefMessage (message);
        if (reply == nullptr)
            return failure (std::string (method) + " failed");
        return reply;
    }

    /** The integer a property reply holds (inside its variant). */
    std::optional<std::int64_t> integerIn (DBusMessage* reply)
    {
        DBusMessageIter outer, inner;
        if (!dbus.iterInit (reply, &outer))
            return std::nullopt;
        DBusMessageIter* at = &outer;
        if (dbus.iterArgType (&outer) == DBUS_TYPE_VARIANT)
        {
            dbus.iterRecurse (&outer, &inner);
            at = &inner;
        }
        DBusBasicValue value {};
        switch (dbus.iterArgType (at))
        {
            case DBUS_TYPE_BYTE: dbus.iterGetBasic (at, &value); return value.byt;
            case DBUS_TYPE_INT16: dbus.iterGetBasic (at, &value); return value.i16;
            case DBUS_TYPE_UINT16: dbus.iterGetBasic (at, &value); return value.u16;
            case DBUS_TYPE_INT32: dbus.iterGetBasic (at, &value); return value.i32;
            case DBUS_TYPE_UINT32: dbus.iterGetBasic (at, &value); return value.u32;
            case DBUS_TYPE_INT64: dbus.iterGetBasic (at, &value); return value.i64;
            case DBUS_TYPE_UINT64:
                dbus.iterGetBasic (at, &value);
                return (std::int64_t)std::min<dbus_uint64_t> (value.u64,
                                                              (dbus_uint64_t)std::numeric_limits<std::int64_t>::max());
            default: return std::nullopt;
        }
    }
};

/** Lowers this process's real-time CPU limit (soft and hard) to at most `limitUs`; never raises it. */
Result<void> limitRealtimeCpu (std::int64_t limitUs)
{
    rlimit current {};
    if (getrlimit (RLIMIT_RTTIME, &current) != 0)
        return fail (ErrorCode::failed, "RLIMIT_RTTIME could not be read");
    const auto wanted = static_cast<rlim_t> (limitUs);
    const auto limit = current.rlim_max == RLIM_INFINITY ? wanted : std::min (current.rlim_max, wanted);
    const rlimit lowered { limit, limit };
    if (setrlimit (RLIMIT_RTTIME, &lowered) != 0)
        return fail (ErrorCode::failed, "RLIMIT_RTTIME could not be set");
    return {};
}
} // namespace

Result<int> makeThreadRealtime (pid_t tid, int priority, const Request& request)
{
    const Dbus* dbus = loadDbus();
    if (dbus == nullptr)
        return fail (ErrorCode::notAvailable, "libdbus-1.so.3 could not be opened");
    Exchange exchange (*dbus, request.timeout);
    if (auto connected = exchange.connect (request.busAddress.empty() ? systemBusAddress() : request.busAddress);
        !connected)
        return std::unexpected (connected.error());

    const auto maxPriority = exchange.readIntegerProperty ("MaxRealtimePriority");
    if (!maxPriority)
        return std::unexpected (maxPriority.error());
    const auto maxRealtimeUs = exchange.readIntegerProperty ("RTTimeUSecMax");
    if (!maxRealtimeUs)
        return std::unexpected (maxRealtimeUs.error());
    if (*maxPriority < 1 || *maxRealtimeUs < 1)
        return fail (ErrorCode::notAvailable, "RealtimeKit grants no real-time priority (MaxRealtimePriority " +
                                                  std::to_string (*maxPriority) + ", RTTimeUSecMax " +
                                                  std::to_string (*maxRealtimeUs) + ")");

    const int granted = (int)std::clamp<std::int64_t> (priority, 1, *maxPriority);
    if (auto limited = limitRealtimeCpu (*maxRealtimeUs); !limited)
        return std::unexpected (limited.error());
    if (auto made = exchange.makeThreadRealtime (tid, granted); !made)
        return std::unexpected (made.error());
    return granted;
}
} // namespace nq::core
