/*
 * Checks the extensions that a created plug-in instance offers to its host. The first tests cover
 * the lookup by id, the next ones the answers about audio ports, note ports and tail, and the last
 * one calls made with a plug-in object that isn't the module's own. Each test gets a new host and
 * instance from the fixture.
 */
#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <string>

using namespace VornClapTest;

namespace
{

class ClapExtensions : public ::testing::Test
{
protected:
    // Declared before the plug-in, which is built with it, so the host also outlives the instance.
    TestHost host;
    PluginInstance plugin { loadedModule(), host };
};

} // namespace

TEST_F (ClapExtensions, OffersEachExtensionItImplements)
{
    ASSERT_NE (plugin.get(), nullptr);

    for (const char* id : { CLAP_EXT_AUDIO_PORTS, CLAP_EXT_NOTE_PORTS, CLAP_EXT_STATE, CLAP_EXT_TAIL, CLAP_EXT_GUI,
                            CLAP_EXT_TIMER_SUPPORT, CLAP_EXT_POSIX_FD_SUPPORT })
        EXPECT_NE (plugin->get_extension (plugin.get(), id), nullptr) << id;
}

TEST_F (ClapExtensions, AnswersNotSupportedForAnythingElse)
{
    const std::string longGarbage (5000, '\x7f');

    // Includes real ids cut short or lengthened by a character, bytes that aren't valid text and a
    // very long id; none may match by prefix.
    for (const char* id : { "clap.params", "clap.latency", "clap.audio-ports-config", "clap.note-name", "clap.state-context/2",
                            "clap.gui.", "clap.stat", "", "\xff\xfe\x01", longGarbage.c_str() })
        EXPECT_EQ (plugin->get_extension (plugin.get(), id), nullptr) << id;

    EXPECT_EQ (plugin->get_extension (plugin.get(), nullptr), nullptr);
}

TEST_F (ClapExtensions, AudioPortsAreOneStereoOutputAndNoInput)
{
    const auto* ports = plugin.extension<clap_plugin_audio_ports> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (ports, nullptr);

    // The flag selects the direction: true asks for inputs, false for outputs.
    EXPECT_EQ (ports->count (plugin.get(), true), 0u);
    ASSERT_EQ (ports->count (plugin.get(), false), 1u);

    clap_audio_port_info info {};
    ASSERT_TRUE (ports->get (plugin.get(), 0, false, &info));
    EXPECT_STREQ (info.name, "Output");
    EXPECT_EQ (info.channel_count, 2u);
    EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
    // Only the two flags of interest are masked out, so other flags wouldn't fail the test.
    EXPECT_EQ (info.flags & CLAP_AUDIO_PORT_IS_MAIN, (uint32_t) CLAP_AUDIO_PORT_IS_MAIN);
    EXPECT_EQ (info.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS, 0u);
    // With no input port there is nothing to pair the output with for in-place processing.
    EXPECT_EQ (info.in_place_pair, CLAP_INVALID_ID);

    // An index past the end, the direction without ports and a missing result struct are each
    // refused.
    EXPECT_FALSE (ports->get (plugin.get(), 1, false, &info));
    EXPECT_FALSE (ports->get (plugin.get(), 0, true, &info));
    EXPECT_FALSE (ports->get (plugin.get(), 0, false, nullptr));
}

TEST_F (ClapExtensions, NotePortsAreJucesMidiPortsIn32AndOut4)
{
    const auto* ports = plugin.extension<clap_plugin_note_ports> (CLAP_EXT_NOTE_PORTS);
    ASSERT_NE (ports, nullptr);

    struct Expected { bool isInput; clap_id id; const char* name; };

    // A host refers to a port by its id, so these numbers are checked exactly for each direction.
    for (const auto& expected : { Expected { true, 32, "JUCE Note Input" }, Expected { false, 4, "JUCE Note Output" } })
    {
        ASSERT_EQ (ports->count (plugin.get(), expected.isInput), 1u);

        clap_note_port_info info {};
        ASSERT_TRUE (ports->get (plugin.get(), 0, expected.isInput, &info));
        EXPECT_EQ (info.id, expected.id);
        EXPECT_STREQ (info.name, expected.name);
        EXPECT_EQ (info.supported_dialects, (uint32_t) CLAP_NOTE_DIALECT_MIDI);
        EXPECT_EQ (info.preferred_dialect, (uint32_t) CLAP_NOTE_DIALECT_MIDI);

        EXPECT_FALSE (ports->get (plugin.get(), 1, expected.isInput, &info));
        EXPECT_FALSE (ports->get (plugin.get(), 0, expected.isInput, nullptr));
    }
}

TEST_F (ClapExtensions, TailIsTwoAndAHalfSecondsAtTheActiveRate)
{
    const auto* tail = plugin.extension<clap_plugin_tail> (CLAP_EXT_TAIL);
    ASSERT_NE (tail, nullptr);

    // The tail is counted in samples, so it grows with the rate: 2.5 * 44100 = 110250.
    for (const auto& [rate, samples] : { std::pair { 48000.0, 120000u }, std::pair { 44100.0, 110250u }, std::pair { 96000.0, 240000u } })
    {
        ASSERT_TRUE (plugin->activate (plugin.get(), rate, 1, 512));
        EXPECT_EQ (tail->get (plugin.get()), samples) << rate;
        // CLAP allows activation only while inactive, so each rate needs its own deactivate.
        plugin->deactivate (plugin.get());
    }
}

TEST_F (ClapExtensions, ExtensionCallsOnAForeignPluginObjectDoNothing)
{
    const auto* ports = plugin.extension<clap_plugin_audio_ports> (CLAP_EXT_AUDIO_PORTS);
    const auto* tail = plugin.extension<clap_plugin_tail> (CLAP_EXT_TAIL);
    const auto* gui = plugin.extension<clap_plugin_gui> (CLAP_EXT_GUI);

    // The copy keeps the real function pointers and plug-in data; only its address and the null
    // descriptor set it apart. The calls must therefore notice the object itself and answer with
    // zero or false.
    clap_plugin foreign = *plugin;
    foreign.desc = nullptr;
    clap_audio_port_info info {};

    EXPECT_EQ (ports->count (&foreign, false), 0u);
    EXPECT_FALSE (ports->get (&foreign, 0, false, &info));
    EXPECT_EQ (tail->get (&foreign), 0u);
    EXPECT_FALSE (gui->create (&foreign, CLAP_WINDOW_API_X11, false));
    EXPECT_EQ (ports->count (nullptr, false), 0u);
    // Calls the copied function pointer, so the plug-in's own methods are held to the same rule as
    // the extensions.
    EXPECT_FALSE (foreign.activate (&foreign, 48000.0, 1, 512));
}
