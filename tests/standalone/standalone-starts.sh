#!/usr/bin/env bash
# Starts the program, lets it run for a few seconds, and passes when it was still running when stopped.
set -u
program="$1"
# A home of its own, so the program's settings never touch the user's.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_CONFIG_HOME="$home/.config" timeout --signal=TERM 5 "$program"
status=$?
if [[ $status -ne 124 ]]; then
    echo "the standalone program ended by itself with status $status" >&2
    exit 1
fi
