#!/usr/bin/env bash
# Installs the Debian packages Vellora needs to build, test and run; only
# what is missing. Uses sudo when not run as root.
set -euo pipefail

# qttools5-dev-tools: lrelease, which builds the translation catalogues of the
# language tests. clang-14 with its sanitizer runtimes and OpenMP builds the
# sanitizer tests (`make test`) and the fuzz targets. libpng-dev: the reader of
# a picture's first rows (tiles and previews). universal-ctags: the
# check that files compiled in one batch share no file-level name.
# qt5-image-formats-plugins: Qt's TIFF writer, for Save as TIFF (PNG, JPEG and
# BMP come with Qt's own libraries). ffmpeg (with ffprobe): the video encoder
# of final renders and the tests that check its output. procps: pgrep, which
# the render end-to-end run asks for the encoder's child processes. gdb: the
# end-to-end runs' stacks of a program that stopped answering.
# desktop-file-utils, appstream and shared-mime-info: the checks of the
# installed launcher, catalogue entry and artwork file type.
packages=(
  build-essential cmake make ninja-build mold pkg-config ccache
  clang-14 libclang-rt-14-dev libomp-14-dev
  qtbase5-dev qtbase5-dev-tools qttools5-dev-tools qt5-image-formats-plugins
  libqt5websockets5-dev libqt5opengl5-dev libquazip1-qt5-dev
  libcrypto++-dev libagg-dev libboost-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev zlib1g-dev libpng-dev
  xvfb xauth ffmpeg procps
  xdotool imagemagick unzip libxml2-utils pngcheck universal-ctags
  python3 openssl x11-utils gdb
  desktop-file-utils appstream shared-mime-info
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Installing them needs root, and sudo is not installed. Run as root:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    echo "or run this script as root: bash scripts/install-deps.sh" >&2
    exit 1
  fi
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
