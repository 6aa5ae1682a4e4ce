#!/usr/bin/python3
"""Has the MIDI file writer write a set of files, then reads every one back with mido, a Standard MIDI
File reader of its own, and compares notes, ticks, tempo and track name with values worked out by hand.

Usage: MidiFileWriterMidoCheck.py CASE_WRITER WORK_DIR
"""

import json
import os
import shutil
import subprocess
import sys

import mido

CHORDS, BASS, TOPLINE = 1, 2, 3

MIXED_LANES = [
    [60, 100, 0.0, 1.0, CHORDS],
    [36, 90, 0.0, 2.0, BASS],
    [72, 80, 1.0, 0.5, TOPLINE],
    [38, 91, 2.0, 2.0, BASS],
]


def case(name, notes, lane, bpm, bars, tempo, track, end, expected_notes, writer="file", file_name=None):
    """expected_notes: (on tick, off tick, pitch, velocity) in the order of their note-ons."""
    return {
        "name": name, "notes": notes, "lane": lane, "bpm": bpm, "bars": bars, "writer": writer,
        "prefix": "VORN", "expect": {
            "tempo": tempo, "track": track, "end": end, "notes": expected_notes, "file_name": file_name,
        },
    }


CASES = [
    case("tempo-92", [[60, 100, 0.0, 1.0, CHORDS], [64, 90, 0.0, 1.0, CHORDS], [36, 80, 1.0, 2.0, BASS]],
         0, 92.0, 8, 652174, "VORN - All", 30720,
         [(0, 960, 60, 100), (0, 960, 64, 90), (960, 2880, 36, 80)]),
    case("tempo-120", [[60, 100, 0.0, 1.0, CHORDS]], 0, 120.0, 1, 500000, "VORN - All", 3840,
         [(0, 960, 60, 100)]),
    case("tempo-20", [[60, 100, 0.0, 1.0, CHORDS]], 0, 20.0, 1, 2000000, "VORN - All", 3840,
         [(0, 960, 60, 100)]),
    case("tempo-999", [[60, 100, 0.0, 1.0, CHORDS]], 0, 999.0, 1, 200000, "VORN - All", 3840,
         [(0, 960, 60, 100)]),
    case("bars-0", [[60, 100, 0.0, 8.0, CHORDS]], 0, 92.0, 0, 652174, "VORN - All", 3840,
         [(0, 3835, 60, 100)]),
    # One bar: the latest start is beat 3.98 (tick 3820.8), the latest end beat 3.995 (tick 3835.2).
    case("clamps", [
        [60, 100, -1.0, 0.5, CHORDS],
        [62, 0, 1.0, 0.01, CHORDS],
        [130, 140, 2.0, 0.5, CHORDS],
        [-4, 50, 3.999, 0.001, CHORDS],
        [65, 70, 3.7, 0.5, CHORDS],
        [67, 71, 3.97, 0.001, CHORDS],
    ], 0, 120.0, 1, 500000, "VORN - All", 3840, [
        (0, 480, 60, 100),
        (960, 998, 62, 1),
        (1920, 2400, 127, 127),
        (3552, 3835, 65, 70),
        (3811, 3835, 67, 71),
        (3821, 3835, 0, 50),
    ]),
    case("lane-bass", MIXED_LANES, BASS, 92.0, 1, 652174, "VORN - Bass", 3840,
         [(0, 1920, 36, 90), (1920, 3835, 38, 91)]),
    case("lane-topline", MIXED_LANES, TOPLINE, 92.0, 1, 652174, "VORN - Topline", 3840, [(960, 1440, 72, 80)]),
    case("lane-chords", MIXED_LANES, CHORDS, 92.0, 1, 652174, "VORN - Chords", 3840, [(0, 960, 60, 100)]),
    case("lane-all", MIXED_LANES, 0, 92.0, 1, 652174, "VORN - All", 3840,
         [(0, 960, 60, 100), (0, 1920, 36, 90), (960, 1440, 72, 80), (1920, 3835, 38, 91)]),
    case("no-notes", [], 0, 92.0, 8, 652174, "VORN - All", 30720, []),
    # Notes of one pitch that overlap: the earlier ends where the later starts, the later keeps its length.
    case("same-pitch-overlap", [[60, 90, 0.0, 4.0, CHORDS], [60, 91, 2.0, 4.0, CHORDS]], 0, 120.0, 2, 500000,
         "VORN - All", 7680, [(0, 1920, 60, 90), (1920, 5760, 60, 91)]),
    case("same-pitch-three", [[60, 92, 3.0, 4.0, CHORDS], [60, 90, 0.0, 6.0, CHORDS], [60, 91, 2.0, 2.0, CHORDS]],
         0, 120.0, 2, 500000, "VORN - All", 7680, [(0, 1920, 60, 90), (1920, 2880, 60, 91), (2880, 6720, 60, 92)]),
    case("overwrite", [[48, 100, 0.5, 1.0, CHORDS]], 0, 92.0, 2, 652174, "VORN - All", 7680,
         [(480, 1440, 48, 100)]),
    case("temp-chords", MIXED_LANES, CHORDS, 92.0, 8, 652174, "VORN - Chords", 30720, [(0, 960, 60, 100)],
         writer="temp", file_name="VORN_Chords_92bpm_8bars.mid"),
    case("temp-20", [[60, 100, 0.0, 1.0, CHORDS]], 0, 20.0, 1, 2000000, "VORN - All", 3840, [(0, 960, 60, 100)],
         writer="temp", file_name="VORN_All_20bpm_1bars.mid"),
    case("temp-999", MIXED_LANES, BASS, 999.0, 4, 200000, "VORN - Bass", 15360,
         [(0, 1920, 36, 90), (1920, 3840, 38, 91)], writer="temp", file_name="VORN_Bass_999bpm_4bars.mid"),
]


