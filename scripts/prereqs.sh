#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, when it is missing: the MinGW-w64
# cross compiler, Wine, Xvfb, the Japanese fonts and locale, CMake, Ninja, g++ and GoogleTest.
set -euo pipefail

packages=()
need() { packages+=("$@"); }
command -v cmake >/dev/null || need cmake
command -v ninja >/dev/null || need ninja-build
command -v g++ >/dev/null || need g++
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need g++-mingw-w64-x86-64-posix
command -v x86_64-w64-mingw32-windres >/dev/null || need binutils-mingw-w64-x86-64
command -v wine >/dev/null || need wine wine64
command -v Xvfb >/dev/null || need xvfb
command -v xwininfo >/dev/null || need x11-utils
command -v import >/dev/null || need imagemagick
[ -f /usr/include/gtest/gtest.h ] || need libgtest-dev
[ -f /usr/src/googletest/CMakeLists.txt ] || need googletest
[ -e /usr/share/zoneinfo/Europe/Berlin ] || need tzdata
ls /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc >/dev/null 2>&1 || need fonts-noto-cjk
locale -a 2>/dev/null | grep -qi '^ja_JP.utf8$' || need locales

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#packages[@]} -gt 0 ]; then
  echo "Installing: ${packages[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
fi
# Wine renders the programs' Japanese only under a Japanese locale.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP.utf8$'; then
  $sudo sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
