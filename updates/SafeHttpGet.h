#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace zolva
{

// One HTTP GET whose every hop must be a permitted URL (HTTPS, or HTTP to loopback): redirects are
// followed here, one checked hop at a time, so a redirect to plain HTTP is refused. Another thread may
// cancel() it, which ends a connection or read in progress; rearm() readies it for the next request.
class SafeHttpGet
{
public:
    struct Options
    {
        juce::String extraHeaders;
        int connectionTimeoutMs = 0;
        int maxRedirects = 5;
    };

    // True when a final answer (not a redirect) arrived, whatever its status.
    bool open (const juce::String& url, const Options& options);
    int getStatusCode() const { return statusCode; }
    juce::WebInputStream& stream() { return *current; }

    // The whole body as text, or nothing when it is longer than the limit.
    juce::String readBody (int maximumBytes);

    void close();
    void cancel();
    void rearm();

private:
    bool isRedirect() const;

    juce::CriticalSection lock;
    std::unique_ptr<juce::WebInputStream> current;
    bool cancelled = false;
    int statusCode = 0;
};

} // namespace zolva
