#include "ProcessorBlockContext.h"

#include "PhraseEvents.h"

#include <cmath>
#include <utility>

namespace Vorn
{

namespace
{
    // Hosts that count in ticks report each block's start rounded to their grid, 1/480 beat at the coarsest;
    // this block's rounding and the last one's add up to less than two ticks. Kept in beats, since at a low
    // tempo a tick spans hundreds of samples and may be longer than a whole block.
    constexpr double hostRoundingBeats = 2.0 / 480.0;

    // Where the host's position lies from where the last block ended, the short way round the loop.
    double hostDrift (double position, double expected, double loop)
    {
        double drift = position - expected;

        if (drift > loop / 2.0)
            drift -= loop;
        else if (drift < -loop / 2.0)
            drift += loop;

        return drift;
    }
}

double VornAudioProcessor::loopBeats() const
{
    return juce::jlimit (minLengthBars, maxLengthBars, static_cast<int> (lengthBars.load())) * beatsPerBar;
}

// Needs engineMutex held by the caller, and has to run after the progression, seed or length it
// reads has changed.
void VornAudioProcessor::rebuildPhrase()
{
    PhraseSettings settings;
    settings.playStyle = playStyle.load();
    settings.arpPattern = arpPattern.load();
    settings.bassStyle = bassStyle.load();
    settings.toplineMode = toplineMode.load();
    settings.energyArc = energyArc.load();
    settings.motion = motion.load();
    settings.feel = feel.load();
    settings.octaveShift = octaveShift.load();
    settings.key = key.load();
    settings.scale = scale.load();
    settings.mood = mood.load();
    settings.lengthBars = lengthBars.load();
    settings.bpm = bpm.load();
    settings.seed = seed;

    phraseNotes = phraseRenderer.renderPhrase (progression, settings);
    phraseEvents = makePhraseEvents (phraseNotes, loopBeats());
    // Sounding notes belong to the old events, whose note-offs may no longer come, so the next
    // block ends them all.
    allNotesOffRequested = true;
}

void VornAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();

    // An empty block has nothing to clear or play, and timing it would divide the load by zero.
    if (n <= 0)
        return;

    const juce::AudioProcessLoadMeasurer::ScopedTimer timer (loadMeasurer, n);
    const juce::ScopedNoDenormals noDenormals;

    buffer.clear(); // does nothing when the buffer is already flagged clear

    BlockContext block;
    block.numSamples = n;

    {
        // The lock is released before rendering, so an edit waits for the MIDI work of a block and
        // not for its synthesis.
        const std::lock_guard<std::mutex> lock (engineMutex);
        runBlockMidi (block, midi);
    }

    // Incoming events stay ahead of generated ones at the same sample.
    for (const auto metadata : block.generated)
        midi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);

    previewSynth.render (buffer, midi, 0, n);
    spaceEffect.process (buffer);
}

void VornAudioProcessor::runBlockMidi (BlockContext& block, const juce::MidiBuffer& incoming)
{
    block.localRecordState = recordState.load();
    playbackSounding.beginBlock();
    auditionSounding.beginBlock();
    keyOwners.beginBlock();

    double position = playPositionBeats;
    double tempo = bpm.load();
    bool localPlaying = playing.load();
    bool hostDriven = false;

    if (wrapperType != wrapperType_Standalone)
        followHost (position, tempo, localPlaying, hostDriven);

    block.beatsPerSample = tempo / 60.0 / sampleRate;
    block.loopBeats = loopBeats();

    if (block.localRecordState != recordIdle)
        captureIncoming (block, incoming);

    if (allNotesOffRequested)
    {
        sendAllNotesOff (block, 0.0);
        allNotesOffRequested = false;
    }

    if (auditionNotesOffRequested)
    {
        sendAuditionNotesOff (block, 0.0);
        auditionNotesOffRequested = false;
    }

    playAuditionSpan (block);
    playPreviewNotes (block);
    playPhrase (block, position, localPlaying, hostDriven);
    sendPlayerEvents (block);

    if (block.localRecordState == recordRecording)
        advanceRecordClock (block);
}

