/*
 * Serves canned HTTP responses on the loopback interface from one background thread, one
 * connection at a time. The thread accepts a client, reads up to the end of its headers, notes the
 * request line, looks up the response for the path and sends it; the connection closes when the
 * client object goes. Tests set responses and read the request lines from their own thread, so
 * both are guarded by one lock.
 */
#include "nq/test/LocalHttpServer.h"

#include <cerrno>
#include <csignal>

namespace nq::test
{
namespace
{
constexpr int waitPerStepMs = 10000;
// Checked before each read of up to 4096 bytes, so a request may pass it by one read before it is
// dropped.
constexpr size_t longestRequest = 65536;

juce::String reasonPhrase (int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return status < 400 ? "OK" : "Error";
    }
}
} // namespace

LocalHttpServer::LocalHttpServer() : juce::Thread ("Test HTTP")
{
    // A client that hangs up while the server still answers (the failed-download cases do) must end
    // that answer with an error, not end the test program with SIGPIPE.
    std::signal (SIGPIPE, SIG_IGN);
    // Port 0 lets the system pick a free one, so servers running side by side do not collide.
    if (listener.createListener (0, "127.0.0.1"))
        port = listener.getBoundPort();
    startThread();
}

LocalHttpServer::LocalHttpServer (int status, const juce::String& jsonBody) : LocalHttpServer()
{
    // The other constructor has already started the thread, which may be looking for a response.
    const juce::ScopedLock sl (lock);
    everyPath = Response { status, juce::MemoryBlock (jsonBody.toRawUTF8(), jsonBody.getNumBytesAsUTF8()), true,
                           "application/json" };
}

LocalHttpServer::~LocalHttpServer()
{
    signalThreadShouldExit();
    // Closing the listener wakes a thread that waits for a connection, so stopThread need not run
    // out its time.
    listener.close();
    stopThread (10000);
}

void LocalHttpServer::serve (const juce::String& path, Response response)
{
    const juce::ScopedLock sl (lock);
    responses[path] = std::move (response);
}

juce::StringArray LocalHttpServer::requestLines() const
{
    const juce::ScopedLock sl (lock);
    return lines;
}

// Returns a copy, so the lock is not held while a slow client takes the body. A path's own
// response goes before the one for every path, and 404 comes last.
LocalHttpServer::Response LocalHttpServer::responseFor (const juce::String& path) const
{
    const juce::ScopedLock sl (lock);
    if (auto found = responses.find (path); found != responses.end())
        return found->second;
    return everyPath.value_or (Response { 404, juce::MemoryBlock ("Not found", 9), true });
}

void LocalHttpServer::run()
{
    while (!threadShouldExit())
    {
        std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
        if (client == nullptr || threadShouldExit())
            return;
        answer (*client);
    }
}

void LocalHttpServer::answer (juce::StreamingSocket& client)
{
    juce::MemoryBlock request;
    char buffer[4096];
    // Stops at the blank line after the headers; a request body is not waited for.
    while (!request.toString().contains ("\r\n\r\n"))
    {
        if (request.getSize() > longestRequest || client.waitUntilReady (true, waitPerStepMs) != 1)
            return;
        const int read = client.read (buffer, sizeof (buffer), false);
        if (read <= 0)
            return;
        request.append (buffer, (size_t)read);
    }
    ++requests;

    const auto text = request.toString();
    {
        const juce::ScopedLock sl (lock);
        lines.add (text.upToFirstOccurrenceOf ("\r\n", false, false));
    }
    const auto response =
        responseFor (text.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false));

    juce::String header = "HTTP/1.1 " + juce::String (response.status) + " " + reasonPhrase (response.status) + "\r\n";
    if (response.contentType.isNotEmpty())
        header << "Content-Type: " << response.contentType << "\r\n";
    // Without a length the client learns where the body ends only from the closing connection.
    if (response.sendLength)
        header << "Content-Length: " << (juce::int64)response.body.getSize() << "\r\n";
    header << "Connection: close\r\n\r\n";
    if (client.write (header.toRawUTF8(), (int)header.getNumBytesAsUTF8()) < 0)
        return;
    size_t sent = 0;
    // Tests for exit between chunks, so a long body does not hold up the destructor.
    while (sent < response.body.getSize() && !threadShouldExit())
    {
        const auto chunk = (int)std::min<size_t> (65536, response.body.getSize() - sent);
        const int written = client.write (static_cast<const char*> (response.body.getData()) + sent, chunk);
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            // reading the request left the socket non-blocking: wait until the client takes more
            if (client.waitUntilReady (false, waitPerStepMs) != 1)
                return;
            continue;
        }
        if (written <= 0)
            return;
        sent += (size_t)written;
    }
}
} // namespace nq::test
