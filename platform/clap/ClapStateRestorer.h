#pragma once

namespace Vorn::clap
{

// What the CLAP layer asks of a processor beyond JUCE's interface: a CLAP host is told whether a state
// loaded, and JUCE's setStateInformation cannot say.
class StateRestorer
{
public:
    virtual ~StateRestorer() = default;

    // Restores a saved state; false when it was refused and nothing changed.
    virtual bool restoreState (const void* data, int sizeInBytes) = 0;
};

} // namespace Vorn::clap