// The arguments arrive holding the internal transport's values and are overwritten only by what
// the host supplies. Without a play head or a position the internal transport simply runs on.
void VornAudioProcessor::followHost (double& position, double& tempo, bool& localPlaying, bool& hostDriven)
{
    const auto stopHostDrivenPlayback = [&]
    {
        hostWasPlaying = false;
        playing.exchange (false);
        // followHost runs before the request is tested, so the notes end in this same block.
        allNotesOffRequested = true;
        localPlaying = false;
    };

    if (! hostSync.load())
    {
        // Playback that the user started, not the host, goes on when sync is off.
        if (hostWasPlaying)
            stopHostDrivenPlayback();

        return;
    }

    auto* hostPlayHead = getPlayHead();

    if (hostPlayHead == nullptr)
        return;

    const auto info = hostPlayHead->getPosition();

    if (! info.hasValue())
        return;

    // A tempo outside 20 to 999 is ignored. An accepted one is stored, so it remains in use when
    // the host stops reporting.
    if (const auto hostTempo = info->getBpm(); hostTempo.hasValue() && *hostTempo >= 20.0 && *hostTempo <= 999.0)
    {
        tempo = *hostTempo;
        bpm.exchange (tempo);
    }

    if (info->getIsPlaying())
    {
        // A position that is not a finite number counts as no position at all.
        if (const auto ppq = info->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
        {
            position = *ppq;
            hostWasPlaying = true;
            playing.exchange (true);
            hostDriven = true;
            localPlaying = true;
        }
    }
    else if (hostWasPlaying)
    {
        // A stopped host ends just the playback it had started itself.
        stopHostDrivenPlayback();
    }
}

void VornAudioProcessor::emitNoteOn (BlockContext& block, KeyOwners::Player player, int pitch, int velocity,
                                     double sample, int lane)
{
    const int order = static_cast<int> (playerEvents.size());
    playerEvents.push_back ({ block.clampedOffset (sample), order, pitch & 127, velocity, lane, player, true });
}

void VornAudioProcessor::emitNoteOff (BlockContext& block, KeyOwners::Player player, int pitch, double sample)
{
    const int order = static_cast<int> (playerEvents.size());
    playerEvents.push_back ({ block.clampedOffset (sample), order, pitch & 127, 0, 0, player, false });
}

// The players run one after another over the whole block, so only here, in time order, is it known what
// sounds on a key when a player strikes it or lets it go.
void VornAudioProcessor::sendPlayerEvents (BlockContext& block)
{
    endKeysLetGoWhereStruck (block);

    std::sort (playerEvents.begin(), playerEvents.end(), [] (const PlayerNoteEvent& a, const PlayerNoteEvent& b)
               { return a.sample != b.sample ? a.sample < b.sample : a.order < b.order; });

    for (auto e = playerEvents.begin(); e != playerEvents.end(); ++e)
    {
        const int pitch = e->pitch;
        const int keyStart = keyOwners.startSample (pitch);

        if (e->isNoteOn)
        {
            // Strikes of one key at one sample are one note, as loud as the loudest of them.
            if (keyOwners.isHeld (pitch) && keyStart == e->sample)
            {
                keyOwners.share (pitch, e->player);
                continue;
            }

            int velocity = e->velocity;

            for (auto later = std::next (e); later != playerEvents.end() && later->sample == e->sample; ++later)
                if (later->isNoteOn && later->pitch == pitch)
                    velocity = std::max (velocity, later->velocity);

            // A held key ends one sample before it is struck again, never before the block, and never at or
            // before its own start.
            if (keyOwners.isHeld (pitch))
                sendNoteOff (block, pitch, std::max (e->sample - 1, keyStart + 1));

            sendNoteOn (block, pitch, velocity, e->sample, e->lane);
            keyOwners.strike (pitch, e->player, e->sample);
        }
        else if (keyOwners.release (pitch, e->player))
        {
            if (keyStart == e->sample)
                keyOwners.strike (pitch, KeyOwners::ending, keyStart);
            else
                sendNoteOff (block, pitch, e->sample);
        }
    }

    endKeysLetGoWhereStruck (block);
    playerEvents.clear();
}

// A key sounds for a sample at least: one let go where it was struck ends a sample later, in the next block
// when it was struck at this block's last sample.
void VornAudioProcessor::endKeysLetGoWhereStruck (BlockContext& block)
{
    for (int pitch = 0; pitch < 128; ++pitch)
    {
        const int sample = keyOwners.startSample (pitch) + 1; // 0 for a key struck in an earlier block

        if (sample < block.numSamples && keyOwners.release (pitch, KeyOwners::ending))
            sendNoteOff (block, pitch, sample);
    }
}

void VornAudioProcessor::sendNoteOn (BlockContext& block, int pitch, int velocity, int sample, int lane)
{
    const auto midiVelocity = static_cast<juce::uint8> (juce::jlimit (0, 127, velocity));
    block.generated.addEvent (juce::MidiMessage::noteOn (1, pitch, midiVelocity), sample);
    captureNoteOn (block, pitch, velocity, sample, lane);
}

void VornAudioProcessor::sendNoteOff (BlockContext& block, int pitch, int sample)
{
    block.generated.addEvent (juce::MidiMessage::noteOff (1, pitch, static_cast<juce::uint8> (0)), sample);
    captureNoteOff (block, pitch, sample);
}

// The audition and preview notes that earlier steps of this block started at or after the sample are not
// sounding there yet: they go on sounding and stay marked, so that their own endings still come.
void VornAudioProcessor::sendAllNotesOff (BlockContext& block, double sample)
{
    const int offset = block.clampedOffset (sample);

    for (int pitch = 0; pitch < 128; ++pitch)
    {
        if (playbackSounding.isSounding (pitch))
        {
            emitNoteOff (block, KeyOwners::playback, pitch, offset);
            playbackSounding.end (pitch);
        }

        if (auditionSounding.isSounding (pitch) && auditionSounding.startSample (pitch) < offset)
        {
            emitNoteOff (block, KeyOwners::audition, pitch, offset);
            auditionSounding.end (pitch);
        }
    }

    std::size_t kept = 0;

    for (std::size_t i = 0; i < previewSounding.size(); ++i)
    {
        const int pitch = previewSounding[i];

        if (block.previewOnSample[pitch & 127] >= offset)
            previewSounding[kept++] = pitch;
        else
            emitNoteOff (block, KeyOwners::preview, pitch, offset);
    }

    previewSounding.resize (kept);
}

void VornAudioProcessor::sendPlaybackNotesOff (BlockContext& block, double sample)
{
    for (int pitch = 0; pitch < 128; ++pitch)
    {
        if (playbackSounding.isSounding (pitch))
        {
            emitNoteOff (block, KeyOwners::playback, pitch, sample);
            playbackSounding.end (pitch);
        }
    }
}

void VornAudioProcessor::playPhraseRange (BlockContext& block, double from, double to, double offsetBeats)
{
    playEventRange (block, KeyOwners::playback, playbackSounding, from, to, offsetBeats);
}

void VornAudioProcessor::playEventRange (BlockContext& block, KeyOwners::Player player, SoundingNotes& sounding,
                                         double from, double to, double offsetBeats)
{
    for (const auto& event : phraseEvents)
    {
        if (! (event.beat >= from && event.beat < to))
            continue;

        const int sample = block.clampedOffset (block.samplesFor (event.beat - from + offsetBeats));
        const int pitch = event.pitch;

        if (event.isNoteOn)
        {
            // Notes of one pitch that start at one sample sound as one, until the later of their ends. A note
            // struck again ends where it is struck: sending the key's note-off first is left to the strike.
            const bool together = sounding.isSounding (pitch) && sounding.startSample (pitch) == sample;
            emitNoteOn (block, player, pitch, event.velocity, sample, event.lane);

            if (! together || event.endBeat > sounding.endBeat (pitch))
                sounding.start (pitch, event.note, sample, event.endBeat);
        }
        else if (sounding.isSoundingNote (pitch, event.note))
        {
            // A note that a re-strike or an ending of every note has already ended sends nothing more.
            emitNoteOff (block, player, pitch, sample);
            sounding.end (pitch);
        }
    }
}

void VornAudioProcessor::playPhrase (BlockContext& block, double position, bool localPlaying, bool hostDriven)
{
    const bool hostPlayedBefore = std::exchange (hostPlayedLastBlock, false);

    if (! localPlaying || progression.empty())
    {
        sendPlaybackNotesOff (block, 0.0);

        // A chord that is being previewed stays marked.
        if (! localPlaying && previewHoldSamples == 0)
            currentChordIndex.exchange (-1);

        return;
    }

    const double loop = block.loopBeats;
    const int queued = queuedChordIndex.load();
    double pos = std::fmod (position, loop);

    if (pos < 0.0)
        pos += loop;

    // The block plays from `from`, `lead` beats after the host's start; when that is negative, the events before
    // the host's start go out at sample 0.
    double from = pos;
    double lead = 0.0;
    hostPlayedLastBlock = hostDriven;

    if (hostDriven)
    {
        const double expected = std::fmod (playPositionBeats, loop);
        const double drift = hostDrift (pos, expected, loop);

        // A rounded host start would otherwise overlap the last window (playing its events twice) or leave a
        // gap after it (skipping events): play on from where the last block ended, to the host's block end.
        // The first block of a roll starts where the host says, whatever position an earlier roll left.
        if (hostPlayedBefore && std::abs (drift) <= hostRoundingBeats)
        {
            from = expected;
            lead = -drift;
        }
        // A host that jumped (a cycle, a locate) would otherwise leave the notes of the old position sounding.
        else if (std::abs (drift) > block.blockBeats())
        {
            sendPlaybackNotesOff (block, 0.0);
        }
    }

    const double end = from - lead + block.blockBeats();

    if (queued >= 0 && static_cast<std::size_t> (queued) < progression.size() && ! hostDriven)
    {
        const double nextBeat = std::floor (pos) + 1.0;

        if (end >= nextBeat)
        {
            playPhraseRange (block, pos, nextBeat, 0.0);
            const double toJump = nextBeat - pos;
            sendAllNotesOff (block, block.samplesFor (toJump));

            const double slotStart = progression[static_cast<std::size_t> (queued)].startBeat;
            const double newEnd = std::min (end - nextBeat + slotStart, loop);
            playPhraseRange (block, slotStart, newEnd, toJump);

            playPositionBeats = newEnd;
            queuedChordIndex.exchange (-1);
            publishPlayhead();
            return;
        }
    }

    if (end < loop)
    {
        playPhraseRange (block, from, end, lead);
        playPositionBeats = std::max (from, end); // a host behind by more than a block has nothing new yet
    }
    else
    {
        const double toLoopEnd = loop - from + lead;
        playPhraseRange (block, from, loop, lead);
        sendAllNotesOff (block, block.samplesFor (toLoopEnd));

        if (loopEnabled.load() || hostDriven)
        {
            playPhraseRange (block, 0.0, end - loop, toLoopEnd);
            playPositionBeats = end - loop;
        }
        else
        {
            playing.exchange (false);
            playPositionBeats = 0.0;
        }
    }

    publishPlayhead();
}

void VornAudioProcessor::publishPlayhead()
{
    playheadBeat.exchange (playPositionBeats);

    std::int32_t slotUnderPlayhead = -1;

    for (std::size_t i = 0; i < progression.size(); ++i)
    {
        const auto& chord = progression[i];

        // A beat shared by two chords belongs to the later one; a position that no chord covers
        // publishes -1.
        if (chord.startBeat <= playPositionBeats && playPositionBeats < chord.startBeat + chord.lengthBeats)
        {
            slotUnderPlayhead = static_cast<std::int32_t> (i);
            break;
        }
    }

    currentChordIndex.exchange (slotUnderPlayhead);
}

void VornAudioProcessor::setPlaying (bool on)
{
    const std::lock_guard<std::mutex> lock (engineMutex);
    const bool wasPlaying = playing.exchange (on);

    // Starting again while already playing neither rewinds nor drops a queued jump.
    if (on && wasPlaying)
        return;

    // Playback always starts at beat 0; stopping keeps the position, and the next block ends the notes.
    if (on)
        playPositionBeats = 0.0;

    queuedChordIndex.exchange (-1);
}

void VornAudioProcessor::jumpToChord (int slot)
{
    const std::lock_guard<std::mutex> lock (engineMutex);

    if (slot < 0 || static_cast<std::size_t> (slot) >= progression.size())
        return;

    // During playback the jump is left to playPhrase, which makes it on the next whole beat; a
    // later request replaces an earlier one.
    if (playing.load())
    {
        queuedChordIndex.exchange (slot);
        return;
    }

    const double slotStart = progression[static_cast<std::size_t> (slot)].startBeat;
    // From a standstill there is no beat to wait for, so playback starts at the slot with the next
    // block.
    playPositionBeats = slotStart;
    playheadBeat.exchange (slotStart);
    queuedChordIndex.exchange (-1);
    allNotesOffRequested = true;
    playing.exchange (true);
}

void VornAudioProcessor::setLoop (bool on)
{
    loopEnabled.exchange (on);
}

void VornAudioProcessor::setHostSync (bool on)
{
    hostSync.exchange (on);

    if (on)
        return;

    const std::lock_guard<std::mutex> lock (engineMutex);

    hostPlayedLastBlock = false;

    if (hostWasPlaying)
    {
        hostWasPlaying = false;
        playing.exchange (false);
        allNotesOffRequested = true;
        currentChordIndex.exchange (-1);
    }
}

} // namespace Vorn
