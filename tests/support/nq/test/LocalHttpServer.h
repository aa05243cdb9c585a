#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <optional>

namespace nq::test
{
/** A tiny HTTP server on 127.0.0.1 for download and update-check tests: serves fixed bodies
    by path (query included), one request per connection, and keeps the request lines. Paths
    it does not know get 404, or the one answer given for every path. */
class LocalHttpServer : private juce::Thread
{
public:
    struct Response
    {
        int status = 200;
        juce::MemoryBlock body;
        bool sendLength = true; // false: no Content-Length, the end of the body closes the connection
        juce::String contentType = {};
    };

    LocalHttpServer();
    /** Answers every path with this status and JSON body. */
    LocalHttpServer (int status, const juce::String& jsonBody);
    ~LocalHttpServer() override;

    void serve (const juce::String& path, Response response);
    /** "http://127.0.0.1:<port>" followed by the path and query. */
    juce::String urlFor (const juce::String& path) const { return "http://127.0.0.1:" + juce::String (port) + path; }
    int getRequestCount() const noexcept { return requests.load(); }
    /** The request lines received so far, e.g. "GET /v1/releases/?product=tolvane HTTP/1.1". */
    juce::StringArray requestLines() const;

private:
    void run() override;
    void answer (juce::StreamingSocket&);
    Response responseFor (const juce::String& path) const;

    juce::StreamingSocket listener;
    int port = 0;
    juce::CriticalSection lock;
    std::map<juce::String, Response> responses;
    std::optional<Response> everyPath;
    juce::StringArray lines;
    std::atomic<int> requests { 0 };
};
} // namespace nq::test
