/*
 * Checks how the processor saves its settings to a binary blob and reads them back, including
 * blobs that are damaged or hold no state at all. The helpers build blobs from attribute text,
 * pass them through the host's save and restore calls, and gather the settings into one comparable
 * value. An accepted blob sets the settings, with defaults for absent attributes, and adds one
 * history snapshot holding a new progression. A rejected blob leaves settings, progression,
 * history and seed alone. That is why many tests read the snapshot count before a restore and
 * compare it afterwards.
 */
#include "VornAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

using namespace Vorn;

namespace
{
// JUCE's marker for XML wrapped in a binary plugin state. It is stored low byte first, so a blob
// begins with 56 43 32 21.
constexpr std::uint32_t xmlMagic = 0x21324356;

// A blob laid out by hand: magic, length field, the text, a zero byte.
juce::MemoryBlock blobOf (const std::string& text, std::uint32_t magic, std::uint32_t lengthField)
{
    std::vector<std::uint8_t> bytes;
    // Shifts of 0, 8, 16 and 24 write each word low byte first, whatever the machine's own byte
    // order. A length of 20 becomes 14 00 00 00.
    for (const auto word : { magic, lengthField })
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back (static_cast<std::uint8_t> (word >> shift));

    bytes.insert (bytes.end(), text.begin(), text.end());
    bytes.push_back (0);
    // Building the block from pointer and size copies the bytes, so the local vector may go out of
    // scope here.
    return { bytes.data(), bytes.size() };
}

// The length field counts the text alone, without the header or the closing zero. A text of 12
// characters stores 12 in a blob of 8 + 12 + 1 = 21 bytes.
juce::MemoryBlock blobOf (const std::string& text)
{
    return blobOf (text, xmlMagic, static_cast<std::uint32_t> (text.size()));
}

// The attributes are pasted in as they stand, without escaping, so quotes and ampersands in them
// reach the parser. The prolog matches the one the first test expects from a save.
juce::MemoryBlock stateWith (const std::string& attributes)
{
    return blobOf ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VornState " + attributes + "/>");
}

// Uses the host's entry point, which returns nothing, so acceptance shows only in the processor's
// state. Tests that need a direct answer call restoreState.
void restore (VornAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
}

juce::MemoryBlock save (VornAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

// Every saved setting, read from the processor.
struct Settings
{
    // The order of these fields matters: of(), defaults and custom fill the struct by position.
    // Two neighbours of the same type, such as key and scale, could be swapped without a compile
    // error.
    int key, scale, mood, phrasing, lengthBars;
    float spice, spread, space;
    int playStyle, arpPattern, bassStyle, toplineMode, energyArc;
    float motion, feel;
    int octaveShift, preset;
    double bpm;
    bool hostSync;

    // Loads one value after another, so the result is a consistent set only while nothing else is
    // changing the settings. The preset is read from the preview synth.
    static Settings of (const VornAudioProcessor& p)
    {
        return { p.key.load(), p.scale.load(), p.mood.load(), p.phrasing.load(), p.lengthBars.load(),
                 p.spice.load(), p.spread.load(), p.space.load(),
                 p.playStyle.load(), p.arpPattern.load(), p.bassStyle.load(), p.toplineMode.load(), p.energyArc.load(),
                 p.motion.load(), p.feel.load(), p.octaveShift.load(), p.previewSynth.currentPreset(),
                 p.bpm.load(), p.hostSync.load() };
    }

    // Compares exactly, floats included, so a value must come back from its text as the very same
    // float. A new field has to go into both tie lists, or a difference in it goes unnoticed. A
    // NaN in a float field makes a Settings unequal even to itself.
    bool operator== (const Settings& o) const
    {
        return std::tie (key, scale, mood, phrasing, lengthBars, spice, spread, space, playStyle, arpPattern,
                         bassStyle, toplineMode, energyArc, motion, feel, octaveShift, preset, bpm, hostSync)
            == std::tie (o.key, o.scale, o.mood, o.phrasing, o.lengthBars, o.spice, o.spread, o.space, o.playStyle,
                         o.arpPattern, o.bassStyle, o.toplineMode, o.energyArc, o.motion, o.feel, o.octaveShift,
                         o.preset, o.bpm, o.hostSync);
    }
};

// What a new processor holds, and what absent attributes fall back to. The last three values are
// preset 6, 92 BPM and host sync on.
const Settings defaults { 0, 0, 5, 2, 8, 0.45f, 0.4f, 0.5f, 1, 0, 0, 1, 4, 0.5f, 0.45f, 0, 6, 92.0, true };

// Each value differs from its default, so a setting that a restore skips shows up in the
// comparison. This text and the struct below describe the same settings and must change together.
const std::string customAttributes =
    "key=\"7\" scale=\"3\" mood=\"9\" phrasing=\"1\" lengthBars=\"4\" spice=\"0.8\" spread=\"0.25\" space=\"0.75\" "
    "playStyle=\"3\" arpPattern=\"5\" bassStyle=\"2\" toplineMode=\"3\" energyArc=\"2\" motion=\"0.9\" feel=\"0.1\" "
    "octaveShift=\"-1\" preset=\"2\" bpm=\"128.5\" hostSync=\"0\"";
const Settings custom { 7, 3, 9, 1, 4, 0.8f, 0.25f, 0.75f, 3, 5, 2, 3, 2, 0.9f, 0.1f, -1, 2, 128.5, false };

// As vectors, two blobs are compared by size and content, and a failed EXPECT_EQ can print the
// bytes.
std::vector<std::uint8_t> bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return { data, data + block.getSize() };
}
} // namespace

