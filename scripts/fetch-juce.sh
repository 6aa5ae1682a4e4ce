#!/usr/bin/env bash
# Fetches Debian's JUCE 8 source package (suite trixie) and unpacks it with Debian's
# patches, which make JUCE and juceaide use the system zlib, libpng and libjpeg.
# Prints the path of the unpacked tree. Reuses an earlier unpack when present.
set -euo pipefail

cache_dir="${VORN_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vorn}"
tree="$cache_dir/juce-src"
stamp="$tree/.vorn-unpacked"

if [[ -f "$stamp" ]]; then
    echo "$tree"
    exit 0
fi

# The mirror of the machine's own Debian sources; no host name lives in the project.
mirror=""
for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] || continue
    uri=$(awk '/^URIs:/ { print $2; exit }' "$f")
    if [[ "$uri" == */debian ]]; then mirror="$uri"; break; fi
done
if [[ -z "$mirror" && -f /etc/apt/sources.list ]]; then
    mirror=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; ++i) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' /etc/apt/sources.list)
fi
if [[ -z "$mirror" ]]; then
    echo "fetch-juce: no Debian mirror found in the apt sources" >&2
    exit 1
fi

keyring=/usr/share/keyrings/debian-archive-keyring.gpg
work="$cache_dir/apt"
mkdir -p "$work/state/lists/partial" "$work/cache/archives/partial" "$work/etc/preferences.d" "$work/download"
echo "deb-src [signed-by=$keyring] $mirror trixie main" > "$work/etc/sources.list"
: > "$work/etc/empty.list"

apt_opts=(
    -o "Dir::State=$work/state"
    -o "Dir::State::status=/var/lib/dpkg/status"
    -o "Dir::Cache=$work/cache"
    -o "Dir::Etc::SourceList=$work/etc/sources.list"
    -o "Dir::Etc::SourceParts=$work/etc/empty-parts"
    -o "Dir::Etc::Preferences=$work/etc/empty.list"
    -o "Dir::Etc::PreferencesParts=$work/etc/preferences.d"
)
# apt drops to its own user for downloads, which can't write into a private cache.
[[ $EUID -eq 0 ]] && apt_opts+=(-o "APT::Sandbox::User=root")
mkdir -p "$work/etc/empty-parts"

apt-get "${apt_opts[@]}" -qq update >&2
(cd "$work/download" && apt-get "${apt_opts[@]}" -qq source --download-only juce >&2)

dsc=$(ls "$work/download"/juce_*.dsc | head -n 1)

# apt verified the download against the signed index; check it against the .dsc too.
(cd "$work/download" && awk '
    /^Checksums-Sha256:/ { inside = 1; next }
    /^[^ ]/ { inside = 0 }
    inside && NF == 3 { print $1 "  " $3 }' "$(basename "$dsc")" | sha256sum --check --quiet) >&2

rm -rf "$tree"
dpkg-source -x "$dsc" "$tree" >&2
touch "$stamp"
echo "$tree"
