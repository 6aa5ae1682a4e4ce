/*
 * Plays the CLAP host for the tests. The module is opened once per run by a test environment,
 * instances are created from its factory, and the host's callbacks record the timers and
 * descriptors that a plug-in registers. Nothing runs by itself: a test drives the recorded timers
 * and descriptors by calling runMainLoopOnce. The C callbacks find their C++ object through a
 * stored address, so hosts, event lists and streams must stay in place while a plug-in can reach
 * them.
 */
#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <poll.h>

namespace VornClapTest
{

ClapModule::ClapModule (const std::string& path)
{
    // RTLD_NOW resolves the module's functions at once, so a missing symbol fails here and not in
    // the middle of a test. RTLD_LOCAL keeps its symbols out of the lookup for libraries loaded
    // later.
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
        return;

    entry = static_cast<const clap_plugin_entry*> (dlsym (handle, "clap_entry"));
    // Stays false when the entry is missing or its init refuses, and the destructor then leaves
    // out deinit.
    initialised = entry != nullptr && entry->init (path.c_str());
}

ClapModule::~ClapModule()
{
    // This comes before dlclose because entry points into the module and is gone once it is
    // unloaded.
    if (initialised)
        entry->deinit();

    if (handle != nullptr)
        dlclose (handle);
}

const clap_plugin_factory* ClapModule::getFactory() const
{
    // Uses entry without a check, so the caller must have a module for which isLoaded() is true.
    return static_cast<const clap_plugin_factory*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
}

namespace
{

std::unique_ptr<ClapModule> sharedModule;

class ModuleEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { sharedModule = std::make_unique<ClapModule> (VORN_CLAP_MODULE_PATH); }
    // Unloads the module after the last test but before main returns, not during the destruction
    // of static objects.
    void TearDown() override { sharedModule.reset(); }
};

// The initialiser registers the environment before main runs, and the variable exists just to make
// that happen. GoogleTest takes ownership of the object, so it must not be deleted here.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new ModuleEnvironment());

} // namespace

const ClapModule& loadedModule()
{
    // Valid between the environment's SetUp and TearDown, so test bodies and fixtures may use it
    // but static initialisers may not.
    return *sharedModule;
}

//==============================================================================
namespace
{

TestHost& hostOf (const clap_host* host) { return *static_cast<TestHost*> (host->host_data); }

// Shared by all hosts in the process, so two hosts hand out different ids and a cancelled id is
// not given to the next timer.
clap_id nextTimerId = 1;

bool CLAP_ABI registerTimer (const clap_host* host, uint32_t periodMs, clap_id* timerId)
{
    if (timerId == nullptr)
        return false;

    *timerId = nextTimerId++;
    hostOf (host).timers[*timerId] = periodMs;
    return true;
}

bool CLAP_ABI unregisterTimer (const clap_host* host, clap_id timerId)
{
    // erase returns how many entries it removed, so an unknown id or a second cancellation answers
    // false.
    return hostOf (host).timers.erase (timerId) == 1;
}

bool CLAP_ABI registerFd (const clap_host* host, int fd, clap_posix_fd_flags_t)
{
    auto& fds = hostOf (host).fds;

    // A descriptor can be registered once. A second entry would have it polled twice in one pass
    // of the main loop.
    if (std::find (fds.begin(), fds.end(), fd) != fds.end())
        return false;

    fds.push_back (fd);
    return true;
}

bool CLAP_ABI modifyFd (const clap_host*, int, clap_posix_fd_flags_t) { return true; }

bool CLAP_ABI unregisterFd (const clap_host* host, int fd)
{
    auto& fds = hostOf (host).fds;
    const auto found = std::find (fds.begin(), fds.end(), fd);

    if (found == fds.end())
        return false;

    fds.erase (found);
    return true;
}

void CLAP_ABI resizeHintsChanged (const clap_host*) {}

bool CLAP_ABI requestResize (const clap_host*, uint32_t, uint32_t) { return false; }

bool CLAP_ABI requestShow (const clap_host*) { return false; }
bool CLAP_ABI requestHide (const clap_host*) { return false; }
void CLAP_ABI guiClosed (const clap_host*, bool) {}
// Restart, process and callback requests all end here, so a test that wants the plug-in to act on
// one must make the call itself.
void CLAP_ABI requestNothing (const clap_host*) {}

const clap_host_timer_support hostTimers { registerTimer, unregisterTimer };
const clap_host_posix_fd_support hostFds { registerFd, modifyFd, unregisterFd };
const clap_host_gui hostGui { resizeHintsChanged, requestResize, requestShow, requestHide, guiClosed };

} // namespace

TestHost::TestHost() : TestHost (Services {}) {}