// Pins the exact bytes, so a change to attribute order, number text or wrapper fails here. The
// expected blob is put together without blobOf, so a mistake in that helper cannot cancel itself
// out.
TEST (SavedState, NewInstanceSavesTheDefaultsInOrderInsideTheBinaryWrapper)
{
    VornAudioProcessor processor;

    // The floats widened to double, in JUCE's shortest double text: 0.45f is 0.449999988079071044921875,
    // 0.4f is 0.4000000059604644775390625 (16 decimals, trailing zeros dropped); 92 keeps one decimal.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VornState key=\"0\" scale=\"0\" mood=\"5\" phrasing=\"2\" "
        "lengthBars=\"8\" spice=\"0.449999988079071\" spread=\"0.4000000059604645\" space=\"0.5\" playStyle=\"1\" "
        "arpPattern=\"0\" bassStyle=\"0\" toplineMode=\"1\" energyArc=\"4\" motion=\"0.5\" feel=\"0.449999988079071\" "
        "octaveShift=\"0\" preset=\"6\" bpm=\"92.0\" hostSync=\"1\"/>";

    std::vector<std::uint8_t> expected { 0x56, 0x43, 0x32, 0x21 };
    const auto length = static_cast<std::uint32_t> (xml.size());
    for (int shift = 0; shift < 32; shift += 8)
        expected.push_back (static_cast<std::uint8_t> (length >> shift));
    expected.insert (expected.end(), xml.begin(), xml.end());
    expected.push_back (0);

    juce::MemoryBlock blob (4096);
    blob.fillWith (0x55); // longer stale contents, which the state replaces
    processor.getStateInformation (blob);
    EXPECT_EQ (bytesOf (blob), expected);
}

TEST (SavedState, RestoresEverySettingAndGeneratesOnTopOfTheHistory)
{
    VornAudioProcessor processor;
    const auto countBefore = processor.snapshotCount();
    // Cleared beforehand, so the true value expected below has to come from the restore.
    processor.allNotesOffRequested = false;

    restore (processor, stateWith (customAttributes));

    EXPECT_TRUE (Settings::of (processor) == custom);
    // The effect keeps its own amount apart from the space setting, so both are checked.
    EXPECT_FLOAT_EQ (processor.spaceEffect.getAmount(), 0.75f);
    EXPECT_EQ (processor.snapshotCount(), countBefore + 1);
    // The position equals the count when the newest snapshot is the current one, so the restore
    // has also moved to the entry it added.
    EXPECT_EQ (processor.snapshotPosition(), countBefore + 1);
    EXPECT_TRUE (processor.allNotesOffRequested);
    ASSERT_FALSE (processor.progression.empty());
    // The saved lengthBars of 4 gives 4 bars of 4 beats, so the last chord ends at beat 16.
    EXPECT_DOUBLE_EQ (processor.progression.back().endBeat(), 16.0);
}

