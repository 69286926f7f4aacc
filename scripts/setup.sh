#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running both
# programs need. Idempotent: when everything is present it only checks and
# returns.
#
#   scripts/setup.sh            build + tests + running the programs
#   scripts/setup.sh --bench    also the peers the benchmarks compare with
#                               (bsdtar, 7-Zip, ISA-L's inflate)
#   scripts/setup.sh --fuzz     also clang and its fuzzing/sanitizer runtime
#   scripts/setup.sh --format   also clang-format, for scripts/check-format.sh
#   scripts/setup.sh --package  also what building and checking the .deb needs
#   scripts/setup.sh --shots    also a window manager and ImageMagick's import,
#                               to look at windows under Xvfb and take screenshots
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6network6 libqt6gui6
  # the "Charts" window and dravix --chart: Qt Charts (whose CMake package
  # needs Qt OpenGL's, not pulled in without recommends) and Qt SVG
  qt6-charts-dev libqt6opengl6-dev qt6-svg-dev
  # printing (the print dialog and its preview, dravix --print-to): Qt Print
  # Support, whose development files come with qt6-base-dev
  libqt6printsupport6
  libgtest-dev libgmock-dev
  zlib1g-dev libdeflate-dev
  # the ZIP reader's bzip2, LZMA, XZ and zstd members; 7zip and xz make
  # archives and streams of every method during tests (which skip where they
  # are missing)
  libbz2-dev liblzma-dev libzstd-dev 7zip xz-utils
  # encrypted members: libcrypto (PBKDF2, HMAC-SHA1, AES); Info-ZIP's zip makes
  # traditional-encrypted archives during a test (skipped where it is missing)
  libssl-dev zip
  libboost-math-dev
  xvfb xauth ca-certificates
  python3
  # the TLS redirect test makes its certificate with openssl
  openssl
  # the installed programs: icons rendered at build time; the install test
  # validates the menu entries, the AppStream file and the man pages, and
  # clicks through the updater's window
  librsvg2-bin desktop-file-utils appstream man-db xdotool
)
for arg in "$@"; do
  case "$arg" in
    --bench) packages+=(libbenchmark-dev libarchive-tools 7zip libisal-dev) ;;
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    --format) packages+=(clang-format) ;;
    --package) packages+=(dpkg-dev lintian) ;;
    --shots) packages+=(openbox imagemagick) ;;
    *) echo "setup.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup.sh: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
