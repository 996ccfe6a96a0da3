#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, when it is missing, and is the one
# list of those packages:
#   scripts/prereqs.sh        the MinGW-w64 cross compiler, Wine, Xvfb, the Japanese fonts and
#                             locale, CMake, Ninja, g++ and GoogleTest
#   scripts/prereqs.sh fuzz   clang++ with its libFuzzer runtime, CMake, Ninja and the GoogleTest
#                             headers that the native part of the configuration looks for
set -euo pipefail
kind="${1:-build}"

# clang++ and its fuzzer runtime, tried on a program of one line.
fuzzer_links() {
  command -v clang++ >/dev/null || return 1
  local probe rc=0
  probe="$(mktemp -d)"
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/probe.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1 || rc=$?
  rm -rf "$probe"
  return $rc
}
japanese_locale() { locale -a 2>/dev/null | grep -qi '^ja_JP.utf8$'; }

packages=()
need() { packages+=("$@"); }
command -v cmake >/dev/null || need cmake
command -v ninja >/dev/null || need ninja-build
[ -f /usr/include/gtest/gtest.h ] || need libgtest-dev
if [ "$kind" = fuzz ]; then
  fuzzer_links || need clang libclang-rt-14-dev
else
  command -v g++ >/dev/null || need g++
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || need g++-mingw-w64-x86-64-posix
  command -v x86_64-w64-mingw32-windres >/dev/null || need binutils-mingw-w64-x86-64
  command -v wine >/dev/null || need wine wine64
  command -v Xvfb >/dev/null || need xvfb
  command -v xwininfo >/dev/null || need x11-utils
  command -v import >/dev/null || need imagemagick
  # The capture-time corpus: real writers of photo and video metadata, and the reader it is
  # compared with.
  command -v exiftool >/dev/null || need libimage-exiftool-perl
  command -v ffmpeg >/dev/null || need ffmpeg
  command -v heif-enc >/dev/null || need libheif-examples
  command -v cwebp >/dev/null || need webp
  command -v cjxl >/dev/null || need libjxl-tools
  [ -x /usr/bin/convert ] || need imagemagick
  [ -f /usr/src/googletest/CMakeLists.txt ] || need googletest
  [ -e /usr/share/zoneinfo/Europe/Berlin ] || need tzdata
  ls /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc >/dev/null 2>&1 || need fonts-noto-cjk
  japanese_locale || need locales
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#packages[@]} -gt 0 ]; then
  echo "Installing: ${packages[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
fi
if [ "$kind" = fuzz ]; then
  fuzzer_links || { echo "clang++ still cannot link a libFuzzer target" >&2; exit 1; }
# Wine renders the programs' Japanese only under a Japanese locale.
elif ! japanese_locale; then
  $sudo sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
