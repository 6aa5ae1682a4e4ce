/*
 * Tests the plug-in's CLAP state extension on the built module, from outside, through the C
 * interface. The fixture makes a host and an instance and fetches the extension, and the tests
 * then save and load through streams that give way in chosen places. There is no look inside the
 * plug-in: two states count as equal when saving them gives the same bytes.
 */
#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <string>

using namespace VornClapTest;

namespace
{

class ClapState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (plugin.get(), nullptr);
        state = plugin.extension<clap_plugin_state> (CLAP_EXT_STATE);
        ASSERT_NE (state, nullptr);
    }

    // The state functions take the plug-in as an argument, so the pointer fetched from the
    // fixture's instance also serves a second one. The check is an EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    std::vector<std::uint8_t> save (const PluginInstance& instance, uint64_t chunk = UINT64_MAX) const
    {
        OutStream out (chunk);
        EXPECT_TRUE (state->save (instance.get(), out.get()));
        return out.bytes;
    }

    TestHost host;
    // Declared after the host so that it is destroyed first, while the host it was created with
    // still exists.
    PluginInstance plugin { loadedModule(), host };
    const clap_plugin_state* state = nullptr;
};

} // namespace

TEST_F (ClapState, SavesTheSameBytesHoweverFewTheStreamTakesAtATime)
{
    const auto whole = save (plugin);

    OutStream oneByte (1);
    ASSERT_TRUE (state->save (plugin.get(), oneByte.get()));
    EXPECT_EQ (oneByte.bytes, whole);
    // One call for each byte means that the save makes no extra write at the end.
    EXPECT_EQ ((size_t) oneByte.calls, whole.size());
}

TEST_F (ClapState, LoadsIntoASecondInstanceByteByByte)
{
    const auto saved = save (plugin, 1);

    const PluginInstance second (loadedModule(), host);
    InStream in (saved, 1);
    ASSERT_TRUE (state->load (second.get(), in.get()));
    EXPECT_EQ ((size_t) in.calls, saved.size() + 1);   // one more read finds the end

    EXPECT_EQ (save (second), saved);
}

TEST_F (ClapState, LoadingWhileActiveKeepsProcessing)
{
    const auto saved = save (plugin);
    ASSERT_TRUE (plugin->activate (plugin.get(), 48000.0, 1, 256));

    InStream in (saved, 7);
    EXPECT_TRUE (state->load (plugin.get(), in.get()));

    // The 256 frames equal the largest block announced to activate.
    AudioBlock audio (256, 1.0f);
    const auto block = audio.process (nullptr, nullptr);
    EXPECT_EQ (plugin->process (plugin.get(), &block), CLAP_PROCESS_CONTINUE);
    plugin->deactivate (plugin.get());
}

TEST_F (ClapState, AStreamThatFailsPartWayFailsTheLoadAndChangesNothing)
{
    const auto before = save (plugin);
    auto data = before;
    data.resize (data.size() + 100, 0x55);

    // Each limit lies below the data's size, so the stream errs before it can report its end. The
    // 100 bytes added above keep this true even for an empty state.
    for (const uint64_t failAfter : { (uint64_t) 0, (uint64_t) data.size() / 2, (uint64_t) data.size() - 1 })
    {
        InStream in (data, 3, failAfter);
        EXPECT_FALSE (state->load (plugin.get(), in.get())) << failAfter;
    }

    EXPECT_EQ (save (plugin), before);
}

TEST_F (ClapState, AStreamThatFailsPartWayFailsTheSave)
{
    const auto whole = save (plugin);

    // The state is written whole or the save fails; a state of no bytes needs no write at all.
    OutStream failing (1, whole.size() / 2);
    EXPECT_EQ (state->save (plugin.get(), failing.get()), whole.empty());
}

TEST_F (ClapState, SurvivesBytesThatAreNoState)
{
    for (const auto& garbage : { std::vector<std::uint8_t> {}, std::vector<std::uint8_t> (1, 0xff),
                                 std::vector<std::uint8_t> (10000, 0x00), std::vector<std::uint8_t> { 'V', 'C', '2', '!', 0xff, 0xff, 0xff, 0x7f } })
    {
        InStream in (garbage);
        // The answer is ignored here: this test asks for survival and a working save afterwards.
        // Refusals are pinned in the next test.
        state->load (plugin.get(), in.get());
    }

    OutStream out;
    EXPECT_TRUE (state->save (plugin.get(), out.get()));
}

TEST_F (ClapState, AnswersFalseForAStateTheProcessorRefuses)
{
    const auto before = save (plugin);
    // The entity is defined as two uses of itself, so a parser that expanded it would not finish.
    const std::string doctype = "<!DOCTYPE s [<!ENTITY e \"&e;&e;\">]><VornState key=\"&e;3\"/>";
    // The text's length follows the four mark bytes, low byte first. One byte is filled in, so the
    // text must stay below 256 characters.
    std::vector<std::uint8_t> withDoctype { 'V', 'C', '2', '!', (std::uint8_t) doctype.size(), 0, 0, 0 };
    withDoctype.insert (withDoctype.end(), doctype.begin(), doctype.end());
    withDoctype.push_back (0);

    for (const auto& refused : { std::vector<std::uint8_t> { 1, 2, 3 }, std::vector<std::uint8_t> {},
                                 std::vector<std::uint8_t> (10000, 0x00), withDoctype })
    {
        InStream in (refused);
        EXPECT_FALSE (state->load (plugin.get(), in.get())) << refused.size() << " bytes";
    }

    EXPECT_EQ (save (plugin), before);
}

TEST_F (ClapState, RefusesMissingStreams)
{
    EXPECT_FALSE (state->save (plugin.get(), nullptr));
    EXPECT_FALSE (state->load (plugin.get(), nullptr));

    const clap_ostream noWrite { nullptr, nullptr };
    const clap_istream noRead { nullptr, nullptr };
    EXPECT_FALSE (state->save (plugin.get(), &noWrite));
    EXPECT_FALSE (state->load (plugin.get(), &noRead));
}
