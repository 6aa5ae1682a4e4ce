/*
 * Declares the C structs, constants and function tables through which a host and a plug-in talk.
 * The host initialises the entry, asks it for the factory by id, has the factory create a plug-in
 * object and then drives that object through its function pointers; the plug-in calls back through
 * the clap_host it was given. Optional features are looked up by passing an id string to
 * get_extension and casting the result to the matching struct. Both sides are built separately, so
 * the order, width and type of the fields must stay exactly as they are.
 */
#pragma once

// The parts of the CLAP 1.2 C ABI that our plug-in layer and its test host use: the entry, the plug-in
// factory, the plug-in and host objects, processing with its events and transport, and the extensions
// audio-ports, note-ports, state, tail, gui, timer-support and posix-fd-support.
// Names, layouts and values follow the published ABI; CLAP uses the platform's C calling convention.

#include <cstdint>

// C linkage keeps C++ name mangling away from anything exported with these declarations, so that
// it can be looked up by its plain name.
extern "C"
{

#define CLAP_ABI
// Keeps a symbol visible to the loader even when the rest of the library is built with hidden
// visibility.
#define CLAP_EXPORT __attribute__ ((visibility ("default")))

//==============================================================================
// Version

typedef struct clap_version
{
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
} clap_version_t;

// These numbers state which ABI a side was built against, not the version of the plug-in or the
// host.
#define CLAP_VERSION_MAJOR 1
#define CLAP_VERSION_MINOR 2
#define CLAP_VERSION_REVISION 10
#define CLAP_VERSION_INIT { (uint32_t) CLAP_VERSION_MAJOR, (uint32_t) CLAP_VERSION_MINOR, (uint32_t) CLAP_VERSION_REVISION }

// Every 1.x version is compatible; 0.x versions were experimental.
static inline bool clap_version_is_compatible (const clap_version_t v) { return v.major >= 1; }

//==============================================================================
// Common types

typedef uint32_t clap_id;
// Stands for "no id", for instance in in_place_pair when a port has no partner.
static const clap_id CLAP_INVALID_ID = UINT32_MAX;

// The size includes the terminating zero, so a name holds at most 255 bytes of text.
#define CLAP_NAME_SIZE 256

//==============================================================================
// Streams: read and write may move fewer bytes than asked. read returns the number of bytes read,
// 0 at the end of the stream and -1 on error; write returns the number written or -1 on error.

typedef struct clap_istream
{
    // Private to the side that made the stream. The other side passes the stream pointer along and
    // leaves this alone.
    void* ctx;
    // Callers need a loop: a request for 1000 bytes may return 400, after which the remaining 600
    // are asked for at buffer + 400.
    int64_t (CLAP_ABI* read) (const struct clap_istream* stream, void* buffer, uint64_t size);
} clap_istream_t;

typedef struct clap_ostream
{
    void* ctx;
    // After a short write, the caller goes on from the first byte not yet taken.
    int64_t (CLAP_ABI* write) (const struct clap_ostream* stream, const void* buffer, uint64_t size);
} clap_ostream_t;

//==============================================================================
// Events

typedef struct clap_event_header
{
    // Lets a receiver check that the whole event is there before casting the header to a larger
    // struct, and skip types it does not know.
    uint32_t size;     // size of the whole event, header included
    uint32_t time;     // sample offset within the block
    // Type numbers have a meaning only within their space, so this must be compared before type.
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
} clap_event_header_t;

static const uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

// The type tells which struct the header begins. The four NOTE_ON to NOTE_END types share
// clap_event_note; NOTE_END is sent by the plug-in to tell the host that a voice has finished.
enum
{
    CLAP_EVENT_NOTE_ON = 0,
    CLAP_EVENT_NOTE_OFF = 1,
    CLAP_EVENT_NOTE_CHOKE = 2,
    CLAP_EVENT_NOTE_END = 3,
    CLAP_EVENT_NOTE_EXPRESSION = 4,
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
    CLAP_EVENT_TRANSPORT = 9,
    CLAP_EVENT_MIDI = 10,
    CLAP_EVENT_MIDI_SYSEX = 11,
    CLAP_EVENT_MIDI2 = 12,
};

typedef struct clap_event_note
{
    // The header has to stay the first member: events travel as header pointers and are cast back
    // to the full struct.
    clap_event_header_t header;
    int32_t note_id;    // -1 when unspecified
    int16_t port_index;
    int16_t channel;    // 0..15, -1 for any
    int16_t key;        // 0..127, -1 for any
    double velocity;    // 0..1
} clap_event_note_t;

typedef struct clap_event_midi
{
    clap_event_header_t header;
    uint16_t port_index;
    // Holds one short MIDI message. A two-byte message such as a program change leaves the last
    // byte unused.
    uint8_t data[3];
} clap_event_midi_t;

// Beat and second positions are fixed point with 31 fractional bits.
typedef int64_t clap_beattime;
typedef int64_t clap_sectime;
// Multiply to encode and divide to decode: 2.5 beats are 2.5 * 2147483648 = 5368709120. The LL
// suffix makes the shift a 64-bit one, since bit 31 does not fit a positive 32-bit int.
static const int64_t CLAP_BEATTIME_FACTOR = 1LL << 31;
static const int64_t CLAP_SECTIME_FACTOR = 1LL << 31;

// The HAS bits say which fields of clap_event_transport hold usable values; a reader tests them
// first. Flags combine, so a playing host that only knows its tempo sends 1 + 16 = 17.
enum clap_transport_flags
{
    CLAP_TRANSPORT_HAS_TEMPO = 1 << 0,
    CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1 << 1,
    CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1 << 2,
    CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1 << 3,
    CLAP_TRANSPORT_IS_PLAYING = 1 << 4,
    CLAP_TRANSPORT_IS_RECORDING = 1 << 5,
    CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1 << 6,
    CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1 << 7,
};

typedef struct clap_event_transport
{
    clap_event_header_t header;
    uint32_t flags;
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    double tempo;       // beats per minute
    // With a tempo of 120 and an increment of 0.001, the tempo 100 samples later is 120.1.
    double tempo_inc;   // tempo increment per sample
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    // Position of the current bar's first beat, in the same fixed-point format as song_pos_beats.
    clap_beattime bar_start;
    int32_t bar_number;
    uint16_t tsig_num;
    uint16_t tsig_denom;
} clap_event_transport_t;

// The host owns the list and its events, which are sorted by time. Valid indices run from 0 to
// size - 1, and the pointers must not be kept after the process call.
typedef struct clap_input_events
{
    void* ctx;
    uint32_t (CLAP_ABI* size) (const struct clap_input_events* list);
    const clap_event_header_t* (CLAP_ABI* get) (const struct clap_input_events* list, uint32_t index);
} clap_input_events_t;

typedef struct clap_output_events
{
    void* ctx;
    // The host takes a copy, so the event may live on the caller's stack. Events are pushed in
    // order of time, and false means that this one was not accepted.
    bool (CLAP_ABI* try_push) (const struct clap_output_events* list, const clap_event_header_t* event);
} clap_output_events_t;

//==============================================================================
// Processing

typedef struct clap_audio_buffer
{
    // Indexed by channel, then by frame. A block uses either this or data64, depending on the
    // sample size in use.
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    // Bit n set means that channel n holds one value for the whole block, so a mask of 2 marks
    // channel 1. It is a hint: the samples themselves are still filled in.
    uint64_t constant_mask;
} clap_audio_buffer_t;

typedef struct clap_process
{
    int64_t steady_time;   // -1 when unavailable
    // Length of each channel's data in this block, within the limits that were passed to activate.
    uint32_t frames_count;
    const clap_event_transport_t* transport;   // null when the host has no transport
    const clap_audio_buffer_t* audio_inputs;
    clap_audio_buffer_t* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events_t* in_events;
    const clap_output_events_t* out_events;
} clap_process_t;

typedef int32_t clap_process_status;

// Tells the host whether to keep calling process. TAIL relies on the length given by the tail
// extension, SLEEP lets the host pause until new events or input arrive, and ERROR means that the
// output is to be discarded.
enum
{
    CLAP_PROCESS_ERROR = 0,
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    CLAP_PROCESS_SLEEP = 4,
};

//==============================================================================
// Host, plug-in, factory and entry

typedef struct clap_host
{
    clap_version_t clap_version;
    // Belongs to the host, which uses it to get from this struct back to its own object;
    // plugin_data does the same for the plug-in.
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // Returns null for an extension the host does not offer, so the result is tested before it is
    // cast.
    const void* (CLAP_ABI* get_extension) (const struct clap_host* host, const char* extension_id);
    // The request functions only ask and return. The host acts later: it deactivates and
    // reactivates the plug-in, starts processing it, or calls on_main_thread.
    void (CLAP_ABI* request_restart) (const struct clap_host* host);
    void (CLAP_ABI* request_process) (const struct clap_host* host);
    void (CLAP_ABI* request_callback) (const struct clap_host* host);
} clap_host_t;

typedef struct clap_plugin_descriptor
{
    clap_version_t clap_version;
    // Identifies the plug-in to create_plugin and in saved projects, so changing it makes a host
    // see a different plug-in.
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features;   // null-terminated
} clap_plugin_descriptor_t;

// Calls come in nested pairs: init, activate, start_processing, process as often as needed,
// stop_processing, deactivate, destroy. Processing runs on the audio thread, while creation,
// activation and destruction belong to the main thread.
typedef struct clap_plugin
{
    const clap_plugin_descriptor_t* desc;
    void* plugin_data;
    bool (CLAP_ABI* init) (const struct clap_plugin* plugin);
    void (CLAP_ABI* destroy) (const struct clap_plugin* plugin);
    // The sample rate and the block limits stay fixed until deactivate, which makes this the place
    // to allocate memory for processing.
    bool (CLAP_ABI* activate) (const struct clap_plugin* plugin, double sample_rate, uint32_t min_frames_count, uint32_t max_frames_count);
    void (CLAP_ABI* deactivate) (const struct clap_plugin* plugin);
    bool (CLAP_ABI* start_processing) (const struct clap_plugin* plugin);
    void (CLAP_ABI* stop_processing) (const struct clap_plugin* plugin);
    void (CLAP_ABI* reset) (const struct clap_plugin* plugin);
    clap_process_status (CLAP_ABI* process) (const struct clap_plugin* plugin, const clap_process_t* process);
    const void* (CLAP_ABI* get_extension) (const struct clap_plugin* plugin, const char* id);
    void (CLAP_ABI* on_main_thread) (const struct clap_plugin* plugin);
} clap_plugin_t;

static const char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

typedef struct clap_plugin_factory
{
    // The host asks for the count first, reads descriptors by index below it, and passes a
    // descriptor's id to create_plugin.
    uint32_t (CLAP_ABI* get_plugin_count) (const struct clap_plugin_factory* factory);
    const clap_plugin_descriptor_t* (CLAP_ABI* get_plugin_descriptor) (const struct clap_plugin_factory* factory, uint32_t index);
    const clap_plugin_t* (CLAP_ABI* create_plugin) (const struct clap_plugin_factory* factory, const clap_host_t* host, const char* plugin_id);
} clap_plugin_factory_t;

typedef struct clap_plugin_entry
{
    clap_version_t clap_version;
    // Comes before any other use of the library, as deinit comes after the last; get_factory is
    // called between the two.
    bool (CLAP_ABI* init) (const char* plugin_path);
    void (CLAP_ABI* deinit) (void);
    const void* (CLAP_ABI* get_factory) (const char* factory_id);
} clap_plugin_entry_t;

//==============================================================================
// Extension: audio ports

static const char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
static const char CLAP_PORT_MONO[] = "mono";
static const char CLAP_PORT_STEREO[] = "stereo";

enum
{
    CLAP_AUDIO_PORT_IS_MAIN = 1 << 0,
    CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1 << 1,
    CLAP_AUDIO_PORT_PREFERS_64BITS = 1 << 2,
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1 << 3,
};

typedef struct clap_audio_port_info
{
    // Identifies the port independently of its index, which is only its place in the current list.
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    // Id of the port in the other direction that may share its buffer with this one, so that input
    // is overwritten by output.
    clap_id in_place_pair;
} clap_audio_port_info_t;

typedef struct clap_plugin_audio_ports
{
    // Inputs and outputs are separate lists, each counted from index 0; is_input chooses between
    // them.
    uint32_t (CLAP_ABI* count) (const clap_plugin_t* plugin, bool is_input);
    bool (CLAP_ABI* get) (const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_audio_port_info_t* info);
} clap_plugin_audio_ports_t;

//==============================================================================
// Extension: note ports

static const char CLAP_EXT_NOTE_PORTS[] = "clap.note-ports";

// One bit per dialect, so supported_dialects can hold several, such as 1 + 2 = 3 for CLAP and
// MIDI, while preferred_dialect names a single one.
enum clap_note_dialect
{
    CLAP_NOTE_DIALECT_CLAP = 1 << 0,
    CLAP_NOTE_DIALECT_MIDI = 1 << 1,
    CLAP_NOTE_DIALECT_MIDI_MPE = 1 << 2,
    CLAP_NOTE_DIALECT_MIDI2 = 1 << 3,
};

typedef struct clap_note_port_info
{
    clap_id id;
    uint32_t supported_dialects;
    uint32_t preferred_dialect;
    char name[CLAP_NAME_SIZE];
} clap_note_port_info_t;

typedef struct clap_plugin_note_ports
{
    uint32_t (CLAP_ABI* count) (const clap_plugin_t* plugin, bool is_input);
    bool (CLAP_ABI* get) (const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_note_port_info_t* info);
} clap_plugin_note_ports_t;

//==============================================================================
// Extension: state

static const char CLAP_EXT_STATE[] = "clap.state";

typedef struct clap_plugin_state
{
    // The format of the bytes is the plug-in's own affair; load has to understand what save wrote,
    // including data stored in older projects.
    bool (CLAP_ABI* save) (const clap_plugin_t* plugin, const clap_ostream_t* stream);
    bool (CLAP_ABI* load) (const clap_plugin_t* plugin, const clap_istream_t* stream);
} clap_plugin_state_t;

//==============================================================================
// Extension: tail

static const char CLAP_EXT_TAIL[] = "clap.tail";

typedef struct clap_plugin_tail
{
    uint32_t (CLAP_ABI* get) (const clap_plugin_t* plugin);   // in samples; UINT32_MAX for an infinite tail
} clap_plugin_tail_t;

//==============================================================================
// Extension: gui

static const char CLAP_EXT_GUI[] = "clap.gui";
static const char CLAP_WINDOW_API_WIN32[] = "win32";
static const char CLAP_WINDOW_API_COCOA[] = "cocoa";
static const char CLAP_WINDOW_API_X11[] = "x11";
static const char CLAP_WINDOW_API_WAYLAND[] = "wayland";

// Plain types replace the native window handles, so that no platform header has to be included.
typedef void* clap_hwnd;
typedef void* clap_nsview;
typedef unsigned long clap_xwnd;

typedef struct clap_window
{
    const char* api;
    // The members share their storage; api tells which of them is valid and has to be compared by
    // text, not by pointer.
    union
    {
        clap_nsview cocoa;
        clap_xwnd x11;
        clap_hwnd win32;
        void* ptr;
    };
} clap_window_t;

typedef struct clap_gui_resize_hints
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    // The two numbers form a ratio, such as 16 and 9, and matter only when preserve_aspect_ratio
    // is set.
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
} clap_gui_resize_hints_t;

