// What the update manager costs every processor: its whole life with the build's endpoints (state file
// present, automatic check on), loading the largest state file it reads, reading a manifest at the body
// limit, and the installer digest.
#include "JsonValues.h"
#include "Sha512.h"
#include "UpdateManager.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

namespace
{
const juce::String savedState = R"({"auto_check_updates": true, "latest_version": "1.1.0", "latest_build": 40, "release_notes": "n", )"
                                R"("download_url": "https://zolva-audio.example", "direct_installer_url": "", "direct_installer_sha512": ""})";

// A document of at most the given size: distinct keys the readers do not read, then the given keys.
juce::String manyKeys (int bytes, const juce::String& keysRead)
{
    juce::MemoryOutputStream text;
    text << "{";

    for (int i = 0; static_cast<int> (text.getDataSize()) + 24 < bytes - keysRead.length(); ++i)
        text << "\"key" << i << "\":" << i << ",";

    return text.toString() + keysRead.substring (1);
}

void managerLifetime (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // The benchmark's home is its own (tests/support/TestHome.cpp).
    zolva::UpdateManager::stateFile().replaceWithText (savedState);

    for (auto _ : state)
    {
        zolva::UpdateManager manager;
        benchmark::DoNotOptimize (manager.updateAvailable.load());
    }
}
BENCHMARK (managerLifetime)->Unit (benchmark::kMicrosecond);

// Every constructor loads the state file on the message thread: one of distinct keys, as large as the
// reader takes (256 KiB), and one eight times larger, which it refuses.
void stateFileOfManyKeys (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    zolva::UpdateManager::stateFile().replaceWithText (manyKeys (static_cast<int> (state.range (0)) * 1024, savedState));
    zolva::UpdateManager manager;

    for (auto _ : state)
    {
        manager.reloadState();
        benchmark::DoNotOptimize (manager.getLatestBuild());
    }
}
BENCHMARK (stateFileOfManyKeys)->ArgName ("KiB")->Arg (256)->Arg (2048)->Unit (benchmark::kMillisecond);

// A manifest at the body limit (1 MiB) of about 96 thousand distinct keys, read on the check's worker.
void manifestOfManyKeys (benchmark::State& state)
{
    const auto body = manyKeys (1 << 20, R"({"ok":true,"latest_version":"1.1.0","latest_build":40})");

    for (auto _ : state)
        benchmark::DoNotOptimize (zolva::parseReleaseManifest (body));
}
BENCHMARK (manifestOfManyKeys)->Unit (benchmark::kMillisecond);

void installerDigest (benchmark::State& state)
{
    const juce::MemoryBlock installer (static_cast<size_t> (state.range (0)), true);

    for (auto _ : state)
        benchmark::DoNotOptimize (zolva::sha512Hex (installer.getData(), installer.getSize()));

    state.SetBytesProcessed (state.iterations() * state.range (0));
}
BENCHMARK (installerDigest)->Arg (64 << 20)->Unit (benchmark::kMillisecond);
} // namespace
