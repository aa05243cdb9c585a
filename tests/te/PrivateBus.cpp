// A bus and a RealtimeKit of the tests' own, so that no test talks to the machine's system bus.
#include "PrivateBus.h"

#include "nq/test/ChildProcess.h"

#include <dbus/dbus.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nq::test
{
// Writes a bus configuration into a fresh folder, starts dbus-daemon on it and waits for the
// address it prints. A failed step throws nothing: address is assigned only once a complete line
// has arrived.
PrivateBus::PrivateBus()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "nq-bus-XXXXXX").string();
    // mkdtemp() replaces the X characters in place, so it needs a writable buffer. folder is set
    // only after success, so the destructor removes nothing but a directory made here.
    if (mkdtemp (pattern.data()) == nullptr)
        return;
    folder = pattern;
    const auto config = folder / "bus.conf";
    {
        // The inner scope closes the stream, so the whole configuration is on disk before the
        // daemon reads it.
        std::ofstream out (config);
        out << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:path="
            << (folder / "socket").string()
            << "</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n";
    }

    int printed[2];
    if (pipe (printed) != 0)
        return;
    // it complains about limits it may not raise, which is of no concern here
    pid = startChildProcess ({ "dbus-daemon", "--config-file=" + config.string(), "--nofork", "--nopidfile",
                               "--nosyslog", "--print-address=" + std::to_string (printed[1]) },
                             false, printed[0]);
    // While this process held the write end open, read() below would never report end of file, and
    // a daemon that fails to start would hang the test.
    close (printed[1]);
    if (pid > 0)
    {
        // The daemon prints its address once it listens; end of file means it did not start.
        char c = 0;
        std::string line;
        // At end of file c keeps the last byte read, which is not a newline, so a line that was
        // cut short is not taken as the address.
        while (read (printed[0], &c, 1) == 1 && c != '\n')
            line += c;
        if (c == '\n')
            address = line;
    }
    close (printed[0]);
}

