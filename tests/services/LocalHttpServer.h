#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>

namespace nq::test
{
/** A tiny HTTP server on 127.0.0.1 for download tests: serves fixed bodies by path, one
    request per connection, and counts the requests. Paths it does not know get 404. */
class LocalHttpServer : private juce::Thread
{
public:
    struct Response
    {
        int status = 200;
        juce::MemoryBlock body;
        bool sendLength = true; // false: no Content-Length, the end of the body closes the connection
    };

    LocalHttpServer();
    ~LocalHttpServer() override;

    void serve (const juce::String& path, Response response);
    juce::String urlFor (const juce::String& path) const { return "http://127.0.0.1:" + juce::String (port) + path; }
    int getRequestCount() const noexcept { return requests.load(); }

private:
    void run() override;
    void answer (juce::StreamingSocket&);

    juce::StreamingSocket listener;
    int port = 0;
    juce::CriticalSection lock;
    std::map<juce::String, Response> responses;
    std::atomic<int> requests { 0 };
};
} // namespace nq::test
