#!/usr/bin/env bash
# Builds the Debian packages tallyhall and tallyhall-run into build-deb/ with debhelper
# (debian/rules), from this checkout as it stands. This is what dpkg-buildpackage -b would do,
# minus the upload files (.changes, .buildinfo) it would write into the checkout's parent, and
# minus the clean first, so that build-deb/cmake is reused and a rebuild only compiles what
# changed. Needs the packages of scripts/install-deps.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# What dpkg-buildpackage would tell debian/rules: no root needed (files belong to root in the
# package all the same), no debug-symbol packages, all cores.
export DEB_RULES_REQUIRES_ROOT=no
DEB_BUILD_OPTIONS="noddebs parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}"
export DEB_BUILD_OPTIONS

dpkg-checkbuilddeps
# The last packaging's leftovers in debian/, its stamp (which would skip the build) among them,
# but not the build tree. Not dh_clean: it also deletes every *.orig, *.bak and *~ in the tree.
rm -rf debian/.debhelper debian/tmp debian/tallyhall debian/tallyhall-run debian/files \
  debian/*.substvars debian/*.debhelper.log debian/debhelper-build-stamp
rm -f build-deb/*.deb
debian/rules binary
ls build-deb/*.deb
