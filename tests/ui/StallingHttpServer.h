#pragma once

#include <juce_core/juce_core.h>

#include <csignal>

namespace nq::test
{
/** A one-connection HTTP server on 127.0.0.1 that sends its headers and the first bytes of a
    body, then stalls until the test lets it go on: it then either sends the rest or hangs up.

    A client that gives up on a slow transfer (the framework's curl reader drops one below
    100 bytes a second after its time-out) would end a silent stall by itself about 20 s in, so
    while stalled the server trickles a few bytes well above that speed; they add up to far
    less than one read of a download loop, which therefore stays blocked until `finish`. */
class StallingHttpServer : private juce::Thread
{
public:
    explicit StallingHttpServer (juce::MemoryBlock bodyToSend, size_t bytesBeforeStall = 1024)
        : juce::Thread ("Test HTTP stall"), body (std::move (bodyToSend)),
          before (std::min (bytesBeforeStall, body.getSize()))
    {
        std::signal (SIGPIPE, SIG_IGN);
        if (listener.createListener (0, "127.0.0.1"))
            port = listener.getBoundPort();
        startThread();
    }

    ~StallingHttpServer() override
    {
        signalThreadShouldExit();
        goOn.signal();
        listener.close();
        stopThread (-1);
    }

    juce::String urlFor (const juce::String& path) const { return "http://127.0.0.1:" + juce::String (port) + path; }

    /** True once the headers and the first bytes are out. */
    bool hasStalled() const noexcept { return stalled.load(); }
    /** Sends the rest of the body, or hangs up without it. */
    void finish (bool sendRest)
    {
        rest = sendRest;
        goOn.signal();
    }
    /** True once the answer is over. */
    bool isDone() const noexcept { return done.load(); }

private:
    void run() override
    {
        std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
        if (client != nullptr && !threadShouldExit())
            answer (*client);
        done = true;
    }

    void answer (juce::StreamingSocket& client)
    {
        juce::MemoryBlock request;
        char buffer[4096];
        while (!request.toString().contains ("\r\n\r\n"))
        {
            if (client.waitUntilReady (true, 10000) != 1)
                return;
            const int read = client.read (buffer, sizeof (buffer), false);
            if (read <= 0)
                return;
            request.append (buffer, (size_t)read);
        }
        juce::String header = "HTTP/1.1 200 OK\r\nContent-Length: " + juce::String ((juce::int64)body.getSize()) +
                              "\r\nConnection: close\r\n\r\n";
        if (!send (client, header.toRawUTF8(), header.getNumBytesAsUTF8()) || !send (client, body.getData(), before))
            return;
        stalled = true;
        auto sent = before;
        while (!goOn.wait (keepAliveIntervalMs))
        {
            const auto piece = std::min (keepAliveBytes, std::min (before + keepAliveLimit, body.getSize()) - sent);
            if (piece > 0 && !send (client, static_cast<const char*> (body.getData()) + sent, piece))
                return;
            sent += piece;
        }
        if (rest && !threadShouldExit())
            send (client, static_cast<const char*> (body.getData()) + sent, body.getSize() - sent);
        client.close();
    }

    bool send (juce::StreamingSocket& client, const void* data, size_t size)
    {
        size_t sent = 0;
        while (sent < size && !threadShouldExit())
        {
            const int written =
                client.write (static_cast<const char*> (data) + sent, (int)std::min<size_t> (65536, size - sent));
            if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            {
                if (client.waitUntilReady (false, 10000) != 1)
                    return false;
                continue;
            }
            if (written <= 0)
                return false;
            sent += (size_t)written;
        }
        return sent == size;
    }

    // 300 bytes a second, three times what the client needs to keep going; in all at most
    // 100 s of it, still less than half a 64 KiB read
    static constexpr int keepAliveIntervalMs = 100;
    static constexpr size_t keepAliveBytes = 30, keepAliveLimit = 30000;

    juce::StreamingSocket listener;
    int port = 0;
    const juce::MemoryBlock body;
    const size_t before;
    juce::WaitableEvent goOn;
    std::atomic<bool> rest { false }, stalled { false }, done { false };
};
} // namespace nq::test
