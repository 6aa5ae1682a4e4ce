// What the update manager costs every processor: its whole life with the build's endpoints (state file
// present, automatic check on), and the installer digest.
#include "Sha512.h"
#include "UpdateManager.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

namespace
{
void managerLifetime (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // The benchmark's home is its own (tests/support/TestHome.cpp).
    zolva::UpdateManager::stateFile().replaceWithText (
        R"({"auto_check_updates": true, "latest_version": "1.1.0", "latest_build": 40, "release_notes": "n", )"
        R"("download_url": "https://zolva-audio.example", "direct_installer_url": "", "direct_installer_sha512": ""})");

    for (auto _ : state)
    {
        zolva::UpdateManager manager;
        benchmark::DoNotOptimize (manager.updateAvailable.load());
    }
}
BENCHMARK (managerLifetime)->Unit (benchmark::kMicrosecond);

void installerDigest (benchmark::State& state)
{
    const juce::MemoryBlock installer (static_cast<size_t> (state.range (0)), true);

    for (auto _ : state)
        benchmark::DoNotOptimize (zolva::sha512Hex (installer.getData(), installer.getSize()));

    state.SetBytesProcessed (state.iterations() * state.range (0));
}
BENCHMARK (installerDigest)->Arg (64 << 20)->Unit (benchmark::kMillisecond);
} // namespace