TestHost::TestHost (Services offered) : services (offered)
{
    host.clap_version = CLAP_VERSION_INIT;
    // hostOf reads this address back in the callbacks. A copied TestHost would still send its
    // timers and descriptors to the original.
    host.host_data = this;
    host.name = "Vorn test host";
    host.vendor = "Zolva Audio";
    host.url = "";
    host.version = "1.0.0";
    host.get_extension = getExtension;
    host.request_restart = requestNothing;
    host.request_process = requestNothing;
    host.request_callback = requestNothing;
}

const void* CLAP_ABI TestHost::getExtension (const clap_host* host, const char* id)
{
    const auto& self = hostOf (host);

    if (id == nullptr)
        return nullptr;

    // A service that is withheld falls through to the null at the end, so to the plug-in it looks
    // like a host that does not know the extension.
    if (self.services.timers && std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0)
        return &hostTimers;

    if (self.services.fds && std::strcmp (id, CLAP_EXT_POSIX_FD_SUPPORT) == 0)
        return &hostFds;

    if (self.services.gui && std::strcmp (id, CLAP_EXT_GUI) == 0)
        return &hostGui;

    return nullptr;
}

void TestHost::runMainLoopOnce (const clap_plugin& plugin) const
{
    // Iterates over a copy because on_timer may register or cancel timers, which changes the map.
    // A timer cancelled during the pass still fires in it, and a new one waits for the next call.
    // Periods are not looked at.
    const auto timerIds = timers;

    if (auto* timerSupport = static_cast<const clap_plugin_timer_support*> (plugin.get_extension (&plugin, CLAP_EXT_TIMER_SUPPORT)))
        for (const auto& [id, period] : timerIds)
            timerSupport->on_timer (&plugin, id);

    // Copied after the timers have run, so a descriptor registered by a timer callback is already
    // polled in this pass.
    const auto readyFds = fds;

    if (auto* fdSupport = static_cast<const clap_plugin_posix_fd_support*> (plugin.get_extension (&plugin, CLAP_EXT_POSIX_FD_SUPPORT)))
    {
        for (const auto fd : readyFds)
        {
            pollfd descriptor { fd, POLLIN, 0 };

            // The timeout of 0 keeps the call from waiting. A descriptor that reports an error or
            // hang-up without readable data is passed over.
            if (poll (&descriptor, 1, 0) > 0 && (descriptor.revents & POLLIN) != 0)
                fdSupport->on_fd (&plugin, fd, CLAP_POSIX_FD_READ);
        }
    }
}

//==============================================================================
PluginInstance::PluginInstance (const ClapModule& module, const TestHost& host)
{
    const auto* factory = module.getFactory();
    plugin = factory->create_plugin (factory, host.get(), "com.zolvaaudio.vorn");

    // A plug-in whose init fails must still be destroyed. The pointer is then null, just as when
    // the factory returns nothing, so a test has one thing to check.
    if (plugin != nullptr && ! plugin->init (plugin))
    {
        plugin->destroy (plugin);
        plugin = nullptr;
    }
}

PluginInstance::~PluginInstance()
{
    if (plugin != nullptr)
        plugin->destroy (plugin);
}

//==============================================================================
InputEvents::InputEvents()
{
    list.ctx = this;
    list.size = [] (const clap_input_events* events)
    {
        return (uint32_t) static_cast<const InputEvents*> (events->ctx)->storage.size();
    };
    list.get = [] (const clap_input_events* events, uint32_t index) -> const clap_event_header*
    {
        const auto& stored = static_cast<const InputEvents*> (events->ctx)->storage;
        // An index past the end gives null and does not read beyond the list.
        return index < stored.size() ? reinterpret_cast<const clap_event_header*> (stored[index].data()) : nullptr;
    };
}

OutputEvents::OutputEvents()
{
    list.ctx = this;
    list.try_push = [] (const clap_output_events* events, const clap_event_header* event)
    {
        auto& self = *static_cast<OutputEvents*> (events->ctx);
        // Copies the header alone. The event belongs to the plug-in and need not outlive the call,
        // and MIDI is the one kind whose body is kept as well.
        self.headers.push_back (*event);

        // The size is compared before the cast so that an event shorter than its type says is not
        // read past its end.
        if (event->space_id == CLAP_CORE_EVENT_SPACE_ID && event->type == CLAP_EVENT_MIDI && event->size >= sizeof (clap_event_midi))
            self.midi.push_back (*reinterpret_cast<const clap_event_midi*> (event));

        return true;
    };
}

