#!/usr/bin/env bash
# Each program must import only DLLs that every Windows installation has: no compiler runtime.
set -euo pipefail
allowed=' KERNEL32.dll USER32.dll GDI32.dll SHELL32.dll COMCTL32.dll msvcrt.dll ADVAPI32.dll '
status=0
for exe in "$@"; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print $3}')
  [ -n "$dlls" ] || { echo "$exe: no imports read"; status=1; }
  for dll in $dlls; do
    case "$allowed" in *" $dll "*) ;; *) echo "$exe imports $dll"; status=1 ;; esac
  done
  echo "$(basename "$exe"): $(stat -c %s "$exe") bytes, imports: $(echo $dlls)"
done
exit $status
