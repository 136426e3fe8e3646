#!/usr/bin/env bash
# Installs a configured and built Velmora into a temporary prefix and runs what was
# installed: the CLI writes and scans the demo library, the man pages and the bash
# completion are there and well formed, the desktop entry, icon and AppStream file are in
# place.
#   bash scripts/install-check.sh [build folder, default build/test]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
prefix=$(mktemp -d "${TMPDIR:-/tmp}/velmora-install-check.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
cli="$prefix/bin/velmora-cli"
"$cli" --help | grep -q "^  export-all  export every body"
"$cli" demo "$prefix/demo" >/dev/null
"$cli" scan "$prefix/demo" | grep -q "000100"
"$cli" info "$prefix/demo/000100/00.bin" --frame 0 | grep -q .

man1="$prefix/share/man/man1"
# The pages are installed gzipped, as man expects them.
# Read whole before grep -q, which stops at the first match: zcat would then die of
# SIGPIPE and fail the pipeline.
for page in "$man1/velmora-cli.1.gz"; do
  text=$(zcat "$page")
  grep -q "^\.SS export\\\\-all" <<<"$text"
  if command -v groff >/dev/null; then groff -man -Tutf8 -ww -z <<<"$text"; fi
done
completion="$prefix/share/bash-completion/completions/velmora-cli"
bash -n "$completion"
words=$(bash -c 'source "$1"; COMP_WORDS=(velmora-cli export-all --j); COMP_CWORD=2; _velmora_cli; echo "${COMPREPLY[*]}"' _ "$completion")
[ "$words" = "--jobs" ] || { echo "completion of 'export-all --j' gave '$words'" >&2; exit 1; }

if [ -x "$prefix/bin/velmora" ]; then
  test -f "$man1/velmora.1.gz"
  test -f "$prefix/share/applications/org.velmora.Velmora.desktop"
  test -f "$prefix/share/icons/hicolor/scalable/apps/org.velmora.Velmora.svg"
  test -f "$prefix/share/metainfo/org.velmora.Velmora.metainfo.xml"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/org.velmora.Velmora.desktop"
  fi
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.velmora.Velmora.metainfo.xml" >/dev/null
  fi
fi
echo "Installed into a temporary prefix: velmora-cli runs, and the man pages, completion and desktop files are in place."