def read_back(path):
    """The file's single track as (absolute tick, message) pairs."""
    midi = mido.MidiFile(path)
    assert midi.type == 0, f"type {midi.type}"
    assert midi.ticks_per_beat == 960, f"division {midi.ticks_per_beat}"
    assert len(midi.tracks) == 1, f"{len(midi.tracks)} tracks"
    tick, events = 0, []
    for message in midi.tracks[0]:
        tick += message.time
        events.append((tick, message))
    return events


def check(path, expect):
    events = read_back(path)
    first = [message for _, message in events[:3]]
    assert [m.type for m in first] == ["time_signature", "set_tempo", "track_name"], [m.type for m in first]
    assert all(tick == 0 for tick, _ in events[:3])
    signature = first[0]
    assert (signature.numerator, signature.denominator) == (4, 4), signature
    assert (signature.clocks_per_click, signature.notated_32nd_notes_per_beat) == (1, 96), signature
    assert first[1].tempo == expect["tempo"], f"tempo {first[1].tempo}"
    assert first[2].name == expect["track"], f"track name {first[2].name!r}"

    end_tick, last = events[-1]
    assert last.type == "end_of_track", f"last event {last}"
    assert end_tick == expect["end"], f"end of track at {end_tick}"

    sounding, notes = {}, []
    for tick, message in events[3:-1]:
        assert message.type in ("note_on", "note_off"), message
        assert message.channel == 0, message
        if message.type == "note_on":
            assert message.note not in sounding, f"note {message.note} starts twice"
            sounding[message.note] = (tick, message.velocity, len(notes))
            notes.append(None)
        else:
            assert message.velocity == 0, message
            on_tick, velocity, index = sounding.pop(message.note)
            notes[index] = (on_tick, tick, message.note, velocity)
    assert not sounding, f"notes never ended: {sorted(sounding)}"
    expected = [tuple(n) for n in expect["notes"]]
    assert notes == expected, f"notes {notes}, expected {expected}"


def main():
    writer, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    temp = os.path.join(work, "tmp")
    os.makedirs(temp)

    for c in CASES:
        if c["writer"] == "file":
            c["target"] = os.path.join(work, c["name"] + ".mid")
    with open(os.path.join(work, "overwrite.mid"), "wb") as old:
        old.write(b"an older and much longer file " * 200)

    blocker = os.path.join(work, "in-the-way")
    with open(blocker, "w") as f:
        f.write("not a folder")
    unwritable = {"name": "unwritable", "writer": "file", "target": os.path.join(blocker, "x.mid"),
                  "notes": [], "lane": 0, "bpm": 92.0, "bars": 1}

    cases_path, results_path = os.path.join(work, "cases.json"), os.path.join(work, "results.txt")
    with open(cases_path, "w") as f:
        json.dump([{k: v for k, v in c.items() if k != "expect"} for c in CASES] + [unwritable], f)
    subprocess.run([writer, cases_path, results_path], check=True, env=dict(os.environ, TMPDIR=temp))
    with open(results_path) as f:
        written = dict(line.rstrip("\n").split("\t", 1) for line in f if line.strip())

    failures = 0
    for c in CASES:
        expect = c["expect"]
        path = written.get(c["name"], "")
        wanted = os.path.join(temp, "VORN", expect["file_name"]) if c["writer"] == "temp" else c["target"]
        try:
            assert path == wanted, f"written to {path!r}, expected {wanted!r}"
            check(path, expect)
            with open(path, "rb") as f:
                assert b"older" not in f.read(), "the older file was not replaced"
            print(f"ok   {c['name']}")
        except Exception as error:  # every case reports, then the run fails
            failures += 1
            print(f"FAIL {c['name']}: {error}")

    if written.get("unwritable", "") != "":
        failures += 1
        print(f"FAIL unwritable: wrote {written['unwritable']!r}")
    else:
        print("ok   unwritable")

    passed = len(CASES) + 1 - failures
    print(f"{passed} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
