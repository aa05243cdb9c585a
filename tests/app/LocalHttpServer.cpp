/*
 * A small HTTP server for tests that listens on the loopback interface and gives every request the
 * same prepared response. The constructor builds the response, opens the listening socket and
 * starts a thread, which serves one connection after another until the allowed number is reached
 * or a wait runs out. The first line of each request is recorded under a mutex, so a test can read
 * the list while the thread is running. The destructor stops the thread before it closes the
 * socket.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nq::test
{
namespace
{
constexpr int waitPerStepMs = 5000;

bool waitReadable (int fd)
{
    pollfd entry { fd, POLLIN, 0 };
    // A timeout gives 0 and an error -1; both count as not readable.
    return ::poll (&entry, 1, waitPerStepMs) == 1;
}

juce::String reasonPhrase (int statusCode)
{
    switch (statusCode)
    {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}
} // namespace

LocalHttpServer::LocalHttpServer (int statusCode, juce::String body, int maxRequests)
{
    // Content-Length counts bytes, not characters: an "ä" is one character but two bytes in UTF-8.
    const auto bodyBytes = body.toStdString();
    response << "HTTP/1.1 " << statusCode << " " << reasonPhrase (statusCode) << "\r\n"
             << "Content-Type: application/json\r\n"
             << "Content-Length: " << (int)bodyBytes.size() << "\r\n"
             << "Connection: close\r\n\r\n"
             << body;

    listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in socketAddress {};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname() below reads back which one it was.
    socketAddress.sin_port = 0;
    socklen_t length = sizeof (socketAddress);
    // The steps run in order and stop at the first failure, in which case no thread is started.
    if (listener >= 0 && ::bind (listener, reinterpret_cast<sockaddr*> (&socketAddress), sizeof (socketAddress)) == 0 && ::listen (listener, 4) == 0 && ::getsockname (listener, reinterpret_cast<sockaddr*> (&socketAddress), &length) == 0)
    {
        port = ntohs (socketAddress.sin_port);
        thread = std::thread ([this, maxRequests]
                              { serve (maxRequests); });
    }
}

LocalHttpServer::~LocalHttpServer()
{
    // On Linux this wakes a thread waiting on the listener, so the join need not sit out the 5
    // second wait.
    if (listener >= 0)
        ::shutdown (listener, SHUT_RDWR);
    if (thread.joinable())
        thread.join();
    // Closed only after the join, so the thread cannot use a descriptor number that has since been
    // given to something else.
    if (listener >= 0)
        ::close (listener);
}

juce::String LocalHttpServer::address (const juce::String& pathAndQuery) const
{
    return "http://127.0.0.1:" + juce::String (port) + pathAndQuery;
}

juce::StringArray LocalHttpServer::requestLines()
{
    const std::scoped_lock lock (mutex);
    return requests;
}

void LocalHttpServer::serve (int maxRequests)
{
    for (int served = 0; served < maxRequests; ++served)
    {
        // If no client connects within 5 seconds the thread ends for good, even with requests left
        // to serve.
        if (!waitReadable (listener))
            return;
        const int connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;

        std::string request;
        char buffer[1024];
        // Reads until the empty line that ends the headers, so a request body is not waited for.
        // The whole text is searched each time because the marker can be split between two reads.
        while (request.find ("\r\n\r\n") == std::string::npos && request.size() < 65536 && waitReadable (connection))
        {
            const auto got = ::recv (connection, buffer, sizeof (buffer), 0);
            if (got <= 0)
                break;
            request.append (buffer, (size_t)got);
        }

        {
            // Recorded before the response is sent, so a client that has its answer will find its
            // request in requestLines().
            const std::scoped_lock lock (mutex);
            requests.add (juce::String (request).upToFirstOccurrenceOf ("\r\n", false, false));
        }

        // MSG_NOSIGNAL keeps a client that has already gone from ending the test program with
        // SIGPIPE.
        const auto bytes = response.toStdString();
        ::send (connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::shutdown (connection, SHUT_WR);
        ::close (connection);
    }
}
} // namespace nq::test
