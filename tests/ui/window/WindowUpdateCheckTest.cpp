/*
 * Runs update checks against small local HTTP servers and looks at the three things a check can
 * leave behind: an alert, an entry in the error list and a call of the done callback. The
 * fixture's check() starts one and waits for that callback, so the results can be read right after
 * it. The last two tests start their checks directly because they take away the owner, or the
 * checks object itself, while an answer is still due.
 */
#include "nq/ui/window/WindowUpdateCheck.h"

#include "DialogAlerts.h"

#include "nq/BuildInfo.h"
#include "nq/services/content/UpdateService.h"
#include "nq/test/LocalHttpServer.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <thread>

namespace nq::test
{
namespace
{
// Newer than the 0.0.1 that serviceFor() gives as the installed version, while the release below
// equals it. The server's answer alone decides which case a test runs.
constexpr const char* newerRelease = R"({"releases":[
    {"platform":"linux","version":"1.4.0","url":"https://x/t.deb","published_at":"2026-12-12","file":"t.deb"}]})";
constexpr const char* sameRelease = R"({"releases":[
    {"platform":"linux","version":"0.0.1","url":"https://x/t.deb","published_at":"2026-12-12","file":"t.deb"}]})";

class WindowUpdateCheck : public ::testing::Test
{
protected:
    services::UpdateService serviceFor (const LocalHttpServer& server) const
    {
        return services::UpdateService (server.urlFor ("/v1/releases/?product=tolvane"), "0.0.1",
                                        folder / "Updates.txt", "linux-x64");
    }
    /** Runs one check and waits until its answer has been dealt with. */
    void check (const services::UpdateService& service, bool manual, bool atStart = false)
    {
        bool answered = false;
        auto done = [&answered] { answered = true; };
        if (atStart)
            checks.startAtStart (service, owner, sink(), done);
        else
            checks.start (service, owner, manual, sink(), done);
        // Ends only this helper when the wait times out; the calling test goes on to its own
        // checks.
        ASSERT_TRUE (waitUntil ([&] { return answered; }));
    }
    ui::ErrorSink sink()
    {
        return [this] (const juce::String& message) { errors.add (message); };
    }
    void TearDown() override
    {
        // Alerts are found by title, so one left open would be counted by the next test.
        for (const auto* title : { "New version", "Updates" })
            dismissAlerts (title);
    }

    // Members are destroyed in reverse order, so JUCE is started before the component and shut
    // down after it.
    juce::ScopedJuceInitialiser_GUI gui;
    ScratchFolder folder { "updates" };
    juce::Component owner;
    juce::StringArray errors;
    // Declared last and so destroyed first, while the owner and the error list that its callbacks
    // use still exist.
    ui::UpdateChecks checks;
};
} // namespace

TEST_F (WindowUpdateCheck, FailuresShowOnlyWhenAskedFor)
{
    LocalHttpServer server (404, "{}");
    const auto service = serviceFor (server);

    check (service, false, true); // no switch file: the check runs
    EXPECT_EQ (server.getRequestCount(), 1);
    EXPECT_TRUE (errors.isEmpty());

    check (service, true);
    EXPECT_EQ (server.getRequestCount(), 2);
    ASSERT_EQ (errors.size(), 1);
    EXPECT_FALSE (errors[0].isEmpty());

    // Switched off ("aus"): the start asks nothing, a manual check still does.
    services::UpdateService (service).setAutomaticCheckEnabled (false);
    // The switch was set on a temporary copy, since service is const. The file is what carries the
    // setting over to the service used below.
    ASSERT_EQ ((folder / "Updates.txt").loadFileAsString().trim(), "aus");
    // Called directly because check() would wait for an answer that must not come.
    checks.startAtStart (service, owner, sink(), [] { ADD_FAILURE() << "no check at start"; });
    check (service, true);
    // One request from the first start and one from each of the two manual checks; the start that
    // was switched off added none. Only the manual ones reported an error, hence two.
    EXPECT_EQ (server.requestLines().size(), 3);
    EXPECT_EQ (errors.size(), 2);
}

