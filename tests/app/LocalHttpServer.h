#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <thread>

namespace nq::test
{
/** A tiny HTTP server on 127.0.0.1 for update-check tests: answers every request with one
    canned response and records the request lines. It serves at most `maxRequests`
    connections and waits at most a few seconds for each, so a test can never hang on it. */
class LocalHttpServer
{
public:
    LocalHttpServer (int statusCode, juce::String body, int maxRequests = 1);
    ~LocalHttpServer();

    LocalHttpServer (const LocalHttpServer&) = delete;
    LocalHttpServer& operator= (const LocalHttpServer&) = delete;

    /** "http://127.0.0.1:<port>" followed by the path and query. */
    juce::String address (const juce::String& pathAndQuery) const;

    /** The request lines received so far, e.g. "GET /v1/releases/?product=tolvane HTTP/1.1". */
    juce::StringArray requestLines();

private:
    void serve (int maxRequests);

    int listener = -1;
    int port = 0;
    juce::String response;
    std::mutex mutex;
    juce::StringArray requests;
    std::thread thread;
};
} // namespace nq::test