// The custom state goes in first to move each setting off its default. Without it, a restore that
// left absent attributes at their current values would pass as well.
TEST (SavedState, AnEmptyStateRestoresEveryDefault)
{
    VornAudioProcessor processor;
    restore (processor, stateWith (customAttributes));
    const auto countBefore = processor.snapshotCount();

    restore (processor, blobOf ("<VornState/>"));

    EXPECT_TRUE (Settings::of (processor) == defaults);
    EXPECT_FLOAT_EQ (processor.spaceEffect.getAmount(), 0.5f);
    EXPECT_EQ (processor.snapshotCount(), countBefore + 1);
}

// Settings come from the root element's own attributes, whatever the root is called. The child's
// mood of 1 is not picked up, so mood stays at its default of 5.
TEST (SavedState, AnyElementRestoresWhateverItsName)
{
    VornAudioProcessor processor;
    restore (processor, blobOf ("<SomethingElse key=\"3\"><child mood=\"1\"/></SomethingElse>"));

    auto expected = defaults;
    expected.key = 3;
    EXPECT_TRUE (Settings::of (processor) == expected);
}

// Separates what a state carries from what it does not. The loop flag and the take have no
// attribute in the saved XML, so they must come through a restore unchanged, while the progression
// is generated anew.
TEST (SavedState, SaveThenRestoreOnTheSameInstanceKeepsEverySettingAndAddsOneSnapshot)
{
    VornAudioProcessor processor;
    restore (processor, stateWith (customAttributes));
    processor.loopEnabled.exchange (false);
    processor.take = { PhraseNote { 60, 100, 0.5, 1.0, laneChords, 0 } };
    processor.hasTake.exchange (true);

    const auto saved = save (processor);
    // Count, seed and history are read after the first restore, so the checks below measure the
    // second one alone.
    const auto countBefore = processor.snapshotCount();
    const auto seedBefore = processor.seed;
    const auto historyBefore = processor.snapshots;

    restore (processor, saved);

    EXPECT_TRUE (Settings::of (processor) == custom);
    // Identical bytes on a second save show that the decimal text written for the floats reads
    // back to the same floats, so repeated saves do not drift.
    EXPECT_EQ (bytesOf (save (processor)), bytesOf (saved));
    EXPECT_EQ (processor.snapshotCount(), countBefore + 1);
    // A fresh progression from a freshly drawn seed; the earlier entries stay reachable.
    EXPECT_NE (processor.seed, seedBefore);
    for (size_t i = 0; i < historyBefore.size(); ++i)
        EXPECT_EQ (processor.snapshots[i].chords, historyBefore[i].chords);
    EXPECT_FALSE (processor.loopEnabled.load());
    EXPECT_TRUE (processor.hasTake.load());
    ASSERT_EQ (processor.take.size(), 1u);
    EXPECT_EQ (processor.take[0], (PhraseNote { 60, 100, 0.5, 1.0, laneChords, 0 }));
}

