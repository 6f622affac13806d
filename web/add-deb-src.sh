#!/usr/bin/env bash
# Adds deb-src entries for the Debian archive that the machine's deb entries name, so that
# `apt-get source` finds Debian's sources: /etc/apt/sources.list.d/zarno2-deb-src.sources (or .list).
set -euo pipefail
out=/etc/apt/sources.list.d/zarno2-deb-src
# deb822 files: every stanza of type deb on a Debian archive, as deb-src.
for f in /etc/apt/sources.list.d/*.sources; do
  [ -e "$f" ] && [ "$f" != "$out.sources" ] || continue
  awk -v RS= -v ORS='\n\n' '/(^|\n)Types:([^\n]* )?deb( |\n|$)/ && /debian/ {
      sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
done >"$out.sources.tmp"
# One-line files: every deb line on a Debian archive, as deb-src.
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -e "$f" ] && [ "$f" != "$out.list" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]\(.*debian.*\)$/deb-src \1/p' "$f"
done >"$out.list.tmp"
for kind in sources list; do
  if [ -s "$out.$kind.tmp" ]; then mv "$out.$kind.tmp" "$out.$kind"; else rm -f "$out.$kind.tmp"; fi
done
if [ ! -e "$out.sources" ] && [ ! -e "$out.list" ]; then
  echo "add-deb-src: no Debian deb entry found in /etc/apt to take the sources from" >&2
  exit 1
fi
