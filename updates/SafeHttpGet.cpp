#include "SafeHttpGet.h"

#include "JsonValues.h"
#include "UpdateUrls.h"

namespace zolva
{

bool SafeHttpGet::open (const juce::String& url, const Options& options)
{
    statusCode = 0;
    auto target = url;

    for (int hop = 0; hop <= options.maxRedirects; ++hop)
    {
        if (! isPermittedRequestUrl (target) || isNeverResolvable (target))
            return false;

        auto next = std::make_unique<juce::WebInputStream> (juce::URL (target), false);
        next->withExtraHeaders (options.extraHeaders)
            .withConnectionTimeout (options.connectionTimeoutMs)
            .withNumRedirectsToFollow (0);
        juce::WebInputStream* stream = nullptr;

        {
            const juce::ScopedLock sl (lock);

            if (cancelled)
                return false;

            current = std::move (next);
            stream = current.get();
        }

        // JUCE's curl stream also reports a refused connection as connected, with no status.
        if (! stream->connect (nullptr) || stream->getStatusCode() <= 0)
            return false;

        statusCode = stream->getStatusCode();

        if (! isRedirect())
            return true;

        target = resolveRedirect (target, stream->getResponseHeaders()["Location"]);
    }

    return false;
}

bool SafeHttpGet::isRedirect() const
{
    return statusCode == 301 || statusCode == 302 || statusCode == 303 || statusCode == 307 || statusCode == 308;
}

juce::String SafeHttpGet::readBody (int maximumBytes)
{
    juce::MemoryOutputStream body;
    const auto read = body.writeFromInputStream (stream(), maximumBytes + 1);
    return read > maximumBytes ? juce::String() : utf8Text (body.getData(), body.getDataSize());
}

void SafeHttpGet::close()
{
    const juce::ScopedLock sl (lock);
    current.reset();
}

void SafeHttpGet::cancel()
{
    const juce::ScopedLock sl (lock);
    cancelled = true;

    if (current != nullptr)
        current->cancel();
}

void SafeHttpGet::rearm()
{
    const juce::ScopedLock sl (lock);
    cancelled = false;
}

} // namespace zolva