TEST (SavedState, RestoreClampsOrKeepsEachValueAsItsConsumersNeed)
{
    struct Case
    {
        std::string attribute, text;
        // A double holds each int and float setting exactly. Float defaults must be written as the
        // widened float: 0.45f is about 0.44999999, which EXPECT_DOUBLE_EQ does not accept as
        // 0.45.
        double expected;
    };

    // Looks a setting up by its attribute name. An unknown name records a failure, so a typo in
    // the table cannot pass by matching the returned 0.
    const auto settingOf = [] (const VornAudioProcessor& p, const std::string& name) -> double
    {
        const auto s = Settings::of (p);
        if (name == "key")         return s.key;
        if (name == "scale")       return s.scale;
        if (name == "mood")        return s.mood;
        if (name == "phrasing")    return s.phrasing;
        if (name == "lengthBars")  return s.lengthBars;
        if (name == "playStyle")   return s.playStyle;
        if (name == "arpPattern")  return s.arpPattern;
        if (name == "bassStyle")   return s.bassStyle;
        if (name == "toplineMode") return s.toplineMode;
        if (name == "energyArc")   return s.energyArc;
        if (name == "octaveShift") return s.octaveShift;
        if (name == "preset")      return s.preset;
        if (name == "spice")       return s.spice;
        if (name == "spread")      return s.spread;
        if (name == "space")       return s.space;
        if (name == "motion")      return s.motion;
        if (name == "feel")        return s.feel;
        if (name == "bpm")         return s.bpm;
        if (name == "hostSync")    return s.hostSync ? 1.0 : 0.0;
        ADD_FAILURE() << "no such setting " << name;
        return 0.0;
    };

    // Integer text is read up to the first character that does not fit, so key 3.9 gives 3 and key
    // 1e308 gives 1, not the upper limit 11. Knobs clamp to 0..1, but NaN and infinity fall back
    // to the default. A tempo that is not finite or not above zero becomes 92, and other tempos
    // are held to 1..10000. The preset is kept as read, even when negative.
    const std::vector<Case> cases {
        { "lengthBars", "40", 16 }, { "lengthBars", "0", 1 }, { "lengthBars", "-3", 1 },
        { "lengthBars", "-2147483648", 1 }, { "lengthBars", "99999999999999999999", 16 },
        { "octaveShift", "-7", -2 }, { "octaveShift", "9", 2 },
        { "space", "3", 1 }, { "space", "-1", 0 }, { "space", "nan", 0.5 }, { "space", "inf", 0.5 },
        { "bpm", "5000", 5000 }, { "bpm", "19", 19 }, { "bpm", "1e308", 10000 }, { "bpm", "0.25", 1 },
        { "bpm", "nan", 92 }, { "bpm", "inf", 92 }, { "bpm", "-inf", 92 }, { "bpm", "-120", 92 }, { "bpm", "0", 92 },
        { "bpm", "1e99999999999", 92 },
        { "spice", "nan", static_cast<double> (0.45f) }, { "spice", "1e308", 1 }, { "spice", "-1e308", 0 },
        { "spread", "inf", static_cast<double> (0.4f) }, { "motion", "2", 1 }, { "feel", "-0.5", 0 },
        { "feel", "abc", 0 }, { "motion", " 0.25", 0.25 }, { "spread", "+0.5", 0.5 },
        { "key", "14", 11 }, { "key", "-1", 0 }, { "key", "3.9", 3 }, { "key", "1e308", 1 }, { "key", "x", 0 },
        { "scale", "6", 5 }, { "mood", "12", 11 }, { "phrasing", "4", 3 }, { "playStyle", "6", 5 },
        { "arpPattern", "7", 6 }, { "bassStyle", "4", 3 }, { "toplineMode", "-4", 0 }, { "energyArc", "99", 4 },
        { "preset", "42", 42 }, { "preset", "-2147483648", -2147483648.0 },
        { "hostSync", "0", 0 }, { "hostSync", "false", 0 }, { "hostSync", " TRUE ", 1 }, { "hostSync", "yes", 1 },
        { "hostSync", "2", 1 }, { "hostSync", "", 0 },
    };

    // One processor can serve all cases, because each restore puts the attributes it lacks back to
    // their defaults and nothing carries over.
    VornAudioProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attribute + "=\"" + c.text + "\"");
        restore (processor, stateWith (c.attribute + "=\"" + c.text + "\""));
        EXPECT_DOUBLE_EQ (settingOf (processor, c.attribute), c.expected);
    }

    restore (processor, stateWith ("space=\"3\""));
    EXPECT_FLOAT_EQ (processor.spaceEffect.getAmount(), 1.0f);
}

