#pragma once

// A small CLAP host of our own for the tests: it loads the built module as a host would and offers the
// host-side services that the plug-in asks for.

#include "ClapAbi.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VornClapTest
{

// The built Vorn.clap, opened with dlopen and its entry initialised for the object's lifetime.
class ClapModule
{
public:
    explicit ClapModule (const std::string& path);
    ~ClapModule();

    bool isLoaded() const noexcept { return entry != nullptr && initialised; }
    const clap_plugin_entry& getEntry() const { return *entry; }
    const clap_plugin_factory* getFactory() const;

private:
    void* handle = nullptr;
    const clap_plugin_entry* entry = nullptr;
    bool initialised = false;
};

// The module under test, loaded once for the whole test run.
const ClapModule& loadedModule();

// The host object with timer, file-descriptor and GUI support, each of which can be withheld.
class TestHost
{
public:
    struct Services
    {
        bool timers = true;
        bool fds = true;
        bool gui = true;
    };

    TestHost();
    explicit TestHost (Services offered);

    const clap_host* get() const noexcept { return &host; }

    // Fires every registered timer and every registered descriptor that has data, as a host's main loop would.
    void runMainLoopOnce (const clap_plugin& plugin) const;

    std::map<clap_id, uint32_t> timers;    // id -> period in ms
    std::vector<int> fds;

private:
    static const void* CLAP_ABI getExtension (const clap_host* host, const char* id);

    Services services;
    clap_host host {};
};

// A plug-in made by the module's factory and initialised, destroyed with the object.
class PluginInstance
{
public:
    PluginInstance (const ClapModule& module, const TestHost& host);
    ~PluginInstance();

    const clap_plugin* get() const noexcept { return plugin; }
    const clap_plugin& operator*() const noexcept { return *plugin; }
    const clap_plugin* operator->() const noexcept { return plugin; }

    template <typename Extension>
    const Extension* extension (const char* id) const
    {
        return static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }

private:
    const clap_plugin* plugin = nullptr;
};

//==============================================================================
// The block's incoming events, in the order they were added.
class InputEvents
{
public:
    InputEvents();

    template <typename Event>
    void add (const Event& event)
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*> (&event);
        storage.emplace_back (bytes, bytes + sizeof (Event));
    }

    void addRaw (std::vector<std::uint8_t> bytes) { storage.push_back (std::move (bytes)); }

    const clap_input_events* get() const noexcept { return &list; }

private:
    std::vector<std::vector<std::uint8_t>> storage;
    clap_input_events list {};
};

// Copies of the events the plug-in sends.
class OutputEvents
{
public:
    OutputEvents();

    const clap_output_events* get() const noexcept { return &list; }
    std::vector<clap_event_midi> midi;
    std::vector<clap_event_header> headers;

private:
    clap_output_events list {};
};

clap_event_note noteEvent (uint16_t type, uint32_t time, int16_t channel, int16_t key, double velocity, int16_t port = 0);
clap_event_midi midiEvent (uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2, uint16_t port = 0);

// A playing transport at a tempo, a beat position and a second position, in 4/4.
clap_event_transport playingTransport (double bpm, double beats);

//==============================================================================
// A stereo output block that owns its audio, prefilled with a value the plug-in must overwrite.
class AudioBlock
{
public:
    AudioBlock (uint32_t numFrames, float fill);

    clap_process process (const clap_input_events* in, const clap_output_events* out,
                          const clap_event_transport* transport = nullptr);

    std::vector<float> left, right;
    clap_audio_buffer output {};

private:
    float* channels[2] {};
};

//==============================================================================
// Byte streams over memory that move at most `chunk` bytes per call and fail once `failAfter` bytes are through.
class OutStream
{
public:
    explicit OutStream (uint64_t chunk = UINT64_MAX, uint64_t failAfter = UINT64_MAX);

    const clap_ostream* get() const noexcept { return &stream; }
    std::vector<std::uint8_t> bytes;
    int calls = 0;

private:
    uint64_t chunk, failAfter;
    clap_ostream stream {};
};

class InStream
{
public:
    explicit InStream (std::vector<std::uint8_t> data, uint64_t chunk = UINT64_MAX, uint64_t failAfter = UINT64_MAX);

    const clap_istream* get() const noexcept { return &stream; }
    int calls = 0;

private:
    std::vector<std::uint8_t> data;
    size_t position = 0;
    uint64_t chunk, failAfter;
    clap_istream stream {};
};

} // namespace VornClapTest
