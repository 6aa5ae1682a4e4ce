/*
 * Joins a chord progression, the phrase rendered from it and the players that turn the phrase's
 * events into notes. After an edit, rebuildPhrase renders notes and events anew, and processBlock
 * plays them. The progression, the phrase and the playback state are shared between threads under
 * engineMutex, while the atomic settings can be read without it. Within a block the players first
 * queue their notes in playerEvents; sendPlayerEvents then sends them in time order.
 */
#pragma once

#include "ChordGenerator.h"
#include "EngineTypes.h"
#include "KeyOwners.h"
#include "PhraseEvent.h"
#include "PhraseGenerator.h"
#include "PhraseRenderer.h"
#include "PreviewSynth.h"
#include "ProgressionSnapshot.h"
#include "RecorderTypes.h"
#include "SoundingNotes.h"
#include "SpaceEffect.h"
#include "UpdateManager.h"
#include "VoicingEngine.h"
#include "clap/ClapStateRestorer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Vorn
{

// The processor of every deliverable. It exposes no host parameters: the settings are atomics
// that persist through the saved state only. The editor reads the public members directly.
class VornAudioProcessor : public juce::AudioProcessor, public clap::StateRestorer
{
public:
    VornAudioProcessor();
    ~VornAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    // setStateInformation that tells whether the state was taken: false when it was refused and nothing changed.
    bool restoreState (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    bool isPlainSustainStyle() const;

    // Generation, mutation and the snapshot history.
    void generateProgression (std::uint32_t requestedSeed);
    void mutateProgression();
    bool canGoBack();
    bool canGoForward();
    void previousSnapshot();
    void nextSnapshot();
    std::int32_t snapshotPosition();
    std::int32_t snapshotCount();
    // These two expect engineMutex to be held by the caller.
    void pushSnapshot();
    void restoreCurrentSnapshot();
    // The seed comes in as an argument and the method is const, so settings can be gathered for a
    // new seed while the stored one stays as it is.
    GenerationSettings makeGenerationSettings (std::uint32_t generationSeed) const;
    // Static, so it cannot store its result in an instance: the caller has to pass the drawn seed
    // on.
    static std::uint32_t drawSeed();

    // Chord-slot edits, copies, suggestions and setters.
    void toggleChordLock (int slot);
    void rerollChordAt (int slot);
    void replaceChord (int slot, ChordSpec spec, bool lock);
    void splitChord (int slot);
    void mergeChord (int slot);
    void moveChord (int from, int to);
    void moveBoundary (int slot, double beat);
    // Returned by value, like the phrase notes below: later edits to the progression do not reach
    // the caller's list, and changes to that list do not reach the progression.
    std::vector<Chord> copyProgression();
    std::vector<PhraseNote> copyPhraseNotes();
    std::vector<ChordSpec> chordSuggestions() const;
    bool shouldUseFlats() const;
    void setKey (int value);
    void setScale (int value);
    void setMood (int value);
    void setPhrasing (int value);
    void setLengthBars (int bars);
    void setSpice (float value);
    void setSpread (float value);
    void setPlayStyle (int value);
    void setArpPattern (int value);
    void rerollPattern();
    void setBassStyle (int value);
    void setToplineMode (int value);
    void setEnergyArc (int value);
    void setMotion (float value);
    void setFeel (float value);
    void setOctaveShift (int value);
    void setSpace (float value);
    void setPreset (int value);
    void setBpm (double value);
    // The rest run with engineMutex held by the caller, except rerender, which takes it.
    bool isSlot (int slot) const;
    void revoiceChord (int slot);
    void previewSlot (int slot);
    void shrinkProgressionTo (double newEnd);
    void growProgressionTo (double newEnd, bool byOneBar, const GenerationSettings& settings);
    // std::mutex is not recursive, so a caller that already holds engineMutex must not call this;
    // it would typically block on itself. Such a caller has rebuildPhrase instead.
    void rerender();

    // Phrase events, playback and transport.
    void setPlaying (bool on);
    void jumpToChord (int slot);
    void setLoop (bool on);
    void setHostSync (bool on);
    double loopBeats() const;
    // Renders the phrase and its events anew; engineMutex must be held by the caller.
    void rebuildPhrase();
    // The block operations below run inside processBlock with engineMutex held.
    struct BlockContext;
    void runBlockMidi (BlockContext& block, const juce::MidiBuffer& incoming);
    // The results come back through the four references; position, localPlaying and hostDriven are
    // also what playPhrase takes.
    void followHost (double& position, double& tempo, bool& localPlaying, bool& hostDriven);
    // A player asks for its notes; sendPlayerEvents sends them in time order, one sounding note per key.
    void emitNoteOn (BlockContext& block, KeyOwners::Player player, int pitch, int velocity, double sample, int lane);
    // The emit methods take a fractional sample, since a beat seldom falls exactly on one;
    // sendNoteOn and sendNoteOff take a whole one.
    void emitNoteOff (BlockContext& block, KeyOwners::Player player, int pitch, double sample);
    // Has to run after the block's players have asked for their notes, or those requests would
    // miss the block they are timed for.
    void sendPlayerEvents (BlockContext& block);
    void endKeysLetGoWhereStruck (BlockContext& block);
    void sendNoteOn (BlockContext& block, int pitch, int velocity, int sample, int lane);
    void sendNoteOff (BlockContext& block, int pitch, int sample);
    void sendAllNotesOff (BlockContext& block, double sample);
    void sendPlaybackNotesOff (BlockContext& block, double sample);
    void playPhraseRange (BlockContext& block, double from, double to, double offsetBeats);
    // Player and sounding are passed in together so that phrase playback and the audition can
    // share the routine. They must belong to the same player, or one would end notes that the
    // other started.
    void playEventRange (BlockContext& block, KeyOwners::Player player, SoundingNotes& sounding, double from, double to,
                         double offsetBeats);
    void playPhrase (BlockContext& block, double position, bool localPlaying, bool hostDriven);
    void publishPlayhead();

    // Chord audition and preview notes.
    void startChordAudition (int slot);
    void stopChordAudition (bool letRing);
    // Block operations, engineMutex held.
    void sendAuditionNotesOff (BlockContext& block, double sample);
    void playAuditionRange (BlockContext& block, double from, double to, double offsetBeats);
    void playAuditionSpan (BlockContext& block);
    void playPreviewNotes (BlockContext& block);

    // Live recorder.
    void toggleRecording();
    void clearTake();
    std::vector<PhraseNote> getTake();
    int takeBars() const;
    // Block operations, engineMutex held.
    void captureIncoming (BlockContext& block, const juce::MidiBuffer& incoming);
    void captureNoteOn (BlockContext& block, int pitch, int velocity, int sample, int lane);
    void captureNoteOff (BlockContext& block, int pitch, int sample);
    void advanceRecordClock (BlockContext& block);
    void closeHeldNotes (int pitch, double endBeat, double minimumLength);
    void discardTake(); // engineMutex held

    // Saved state.

    zolva::UpdateManager updateManager;
    // Not mutable, so a const method cannot lock it; const methods that read the vectors depend on
    // their caller for the lock.
    std::mutex engineMutex;
    std::vector<Chord> progression;
    std::vector<PhraseNote> phraseNotes;
    std::vector<PhraseEvent> phraseEvents;
    std::vector<ProgressionSnapshot> snapshots;
    // Starts at -1 because snapshots starts empty and 0 would already name an entry.
    std::int32_t snapshotIndex = -1;
    std::uint32_t seed = 1337;
    ChordGenerator chordGenerator;
    PhraseGenerator phraseGenerator;
    VoicingEngine voicingEngine;
    PhraseRenderer phraseRenderer;
    PreviewSynth previewSynth;
    SpaceEffect spaceEffect;

    // Each setting is atomic by itself, but several loads in a row are no joint snapshot: another
    // thread may change one between them.
    std::atomic<std::int32_t> key { 0 };
    std::atomic<std::int32_t> scale { 0 };
    std::atomic<std::int32_t> mood { 5 };
    std::atomic<std::int32_t> phrasing { 2 };
    std::atomic<std::int32_t> lengthBars { 8 };
    std::atomic<float> spice { 0.45f };
    std::atomic<float> spread { 0.4f };
    // The effect keeps its own amount, so a value stored here is heard only once it is passed to
    // spaceEffect.setAmount.
    std::atomic<float> space { 0.5f };
    std::atomic<std::int32_t> playStyle { 1 };
    std::atomic<std::int32_t> arpPattern { 0 };
    std::atomic<std::int32_t> bassStyle { 0 };
    std::atomic<std::int32_t> toplineMode { 1 };
    std::atomic<std::int32_t> energyArc { 4 };
    std::atomic<float> motion { 0.5f };
    std::atomic<float> feel { 0.45f };
    std::atomic<std::int32_t> octaveShift { 0 };
    std::atomic<bool> playing { false };
    std::atomic<bool> loopEnabled { true };
    std::atomic<bool> hostSync { true };
    std::atomic<double> bpm { 92.0 };
    std::atomic<double> playheadBeat { 0.0 };
    // Slots count from 0, so -1 can stand for no chord here and in the two indices below.
    std::atomic<std::int32_t> currentChordIndex { -1 };
    std::atomic<std::int32_t> queuedChordIndex { -1 };
    std::atomic<std::int32_t> auditionChordIndex { -1 };
    // Beat 0.0 is a real position, so the idle value lies below it.
    std::atomic<double> auditionPlayheadBeat { -1.0 };
    // A plain bool, so threads may share it only under engineMutex. Sending note-offs takes a
    // BlockContext, which exists only during a block; a request made outside one has to wait in a
    // flag like this.
    bool allNotesOffRequested = false;
    bool hostWasPlaying = false;
    bool hostPlayedLastBlock = false; // only then may a host start that is a little off continue where it ended
    // The working position, for use under the lock; playheadBeat is the atomic that can be read
    // without it.
    double playPositionBeats = 0.0;
    // Holds a RecordState. The enum is unscoped and based on int32, so its values store and
    // compare here without a cast.
    std::atomic<std::int32_t> recordState { recordIdle };
    std::atomic<double> recordedSeconds { 0.0 };
    std::atomic<double> takeLengthBeats { 0.0 };
    // Can be asked without the lock, unlike take itself, which must not be read while another
    // thread changes it.
    std::atomic<bool> hasTake { false };
    std::vector<HeldNote> heldNotes;
    std::vector<PhraseNote> take;
    double recordClockBeats = 0.0;
    double recordClockSeconds = 0.0;
    bool auditionLooping = false;
    bool auditionNotesOffRequested = false;
    std::int32_t auditionSlot = -1;
    double auditionBeat = 0.0;
    // Counted in samples, so its length in time depends on the rate: 24000 samples last 0.5 s at
    // 48000 Hz but about 0.54 s at 44100 Hz.
    std::int32_t auditionHoldSamples = 0;
    SoundingNotes auditionSounding;
    bool previewStartRequested = false;
    bool previewSustained = false;
    bool previewReleaseRequested = false;
    std::vector<VoicedNote> previewNotes;
    // prepareToPlay reserves room for the upper voices and the bass; holding more notes than that
    // would allocate.
    std::vector<std::int32_t> previewSounding;
    std::int32_t previewHoldSamples = 0;
    // Needs beginBlock at each block's start, as auditionSounding does, or a note started at
    // sample 300 of one block would seem to start at sample 300 of the next. If note 7 re-strikes
    // pitch 60 while note 4 sounds, start overwrites the entry, isSoundingNote (60, 4) turns false
    // and note 4's own note-off can go unsent.
    SoundingNotes playbackSounding;
    KeyOwners keyOwners;
    // Empty it with clear(), which keeps the reserved room; moving the vector out would give that
    // room away and the next block would allocate.
    std::vector<PlayerNoteEvent> playerEvents; // this block's, in the order asked for; room reserved up front
    // A stand-by value until prepareToPlay sets the host's rate; it stays above 0, so dividing by
    // it is defined.
    double sampleRate = 44100.0;
    juce::AudioProcessLoadMeasurer loadMeasurer;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornAudioProcessor)
};

} // namespace Vorn