// Puts an out-of-range, non-finite or overflowing value into each attribute at once, then uses the
// processor as a host would. The exact results matter less than that they are usable: finite knobs
// in 0..1, a positive tempo, a progression, and finite audio.
TEST (SavedState, DamagedNumbersLeaveAProcessorThatGeneratesPlaysAndSaves)
{
    VornAudioProcessor processor;
    restore (processor, stateWith ("key=\"-2147483648\" scale=\"nan\" mood=\"99999999999\" phrasing=\"-9\" "
                                   "lengthBars=\"-1\" spice=\"nan\" spread=\"-inf\" space=\"1e308\" playStyle=\"inf\" "
                                   "arpPattern=\"-1\" bassStyle=\"1e9\" toplineMode=\"77\" energyArc=\"-2147483649\" "
                                   "motion=\"inf\" feel=\"1e-400\" octaveShift=\"2147483647\" preset=\"-5\" "
                                   "bpm=\"1e308\" hostSync=\"nan\""));

    const auto s = Settings::of (processor);
    for (const float knob : { s.spice, s.spread, s.space, s.motion, s.feel })
        EXPECT_TRUE (std::isfinite (knob) && knob >= 0.0f && knob <= 1.0f) << knob;
    EXPECT_TRUE (std::isfinite (s.bpm) && s.bpm > 0.0);
    // The extremes are clamped without wrapping round: -1 bars is raised to 1, and an octave shift
    // of 2147483647 is cut to 2.
    EXPECT_EQ (s.lengthBars, 1);
    EXPECT_EQ (s.octaveShift, 2);
    ASSERT_FALSE (processor.progression.empty());

    // Preparation has to come before the first block. By the limits in the case table the tempo is
    // now 10000 BPM, where 512 samples at 44100 Hz last 512 / 44100 * 10000 / 60, about 1.9 beats.
    processor.prepareToPlay (44100.0, 512);
    processor.setPlaying (true);
    juce::AudioBuffer<float> audio (2, 512);
    for (int block = 0; block < 8; ++block)
    {
        juce::MidiBuffer midi;
        processor.processBlock (audio, midi);
        // Positions are offsets into the current block, so the last valid one is 511.
        for (const auto event : midi)
            EXPECT_TRUE (event.samplePosition >= 0 && event.samplePosition < 512);
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (audio.getSample (channel, i)));
    }

    // What it saves now restores to itself.
    const auto saved = save (processor);
    restore (processor, saved);
    EXPECT_EQ (bytesOf (save (processor)), bytesOf (saved));
}

