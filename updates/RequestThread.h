#pragma once

#include "SafeHttpGet.h"

#include <juce_core/juce_core.h>

namespace zolva
{

// A worker thread that runs one HTTP request at a time.
class RequestThread : public juce::Thread
{
public:
    using juce::Thread::Thread;

    // Waits for a running request; one still blocked in its connection after the wait is cancelled, so that
    // no run overlaps the next one or outlives its owner.
    void stop (int waitMs);

protected:
    SafeHttpGet request;
};

} // namespace zolva
