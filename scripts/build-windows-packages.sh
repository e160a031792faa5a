#!/usr/bin/env bash
# Makes what a Windows operator downloads, from the cross-build in build-windows/ (or
# $WINDOWS_BUILD_DIR), which must hold the programs: the installer Tallyhall-<version>-setup.exe
# (Debian's NSIS, data/windows/tallyhall.nsi) and Tallyhall-<version>-win64.zip for those who do
# not install. Both land in packages/ of that build and hold the same files: the programs,
# stripped, the read-me in English and Russian (data/windows/readme-*.txt) and the example
# working directory.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${WINDOWS_BUILD_DIR:-$root/build-windows}"

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
[ -n "$version" ] || { echo "no configured build in $build" >&2; exit 1; }
stage="$build/stage/Tallyhall-$version"
packages="$build/packages"
rm -rf "$build/stage" "$packages"
mkdir -p "$packages"

cmake --install "$build" --prefix "$stage" --strip > /dev/null
# The operators' read-me in English and Russian. Notepad, which opens them, reads UTF-8 only with
# a byte order mark in older Windows, and line breaks only as CR LF.
for language in en ru; do
  {
    printf '\xEF\xBB\xBF'
    sed 's/$/\r/' "$root/data/windows/readme-$language.txt"
  } > "$stage/README-$language.txt"
done

makensis -V2 -WX -DVERSION="$version" -DSTAGE="$stage" \
  -DICON="$build/icons/org.tallyhall.Tallyhall.ico" \
  -DOUTFILE="$packages/Tallyhall-$version-setup.exe" "$root/data/windows/tallyhall.nsi"

# One folder named after the release, so that unpacking it puts nothing loose beside it.
(cd "$build/stage" && zip -q -r -X "$packages/Tallyhall-$version-win64.zip" "Tallyhall-$version")
echo "$packages/Tallyhall-$version-setup.exe"
echo "$packages/Tallyhall-$version-win64.zip"
