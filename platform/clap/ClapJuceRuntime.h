#pragma once

#include <juce_events/juce_events.h>

namespace juce::detail
{
class MessageThread;
}

namespace Vorn::clap
{

// Keeps JUCE initialised while a plug-in instance lives, and JUCE's message loop running on a thread of JUCE's
// own, shared by all instances, until an open editor hands the loop to the host's main thread.
class ClapJuceRuntime
{
public:
    ClapJuceRuntime();
    ~ClapJuceRuntime();

private:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::SharedResourcePointer<juce::detail::MessageThread> messageThread;

    JUCE_DECLARE_NON_COPYABLE (ClapJuceRuntime)
};

} // namespace Vorn::clap
