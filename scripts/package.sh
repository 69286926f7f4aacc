#!/usr/bin/env bash
# Builds the Debian package of dravix and checks it with lintian.
#
#   scripts/package.sh              builds build-deb/dravix_<version>_<arch>.deb
#   sudo apt install ./build-deb/dravix_*.deb
#
# The package holds what `cmake --install` lays out under /usr (see
# cmake/DravixInstall.cmake); its dependencies come from dpkg-shlibdeps.
# The programs are built with Debian's own compiler and linker flags
# (dpkg-buildflags with all hardening: stack protector, fortified functions,
# read-only relocations bound at start). Exits non-zero when lintian reports an error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --package

build_dir=build-deb
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake_args=(-DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
  # cpack installs what is built; the tests need not be
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON)
command -v ccache >/dev/null && cmake_args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

cmake -S . -B "$build_dir" "${cmake_args[@]}" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target dravix dravix-updater dravix-zipx dravix_dist
rm -f "$build_dir"/dravix_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
deb=$(ls "$build_dir"/dravix_*.deb)

dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
echo "lintian:"
lintian --info "$deb"
echo "package: $deb"