// For an embedded window the host checks the API, calls create, settles scale and size, hands over
// its window with set_parent and then calls show. destroy ends the sequence and frees the
// interface.
typedef struct clap_plugin_gui
{
    bool (CLAP_ABI* is_api_supported) (const clap_plugin_t* plugin, const char* api, bool is_floating);
    bool (CLAP_ABI* get_preferred_api) (const clap_plugin_t* plugin, const char** api, bool* is_floating);
    bool (CLAP_ABI* create) (const clap_plugin_t* plugin, const char* api, bool is_floating);
    void (CLAP_ABI* destroy) (const clap_plugin_t* plugin);
    bool (CLAP_ABI* set_scale) (const clap_plugin_t* plugin, double scale);
    bool (CLAP_ABI* get_size) (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (CLAP_ABI* can_resize) (const clap_plugin_t* plugin);
    bool (CLAP_ABI* get_resize_hints) (const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
    // Changes the proposed size in place to one the plug-in can take, without resizing anything;
    // set_size does that.
    bool (CLAP_ABI* adjust_size) (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (CLAP_ABI* set_size) (const clap_plugin_t* plugin, uint32_t width, uint32_t height);
    bool (CLAP_ABI* set_parent) (const clap_plugin_t* plugin, const clap_window_t* window);
    bool (CLAP_ABI* set_transient) (const clap_plugin_t* plugin, const clap_window_t* window);
    void (CLAP_ABI* suggest_title) (const clap_plugin_t* plugin, const char* title);
    bool (CLAP_ABI* show) (const clap_plugin_t* plugin);
    bool (CLAP_ABI* hide) (const clap_plugin_t* plugin);
} clap_plugin_gui_t;

typedef struct clap_host_gui
{
    void (CLAP_ABI* resize_hints_changed) (const clap_host_t* host);
    bool (CLAP_ABI* request_resize) (const clap_host_t* host, uint32_t width, uint32_t height);
    bool (CLAP_ABI* request_show) (const clap_host_t* host);
    bool (CLAP_ABI* request_hide) (const clap_host_t* host);
    // When was_destroyed is true, the host answers with the plug-in's destroy function to finish
    // the clean-up.
    void (CLAP_ABI* closed) (const clap_host_t* host, bool was_destroyed);
} clap_host_gui_t;

//==============================================================================
// Extension: timer support

static const char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";

typedef struct clap_plugin_timer_support
{
    void (CLAP_ABI* on_timer) (const clap_plugin_t* plugin, clap_id timer_id);
} clap_plugin_timer_support_t;

typedef struct clap_host_timer_support
{
    // The host chooses the id and writes it to timer_id. The plug-in keeps it to recognise its
    // on_timer calls and to unregister.
    bool (CLAP_ABI* register_timer) (const clap_host_t* host, uint32_t period_ms, clap_id* timer_id);
    bool (CLAP_ABI* unregister_timer) (const clap_host_t* host, clap_id timer_id);
} clap_host_timer_support_t;

//==============================================================================
// Extension: POSIX file-descriptor support

static const char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

enum
{
    CLAP_POSIX_FD_READ = 1 << 0,
    CLAP_POSIX_FD_WRITE = 1 << 1,
    CLAP_POSIX_FD_ERROR = 1 << 2,
};

typedef uint32_t clap_posix_fd_flags_t;

// Called as long as the descriptor stays ready, so the handler must consume the data or drop the
// flag with modify_fd; otherwise the calls keep coming.
typedef struct clap_plugin_posix_fd_support
{
    void (CLAP_ABI* on_fd) (const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t flags);
} clap_plugin_posix_fd_support_t;

typedef struct clap_host_posix_fd_support
{
    bool (CLAP_ABI* register_fd) (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    bool (CLAP_ABI* modify_fd) (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    bool (CLAP_ABI* unregister_fd) (const clap_host_t* host, int fd);
} clap_host_posix_fd_support_t;

} // extern "C"
