#!/usr/bin/env bash
# Fetches Debian's libzip source package into FOLDER (unpacked, with Debian's
# patches applied): scripts/libzip-source.sh FOLDER
# The version is the source version of the installed libzip-dev, so both
# builds use the same libzip. The source comes from the suites that the
# system's packages come from, through an apt configuration of its own beside
# FOLDER (the system's sources stay as they are); apt checks it against the
# suite's signed index like any package.
set -euo pipefail
dest=$1
[ -f "$dest/CMakeLists.txt" ] && exit 0

version=$(dpkg-query -W -f='${source:Version}' libzip-dev)
work=$dest.apt
rm -rf "$work" "$dest"
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/parts" "$work/download"
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' |
  sort -u | sed 's/^/deb-src /' >"$work/sources.list"
options=(
  -o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts="$work/parts"
  -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache"
  -o APT::Sandbox::User="$(id -un)"
)
apt-get "${options[@]}" -q update >"$work/update.log"
(cd "$work/download" && apt-get "${options[@]}" -q source "libzip=$version" >../source.log)
mv "$work/download/libzip-${version%%-*}" "$dest"
rm -rf "$work"
