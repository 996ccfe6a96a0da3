#!/usr/bin/env bash
# The second Wine: Wine 10 from Debian 13, in an environment of its own under build/wine10/root,
# made once from Debian's package registry with debootstrap and reused by later runs.
#
#   scripts/wine10.sh prepare       makes the environment if it is missing or out of date
#   scripts/wine10.sh COMMAND...    runs COMMAND here with the suite's Wine calls going to it
#
# Only Wine runs inside: the programs and tests are built outside, and COMMAND (ctest, say) runs
# outside too. The repository is mounted at its own path inside, so every path a test names is
# the same on both sides, and Wine uses a prefix of its own (build/wine10/prefix): a prefix one
# Wine has updated is not the other's. The mounts live in a mount namespace of COMMAND's own,
# so they go away with it however it ends.
#
# Exits with 3, after one line saying why, when the environment cannot be made here: that needs
# root (or sudo), debootstrap and the registry.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
root="$repo/build/wine10/root"
suite=trixie
mirror="${WINE10_MIRROR:-http://deb.debian.org/debian}"
# What the tests need of the environment: Wine, the Japanese fonts and locale, the suite's zone.
packages=(wine wine64 fonts-noto-cjk locales tzdata)
# Changes whenever what goes into the environment changes, so that an old one is made again.
recipe="$suite $mirror ${packages[*]} ja_JP.UTF-8"

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

cannot() {
  echo "Wine 10 lane skipped: $*" >&2
  exit 3
}

# Root mounts in a namespace of its own; anybody else in one of a user namespace, where they
# count as root for the mounts and the chroot and their files stay theirs.
namespace=(--mount --propagation private --pid --fork)
[ "$(id -u)" -eq 0 ] || namespace+=(--user --map-root-user)

prepare() {
  unshare "${namespace[@]}" true 2>/dev/null ||
    cannot "this system lets nobody here make a mount namespace (unshare)"
  [ "$(cat "$root/.recipe" 2>/dev/null)" = "$recipe" ] && return 0
  if [ -n "$sudo" ] && ! sudo -n true 2>/dev/null; then
    cannot "making its Debian 13 environment needs root or sudo"
  fi
  if ! command -v debootstrap >/dev/null; then
    { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
      $sudo apt-get install -y -qq --no-install-recommends debootstrap >/dev/null; } 2>/dev/null ||
      cannot "debootstrap could not be installed from the package registry"
  fi
  echo "Making the Wine 10 environment in $root (once)"
  local start=$SECONDS
  $sudo rm -rf "$root"
  mkdir -p "$(dirname "$root")"
  local log="$repo/build/wine10/prepare.log"
  # Nothing is mounted while it is made, so that a run that fails or is stopped leaves no mount.
  if ! $sudo debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$log" 2>&1; then
    cannot "debootstrap of Debian 13 from $mirror failed (see $log)"
  fi
  $sudo chroot "$root" /bin/sh -ec "
    export DEBIAN_FRONTEND=noninteractive LC_ALL=C
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends ${packages[*]}
    sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >>/etc/locale.gen
    locale-gen
    apt-get clean
  " >>"$log" 2>&1 || cannot "installing Wine in the Debian 13 environment failed (see $log)"
  echo "$recipe" | $sudo tee "$root/.recipe" >/dev/null
  echo "Made it in $((SECONDS - start)) s: $(du -sh "$root" | cut -f1) on disk"
}

# Inside the namespace: what Wine needs of the system, then COMMAND.
enter() {
  mount -t proc proc "$root/proc"
  mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
  mkdir -p "$root/tmp/.X11-unix" "$root$repo"
  # The display the session starts here is reached through its socket.
  mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
  mount --bind "$repo" "$root$repo"
  export WINE_ROOT="$root"
  export WINEPREFIX="$repo/build/wine10/prefix"
  exec "$@"
}

case "${1:-}" in
  prepare) prepare ;;
  --enter)
    shift
    enter "$@"
    ;;
  # One of Wine's commands, run inside from the caller's folder (the same path there), by
  # scripts/wine-env.sh once WINE_ROOT is set.
  --exec)
    shift
    # Debian's Wine 10 package, 10.0~repack-6, aborts ("free(): invalid pointer", "double free
    # or corruption") in wineserver and in every wine client whenever TMPDIR is set, to any
    # value: its patch that moves Wine's temporary folder frees the environment's own string.
    # Until the package is mended, no Wine process of this environment sees TMPDIR.
    exec chroot "$WINE_ROOT" /usr/bin/env -u TMPDIR -C "$PWD" "$@"
    ;;
  "") echo "usage: scripts/wine10.sh prepare | COMMAND..." >&2 && exit 2 ;;
  *)
    prepare
    exec unshare "${namespace[@]}" "$0" --enter "$@"
    ;;
esac
