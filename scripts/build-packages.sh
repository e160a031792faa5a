#!/usr/bin/env bash
# Builds the Debian packages tallyhall and tallyhall-run into build-deb/ with debhelper
# (debian/rules), from this checkout as it stands. This is what dpkg-buildpackage -b would do,
# minus the upload files (.changes, .buildinfo) it would write into the checkout's parent, and
# minus the clean first, so that build-deb/cmake is reused and a rebuild only compiles what
# changed. Needs the packages of scripts/install-deps.sh.
#
# Usage: build-packages.sh [--run-only]
#   --run-only builds tallyhall-run alone, without Qt (the build profile pkg.tallyhall.run-only),
#   and first installs what that needs: what a server takes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
profile=()
if [ "${1:-}" = --run-only ]; then
  profile=(-P pkg.tallyhall.run-only)
  export DEB_BUILD_PROFILES="pkg.tallyhall.run-only ${DEB_BUILD_PROFILES:-}"
  bash scripts/install-deps.sh --run-only
elif [ $# -gt 0 ]; then
  echo "usage: build-packages.sh [--run-only]" >&2
  exit 2
fi

# What dpkg-buildpackage would tell debian/rules: no root needed (files belong to root in the
# package all the same), no debug-symbol packages, all cores.
export DEB_RULES_REQUIRES_ROOT=no
DEB_BUILD_OPTIONS="noddebs parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}"
export DEB_BUILD_OPTIONS

dpkg-checkbuilddeps "${profile[@]}"
# The last packaging's leftovers in debian/, its stamp (which would skip the build) among them,
# but not the build tree. Not dh_clean: it also deletes every *.orig, *.bak and *~ in the tree.
rm -rf debian/.debhelper debian/tmp debian/tallyhall debian/tallyhall-run debian/files \
  debian/*.substvars debian/*.debhelper.log debian/debhelper-build-stamp
rm -f build-deb/*.deb
debian/rules binary
ls build-deb/*.deb
