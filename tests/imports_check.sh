#!/usr/bin/env bash
# Each program must load only DLLs that every Windows installation has: no compiler runtime.
# The window DLLs are imported with delayed loading, so every DLL name the file holds counts,
# not only those of its import table. The calls that older systems lack are looked up at run
# time: imported, any one of them would keep the program from starting there.
set -euo pipefail
allowed=' KERNEL32.dll USER32.dll GDI32.dll SHELL32.dll COMCTL32.dll OLE32.dll msvcrt.dll '
looked_up='SetDefaultDllDirectories SetSearchPathMode'
status=0
for exe in "$@"; do
  imported=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print $3}')
  [ -n "$imported" ] || { echo "$exe: no imports read"; status=1; }
  named=$(strings -a "$exe" | grep -ioE '^[a-z0-9_.-]+\.dll$' | sort -u)
  functions=$(x86_64-w64-mingw32-objdump -p "$exe" |
    awk '/Member-Name/ {listed = 1; next} /^$/ {listed = 0} listed {print $NF}')
  [ -n "$functions" ] || { echo "$exe: no imported functions read"; status=1; }
  for function in $looked_up; do
    if grep -qxF "$function" <<<"$functions"; then echo "$exe imports $function"; status=1; fi
  done
  for dll in $imported $named; do
    case "$allowed" in *" $dll "*) ;; *) echo "$exe loads $dll"; status=1 ;; esac
  done
  echo "$(basename "$exe"): $(stat -c %s "$exe") bytes; imports at start: $(echo $imported);" \
    "loaded when needed: $(echo $named | tr ' ' '\n' | grep -vxF -f <(echo "$imported" | tr ' ' '\n') | tr '\n' ' ')"
done
exit $status
