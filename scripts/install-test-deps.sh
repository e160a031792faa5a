#!/usr/bin/env bash
# Installs what building needs (scripts/install-deps.sh) and, from Debian's packages, what only
# the tests need: the test libraries, the browser test's Chromium and nginx, the package checks'
# tools, the Windows cross-build and Wine, the fuzzers' clang, the container of the timer test,
# and the pinned node modules of the browser test (tests/browser). Skips apt-get when every
# package is already there, and npm when the modules match the lock file.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"

packages=(
  clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation fonts-dejavu-core
  xvfb xauth
  locales
  chromium python3 nginx-light
  clang-14 libclang-rt-14-dev
  lintian desktop-file-utils appstream systemd man-db strace acl
  debootstrap systemd-container
  g++-mingw-w64-x86-64-posix googletest wine wine64
  nsis icoutils zip unzip
  fonts-wine xdotool x11-apps imagemagick
)
# Node.js and npm for the browser test. A machine that already has both keeps its own: Debian's
# npm cannot be installed beside a Node.js package that brings its own npm.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$package")
done
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  # Installing nginx starts no server on port 80: the browser test starts its own. A policy the
  # machine has already stays as it is.
  policy=/usr/sbin/policy-rc.d
  own_policy=false
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
    $SUDO chmod +x "$policy"
    own_policy=true
  fi
  status=0
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" || status=$?
  if $own_policy; then $SUDO rm -f "$policy"; fi
  [ "$status" -eq 0 ]
fi

# The tests of the Russian decimal separator run under a Russian locale.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
  $SUDO sed -i 's/^# *\(ru_RU\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ru_RU\.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi

# Exactly the modules the browser test's lock file pins; puppeteer-core uses the system's
# Chromium and downloads no browser.
browser_test="$root/tests/browser"
installed_lock="$browser_test/node_modules/.installed-package-lock.json"
if ! cmp -s "$browser_test/package-lock.json" "$installed_lock"; then
  (cd "$browser_test" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  cp "$browser_test/package-lock.json" "$installed_lock"
fi