// Each blob must be refused as a whole, before anything is applied. The processor is shared by all
// cases and compared with values read before the first one, so a change made by one case would
// also show in those after it.
TEST (SavedState, DataThatIsNoStateChangesNothing)
{
    const std::string valid = "<VornState key=\"3\"/>";
    const auto length = static_cast<std::uint32_t> (valid.size());

    // Where an entry carries key 3, applying it would show, since the default key is 0. The size
    // limits sit above what the writer test below needs: 41 levels and 5001 elements are refused
    // here, while 3 levels and 401 elements must pass there.
    const std::vector<std::pair<std::string, juce::MemoryBlock>> cases {
        { "wrong magic", blobOf (valid, 0x21324357, length) },
        { "zero length", blobOf (valid, xmlMagic, 0) },
        { "length beyond the int range", blobOf (valid, xmlMagic, 0x80000000u) },
        { "not XML", blobOf ("this is not XML") },
        { "empty text", blobOf ("") },
        { "truncated XML", blobOf ("<VornState key=\"3\" mo") },
        { "a stray UTF-8 lead byte at the end", blobOf ("<VornState key=\"3\" mood=\"\xff") },
        { "a cut UTF-8 sequence at the end", blobOf ("<VornState key=\"3\"/>\xe1\x80") },
        { "bytes that are no UTF-8", blobOf ("<VornState key=\"3\" feel=\"\xc0\xaf\xed\xa0\x80\"/>") },
        { "a processing instruction inside the element", blobOf ("<VornState key=\"3\"><?x?>text</VornState>") },
        { "a DTD", blobOf ("<!DOCTYPE VornState [<!ENTITY e \"&e;&e;\">]><VornState key=\"&e;3\"/>") },
        { "a character reference", blobOf ("<VornState key=\"&#99999999999;3\"/>") },
        { "a hex reference of eight digits", blobOf ("<VornState key=\"3\" a=\"&#x7fffffff;\"/>") },
        { "a reference past the last character", blobOf ("<VornState key=\"3\" a=\"&#1114112;\"/>") },
        { "a reference to a surrogate", blobOf ("<VornState key=\"3\" a=\"&#xd800;\"/>") },
        { "a reference to nothing", blobOf ("<VornState key=\"3\" a=\"&#0;\"/>") },
        { "a reference cut at the end", blobOf ("<VornState key=\"3\" a=\"&#x") },
        { "a reference without digits", blobOf ("<VornState key=\"3\" a=\"&#;\"/>") },
        { "an entity whose name holds markup", blobOf ("<VornState key=\"3\">&<?x?>;</VornState>") },
        { "a processing instruction between attributes", blobOf ("<VornState key=\"3\" <?x?> mood=\"1\"/>") },
        { "a processing instruction after a quoted comment", blobOf ("<VornState key=\"3\" a=\"<!--\"><?x?>--></VornState>") },
        { "an unclosed comment", blobOf ("<VornState key=\"3\"/><!-- never closed") },
        { "a CDATA section", blobOf ("<VornState key=\"3\"><![CDATA[x]]></VornState>") },
        { "nesting deeper than a state", blobOf (juce::String::repeatedString ("<a>", 40).toStdString() + "<VornState key=\"3\"/>"
                                                 + juce::String::repeatedString ("</a>", 40).toStdString()) },
        { "more elements than any state", blobOf ("<VornState key=\"3\">" + juce::String::repeatedString ("<a/>", 5000).toStdString()
                                                  + "</VornState>") },
        { "deeper than a state", blobOf (juce::String::repeatedString ("<a>", 100).toStdString() + "<VornState key=\"3\"/>") },
        { "header only", juce::MemoryBlock (blobOf (valid).getData(), 8) },
        { "nothing", juce::MemoryBlock() },
    };

    VornAudioProcessor processor;
    const auto settingsBefore = Settings::of (processor);
    const auto progressionBefore = processor.progression;
    const auto countBefore = processor.snapshotCount();
    const auto seedBefore = processor.seed;

    for (const auto& [name, blob] : cases)
    {
        SCOPED_TRACE (name);
        restore (processor, blob);
        EXPECT_TRUE (Settings::of (processor) == settingsBefore);
        EXPECT_EQ (processor.progression, progressionBefore);
        // Count and seed catch what the settings cannot. If a blob whose root has no attributes
        // were accepted, it would restore the defaults this processor already has, but it would
        // still add a snapshot and draw a new seed.
        EXPECT_EQ (processor.snapshotCount(), countBefore);
        EXPECT_EQ (processor.seed, seedBefore);
    }

    // A null pointer with a non-zero size, so a check of the size alone would not be enough.
    processor.setStateInformation (nullptr, 64);
    EXPECT_EQ (processor.snapshotCount(), countBefore);
}

// The note holds UTF-8 sequences of two, three and four bytes and two named entities. It is no
// setting, so the test only asks that such text does not get the whole state refused.
TEST (SavedState, TextBeyondAsciiAndNamedEntitiesRestore)
{
    VornAudioProcessor processor;
    restore (processor, blobOf ("<VornState key=\"3\" note=\"caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9d\x84\x9e &amp; &lt;\"/>"));
    EXPECT_EQ (processor.key.load(), 3);
}

