#!/usr/bin/env bash
# Starts the program and passes when its window shows on the display while it is still running; then
# stops it.
set -u
program="$1"
# A home of its own, so the program's settings never touch the user's.
home=$(mktemp -d)
HOME="$home" XDG_CONFIG_HOME="$home/.config" "$program" &
pid=$!
trap 'kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$home"' EXIT

# Polls for the window while the program runs; the time-out only guards a program that never shows one.
deadline=$((SECONDS + 60))
until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "the standalone program ended by itself before it showed a window" >&2
        exit 1
    fi
    if (( SECONDS >= deadline )); then
        echo "the standalone program showed no window" >&2
        exit 1
    fi
    sleep 0.1
done
if ! kill -0 "$pid" 2>/dev/null; then
    echo "the standalone program ended by itself" >&2
    exit 1
fi
