#!/usr/bin/env bash
# Installs, from Debian's packages, what builds and runs the programs and their Debian packages:
# the build dependencies that debian/control names, and build-essential. Nothing that only the
# tests need (scripts/install-test-deps.sh adds that). Skips apt-get when every build dependency
# is already there, so repeated runs stay fast. With --run-only, only what builds the package
# tallyhall-run, without Qt, for a server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
profile=()
if [ "${1:-}" = --run-only ]; then profile=(-P pkg.tallyhall.run-only); fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# dpkg-checkbuilddeps comes with build-essential, so a fresh machine goes to apt-get at once.
if command -v dpkg-checkbuilddeps >/dev/null \
  && dpkg-checkbuilddeps "${profile[@]}" "$root/debian/control" 2>/dev/null; then
  exit 0
fi
$SUDO apt-get update -qq
# build-dep of the checkout's own debian/control, build-essential included.
$SUDO apt-get build-dep -y -qq -o APT::Install-Recommends=false "${profile[@]}" "$root" >/dev/null