clap_event_note noteEvent (uint16_t type, uint32_t time, int16_t channel, int16_t key, double velocity, int16_t port)
{
    clap_event_note note {};
    note.header = { sizeof (clap_event_note), time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
    // In CLAP a note id of -1 means that none is given, so the note is matched by port, channel
    // and key.
    note.note_id = -1;
    note.port_index = port;
    note.channel = channel;
    note.key = key;
    note.velocity = velocity;
    return note;
}

clap_event_midi midiEvent (uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2, uint16_t port)
{
    clap_event_midi midi {};
    midi.header = { sizeof (clap_event_midi), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0 };
    midi.port_index = port;
    midi.data[0] = status;
    midi.data[1] = data1;
    midi.data[2] = data2;
    return midi;
}

clap_event_transport playingTransport (double bpm, double beats)
{
    clap_event_transport transport {};
    transport.header = { sizeof (clap_event_transport), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
    transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE
                    | CLAP_TRANSPORT_HAS_TIME_SIGNATURE | CLAP_TRANSPORT_IS_PLAYING;
    transport.tempo = bpm;
    // Positions are fixed-point numbers. At 120 bpm and beat 6 this gives 6 beats, 6 * 60 / 120 =
    // 3 seconds, a bar start of 4 beats and bar number 1. The tempo must not be 0, and the bar is
    // cut towards zero, so beat -1 lands in bar 0.
    transport.song_pos_beats = (clap_beattime) (beats * (double) CLAP_BEATTIME_FACTOR);
    transport.song_pos_seconds = (clap_sectime) (beats * 60.0 / bpm * (double) CLAP_SECTIME_FACTOR);
    transport.bar_start = (clap_beattime) (4.0 * (double) (int) (beats / 4.0) * (double) CLAP_BEATTIME_FACTOR);
    transport.bar_number = (int32_t) (beats / 4.0);
    transport.tsig_num = 4;
    transport.tsig_denom = 4;
    return transport;
}

//==============================================================================
AudioBlock::AudioBlock (uint32_t numFrames, float fill)
    : left (numFrames, fill), right (numFrames, fill)
{
    // These point into the two vectors, so resizing left or right, or copying the block, would
    // leave the plug-in with the wrong memory.
    channels[0] = left.data();
    channels[1] = right.data();
    output.data32 = channels;
    output.channel_count = 2;
    // Marks both channels as constant, which is true of the prefill. A plug-in that writes
    // changing audio has to clear the bits.
    output.constant_mask = 0x3;
}

clap_process AudioBlock::process (const clap_input_events* in, const clap_output_events* out, const clap_event_transport* transport)
{
    clap_process block {};
    // In CLAP -1 means that the host has no steady clock. The returned struct borrows the output
    // buffer, so this object must outlive the process call.
    block.steady_time = -1;
    block.frames_count = (uint32_t) left.size();
    block.transport = transport;
    block.audio_outputs = &output;
    block.audio_outputs_count = 1;
    block.in_events = in;
    block.out_events = out;
    return block;
}

//==============================================================================
OutStream::OutStream (uint64_t maxChunk, uint64_t failAfterBytes) : chunk (maxChunk), failAfter (failAfterBytes)
{
    stream.ctx = this;
    stream.write = [] (const clap_ostream* s, const void* buffer, uint64_t size) -> int64_t
    {
        auto& self = *static_cast<OutStream*> (s->ctx);
        ++self.calls;

        if (self.bytes.size() >= self.failAfter)
            return -1;

        // Also cut at failAfter, so exactly that many bytes get through. With a chunk of 4 and a
        // limit of 10 the calls move 4, 4 and 2 bytes and the next one returns -1. The check above
        // keeps the subtraction from wrapping.
        const auto count = std::min ({ size, self.chunk, self.failAfter - self.bytes.size() });
        const auto* written = static_cast<const std::uint8_t*> (buffer);
        self.bytes.insert (self.bytes.end(), written, written + count);
        return (int64_t) count;
    };
}

InStream::InStream (std::vector<std::uint8_t> bytes, uint64_t maxChunk, uint64_t failAfterBytes)
    : data (std::move (bytes)), chunk (maxChunk), failAfter (failAfterBytes)
{
    stream.ctx = this;
    stream.read = [] (const clap_istream* s, void* buffer, uint64_t size) -> int64_t
    {
        auto& self = *static_cast<InStream*> (s->ctx);
        ++self.calls;

        if (self.position >= self.failAfter)
            return -1;

        // Gives 0, the end of the stream, when the data runs out below the limit. If failAfter
        // equals the data's size, the call after the last byte returns -1 instead of 0.
        const auto count = std::min ({ size, self.chunk, (uint64_t) (self.data.size() - self.position), self.failAfter - self.position });
        std::memcpy (buffer, self.data.data() + self.position, count);
        self.position += count;
        return (int64_t) count;
    };
}

} // namespace VornClapTest