// What JUCE's own XML writer makes of a state from a newer build: extra attributes whose text it writes as
// character references (every character beyond ASCII and every control character), and child elements.
TEST (SavedState, StatesThatJucesWriterMakesRestoreEverySetting)
{
    struct Case
    {
        const char* name;
        juce::String text;
        const char* written; // how JUCE's writer puts it into the attribute
    };

    const std::vector<Case> cases {
        { "accented", juce::CharPointer_UTF8 ("Caf\xc3\xa9"), "Caf&#233;" },
        { "tab and newlines", "one\ttwo\nthree\r\nfour", "one&#9;two&#10;three&#13;&#10;four" },
        { "control characters", juce::String::charToString (1) + juce::String::charToString (31), "&#1;&#31;" },
        { "beyond the basic plane", juce::CharPointer_UTF8 ("\xf0\x9d\x84\x9e \xe6\x97\xa5"), "&#119070; &#26085;" },
        { "markup characters", "<a href=\"x\">&amp;</a>", "&lt;a href=&quot;x&quot;&gt;&amp;amp;&lt;/a&gt;" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VornAudioProcessor source;
        restore (source, stateWith (customAttributes));
        ASSERT_TRUE (Settings::of (source) == custom);

        // The extra content is added to a blob the processor saved itself, so the settings part is
        // real output and not hand-written text.
        const auto saved = save (source);
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
        ASSERT_NE (xml, nullptr);
        xml->setAttribute ("note", c.text);

        // A newer build's lists: a few hundred child elements, nested two deep.
        for (int i = 0; i < 200; ++i)
        {
            // The parent element owns each child, and the raw pointer only serves to fill it in.
            // With one Voicing in each Slot the loop adds 400 elements.
            auto* slot = xml->createNewChildElement ("Slot");
            slot->setAttribute ("label", c.text);
            slot->createNewChildElement ("Voicing")->setAttribute ("pitches", "48 60 64 67");
        }

        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
        // Skips the 8 bytes of magic and length. The closing zero stays at the end of the string
        // and does not affect the search.
        const std::string text (static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 8);
        // Makes sure the writer really produced these references. Otherwise the restore below
        // could pass without having met them.
        ASSERT_NE (text.find (c.written), std::string::npos) << text.substr (0, 400);

        // A new processor holds the defaults, so equality with custom can only come from this
        // restore.
        VornAudioProcessor restored;
        EXPECT_TRUE (restored.restoreState (blob.getData(), static_cast<int> (blob.getSize())));
        EXPECT_TRUE (Settings::of (restored) == custom);
    }
}

// Covers decimal and hex references with either case of x, and comments before, inside and after
// the start tag. The reference 1114111 is the last Unicode character, one below the 1114112
// refused above. Mood stands after the comment between the attributes, so reading must go on past
// it.
TEST (SavedState, CommentsAndReferencesOfEveryFormRestore)
{
    VornAudioProcessor processor;
    restore (processor, blobOf ("<?xml version=\"1.0\"?>\n<!-- saved by a newer build -->\n"
                                "<VornState key=\"7\" <!-- between attributes --> mood=\"9\" "
                                "note=\"&#233;&#x1D11E;&#X41;&#1114111;&quot;&apos;&gt;\">"
                                "<!-- a comment with <markup> & an ampersand -->text &#10; &amp; more</VornState>"));
    EXPECT_EQ (processor.key.load(), 7);
    EXPECT_EQ (processor.mood.load(), 9);
}

TEST (SavedState, RestoreTellsWhetherTheStateWasTaken)
{
    VornAudioProcessor processor;
    // The two calls build two equal blobs, one for the pointer and one for the size. Both
    // temporaries live until the full expression ends, so the pointer stays valid during the call.
    EXPECT_TRUE (processor.restoreState (stateWith (customAttributes).getData(), static_cast<int> (stateWith (customAttributes).getSize())));
    EXPECT_TRUE (Settings::of (processor) == custom);

    const auto countBefore = processor.snapshotCount();
    // Three bytes are fewer than the 8 of the header, so there is not even a complete magic to
    // compare.
    const std::uint8_t garbage[] = { 0x01, 0x02, 0x03 };
    EXPECT_FALSE (processor.restoreState (garbage, 3));
    EXPECT_FALSE (processor.restoreState (nullptr, 64));
    const auto deep = blobOf (juce::String::repeatedString ("<a>", 100).toStdString());
    EXPECT_FALSE (processor.restoreState (deep.getData(), static_cast<int> (deep.getSize())));
    EXPECT_TRUE (Settings::of (processor) == custom);
    EXPECT_EQ (processor.snapshotCount(), countBefore);
}

// The length field is an upper bound: 0x7fffffff is the largest int, far more than the blob holds,
// and reading stops at the end of the data. One more, 0x80000000, no longer fits an int and is
// refused in the test above.
TEST (SavedState, ALengthFieldBeyondTheDataReadsTheTextThatIsThere)
{
    VornAudioProcessor processor;
    restore (processor, blobOf ("<VornState key=\"3\"/>", xmlMagic, 0x7fffffff));
    EXPECT_EQ (processor.key.load(), 3);
}