TEST_F (WindowUpdateCheck, ANewerReleaseIsShownEvenUnaskedAndTheNewestOnlyWhenAsked)
{
    {
        LocalHttpServer server (200, newerRelease);
        check (serviceFor (server), false);
        const auto boxes = alertsTitled ("New version");
        ASSERT_EQ (boxes.size(), 1);
        // The text names the version of the running build, while the comparison used the 0.0.1
        // handed to the service, so the two may differ here.
        EXPECT_EQ (alertText (*boxes[0]), "Tolvane 1.4.0 is available (from 2026-12-12). Installed version: " +
                                              juce::String (nq::versionNumber()) + ".");
        EXPECT_EQ (boxes[0]->getNumButtons(), 2);
        boxes[0]->triggerButtonClick ("Later");
        ASSERT_TRUE (waitUntil ([] { return alertsTitled ("New version").isEmpty(); }));
    }
    {
        LocalHttpServer server (200, sameRelease);
        // The same answer twice: unasked it stays silent, asked for it says that nothing newer
        // exists.
        check (serviceFor (server), false);
        EXPECT_TRUE (alertsTitled ("Updates").isEmpty());
        check (serviceFor (server), true);
        const auto boxes = alertsTitled ("Updates");
        ASSERT_EQ (boxes.size(), 1);
        EXPECT_EQ (alertText (*boxes[0]), "Tolvane is up to date.");
    }
    EXPECT_TRUE (errors.isEmpty());
}

TEST_F (WindowUpdateCheck, AnAnswerAfterTheWindowClosedIsDropped)
{
    LocalHttpServer server (200, newerRelease);
    auto window = std::make_unique<juce::Component>();
    bool answered = false;
    checks.start (serviceFor (server), *window, true, sink(), [&answered] { answered = true; });
    // No messages are delivered between the start and this line. The checks object lives on, so
    // the callback still comes, but with the owner gone there is no alert and no error.
    window.reset();
    ASSERT_TRUE (waitUntil ([&] { return answered; }));
    EXPECT_TRUE (alertsTitled ("New version").isEmpty());
    EXPECT_TRUE (errors.isEmpty());
}
} // namespace nq::test

namespace nq::test
{
namespace
{
// A server that takes the connection and answers only once the window's checks are told to stop:
// the stopped check has dropped its connection by then, ends at once and never answers, not even
// with the newer release that comes after the stop.
TEST_F (WindowUpdateCheck, ClosingTheWindowStopsACheckWaitingForASilentServerAndItNeverAnswers)
{
    juce::StreamingSocket listener;
    // Port 0 lets the system pick a free one, which getBoundPort() then tells.
    ASSERT_TRUE (listener.createListener (0, "127.0.0.1"));
    const services::UpdateService service ("http://127.0.0.1:" + juce::String (listener.getBoundPort()) +
                                               "/v1/releases/?product=tolvane",
                                           "0.0.1", folder / "Updates.txt", "linux-x64");
    // The server thread writes to a connection the other side may have closed. By default that
    // raises SIGPIPE and would end the whole test process; ignored, the write merely fails.
    std::signal (SIGPIPE, SIG_IGN);

    // Both flags are written on one thread and read on the other, so they have to be atomic.
    std::atomic<bool> stopping { false };
    std::atomic<bool> accepted { false };
    std::thread server (
        [&]
        {
            // Closing the listener ends this wait with a null pointer, so the thread finishes even
            // if nobody ever connected.
            const std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());
            if (connection == nullptr)
                return;
            accepted = true;
            while (!stopping)
                std::this_thread::yield();
            const auto answer = juce::String ("HTTP/1.1 200 OK\r\nContent-Length: ") +
                                juce::String ((int)std::strlen (newerRelease)) + "\r\n\r\n" + newerRelease;
            connection->write (answer.toRawUTF8(), (int)answer.getNumBytesAsUTF8());
            // The check has gone: what the socket reads now is its end.
            char byte = 0;
            // A negative timeout waits without limit, until data or the end of the connection
            // arrives.
            connection->waitUntilReady (true, -1);
            connection->read (&byte, 1, false);
        });

    bool answered = false;
    {
        // A separate object instead of the fixture's checks, so that it can be destroyed in the
        // middle of a check.
        auto windowChecks = std::make_unique<ui::UpdateChecks>();
        windowChecks->start (service, owner, true, sink(), [&answered] { answered = true; });
        // Makes sure the check really is connected before it is stopped. It must not be a fatal
        // assertion: returning here would destroy a thread that was not joined, and that
        // terminates the program.
        EXPECT_TRUE (waitUntil ([&] { return accepted.load(); }));
        stopping = true;
        windowChecks.reset(); // the window goes: its checks stop and their workers end
    }
    listener.close(); // a server still waiting for the connection stops waiting
    // The thread uses the listener and both flags by reference, so it has to end before they go
    // out of scope.
    server.join();

    // Anything the worker had posted is handled before this.
    bool flushed = false;
    juce::MessageManager::callAsync ([&flushed] { flushed = true; });
    ASSERT_TRUE (waitUntil ([&] { return flushed; }));
    EXPECT_FALSE (answered) << "a stopped check never answers";
    EXPECT_TRUE (alertsTitled ("New version").isEmpty());
    EXPECT_TRUE (errors.isEmpty());
}
} // namespace
} // namespace nq::test