// The check for a positive pid matters: kill() with 0 or -1 would signal a whole group of
// processes. Waiting for the daemon reaps it and makes sure it is gone before the folder with its
// socket is deleted.
PrivateBus::~PrivateBus()
{
    if (pid > 0)
    {
        kill (pid, SIGTERM);
        int status = 0;
        waitpid (pid, &status, 0);
    }
    if (!folder.empty())
    {
        // The overload with an error code reports failure without throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }
}

// connection is set only when the bus has accepted the registration and given this object the
// name. Otherwise it is closed again, no thread starts and no call is answered.
FakeRealtimeKit::FakeRealtimeKit (const std::string& busAddress, Answer a, std::int32_t maxRealtimePriority,
                                  std::int64_t rtTimeUSecMax)
    : answer (a), maxPriority (maxRealtimePriority), rtTimeMax (rtTimeUSecMax)
{
    DBusError error;
    dbus_error_init (&error);
    auto* c = dbus_connection_open_private (busAddress.c_str(), &error);
    if (c != nullptr)
    {
        // Keeps libdbus from ending the test program if the bus goes away first.
        dbus_connection_set_exit_on_disconnect (c, false);
        // Without queueing, a name that is already taken gives a different reply at once, which
        // leads to the else branch.
        if (dbus_bus_register (c, &error) &&
            dbus_bus_request_name (c, "org.freedesktop.RealtimeKit1", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) ==
                DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
            connection = c;
        else
        {
            // A private connection has to be closed by its owner before the last reference is
            // dropped.
            dbus_connection_close (c);
            dbus_connection_unref (c);
        }
    }
    dbus_error_free (&error);
    // Started last, because serve() uses connection from its first step.
    if (connection != nullptr)
        loop = std::jthread ([this] (std::stop_token stop) { serve (stop); });
}

FakeRealtimeKit::~FakeRealtimeKit()
{
    // The thread must have ended before the code below touches unanswered and connection, which it
    // uses without a lock.
    if (loop.joinable())
    {
        loop.request_stop();
        loop.join();
    }
    for (auto* message : unanswered)
        dbus_message_unref (message);
    if (connection != nullptr)
    {
        // released with a reply, so the next service of the test finds the name free
        DBusError error;
        dbus_error_init (&error);
        dbus_bus_release_name (connection, "org.freedesktop.RealtimeKit1", &error);
        dbus_error_free (&error);
        dbus_connection_close (connection);
        dbus_connection_unref (connection);
    }
}

// Returns a copy made under the lock, since the serving thread may append while a test reads.
std::vector<FakeRealtimeKit::Call> FakeRealtimeKit::getCalls() const
{
    std::lock_guard guard (lock);
    return calls;
}

// Runs on the thread of loop until a stop is requested or the connection is lost. One read can
// bring several messages, so the inner loop empties the queue before waiting again.
void FakeRealtimeKit::serve (std::stop_token stop)
{
    // the short wait only bounds how late the loop notices it should stop
    while (!stop.stop_requested() && dbus_connection_read_write (connection, 20))
        while (auto* message = dbus_connection_pop_message (connection))
            handle (message);
}

// Takes over the reference that popping the message gave: each path either drops it or stores the
// message in unanswered. Signals, such as the bus reporting a name acquired, end at the first
// check.
void FakeRealtimeKit::handle (DBusMessage* message)
{
    if (dbus_message_get_type (message) != DBUS_MESSAGE_TYPE_METHOD_CALL)
    {
        dbus_message_unref (message);
        return;
    }
    // The caller gets neither a reply nor an error, and the call is not recorded in calls.
    if (answer == Answer::silent)
    {
        unanswered.push_back (message);
        return;
    }

    DBusMessage* reply = nullptr;
    DBusError error;
    dbus_error_init (&error);
    if (dbus_message_is_method_call (message, "org.freedesktop.DBus.Properties", "Get"))
    {
        const char* interface = nullptr;
        const char* property = nullptr;
        // The two strings point into the message and must not be freed. The interface name is read
        // but not compared, so only the property name decides the answer.
        if (dbus_message_get_args (message, &error, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                                   DBUS_TYPE_INVALID))
        {
            const std::string name = property;
            if (name == "MaxRealtimePriority" || name == "RTTimeUSecMax")
            {
                reply = dbus_message_new_method_return (message);
                DBusMessageIter args, variant;
                dbus_message_iter_init_append (reply, &args);
                // Both limits then arrive as the string "20" instead of an integer. In each branch
                // the signature given to the variant must match the type appended to it.
                if (answer == Answer::textLimits)
                {
                    const char* text = "20";
                    dbus_message_iter_open_container (&args, DBUS_TYPE_VARIANT, "s", &variant);
                    dbus_message_iter_append_basic (&variant, DBUS_TYPE_STRING, &text);
                }
                else if (name == "MaxRealtimePriority")
                {
                    dbus_message_iter_open_container (&args, DBUS_TYPE_VARIANT, "i", &variant);
                    dbus_message_iter_append_basic (&variant, DBUS_TYPE_INT32, &maxPriority);
                }
                else
                {
                    dbus_message_iter_open_container (&args, DBUS_TYPE_VARIANT, "x", &variant);
                    dbus_message_iter_append_basic (&variant, DBUS_TYPE_INT64, &rtTimeMax);
                }
                dbus_message_iter_close_container (&args, &variant);
            }
        }
        // Reached with no reply both for an unknown property and for arguments that are not two
        // strings.
        if (reply == nullptr)
            reply = dbus_message_new_error (message, DBUS_ERROR_UNKNOWN_PROPERTY, "no such property");
    }
    else if (dbus_message_is_method_call (message, "org.freedesktop.RealtimeKit1", "MakeThreadRealtime"))
    {
        dbus_uint64_t thread = 0;
        dbus_uint32_t priority = 0;
        if (dbus_message_get_args (message, &error, DBUS_TYPE_UINT64, &thread, DBUS_TYPE_UINT32, &priority,
                                   DBUS_TYPE_INVALID))
        {
            // The limit belongs to the whole process, not to this thread, so a caller in the same
            // program sees recorded here what it had set before asking.
            rlimit limit {};
            getrlimit (RLIMIT_RTTIME, &limit);
            {
                std::lock_guard guard (lock);
                // Recorded before the reply is sent, so a caller that has its answer finds the
                // call in getCalls(), even when it was refused.
                calls.push_back ({ thread, priority, limit.rlim_cur, limit.rlim_max });
            }
            // a long text over two lines, with characters of two bytes
            std::string refusal = "refused\nby the test, ";
            // The text before the loop has 21 bytes and the loop adds 800. The two-byte characters
            // start at odd offsets, so cutting the text after 256 bytes, for example, splits one
            // in half.
            for (int i = 0; i < 400; ++i)
                refusal += "\xc3\xa9";
            // Every answer that gets here except refuse reports success, but no thread's
            // scheduling is changed.
            reply = answer != Answer::refuse
                        ? dbus_message_new_method_return (message)
                        : dbus_message_new_error (message, DBUS_ERROR_ACCESS_DENIED, refusal.c_str());
        }
        else
            reply = dbus_message_new_error (message, DBUS_ERROR_INVALID_ARGS, "wrong arguments");
    }
    else
        reply = dbus_message_new_error (message, DBUS_ERROR_UNKNOWN_METHOD, "unknown method");

    // Sending only queues the reply and takes a reference of its own, so ours can be dropped
    // below. Flushing writes it out before the loop waits again.
    dbus_connection_send (connection, reply, nullptr);
    dbus_connection_flush (connection);
    dbus_message_unref (reply);
    dbus_error_free (&error);
    dbus_message_unref (message);
}
} // namespace nq::test
