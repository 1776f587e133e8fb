#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks that the installed programs run
# and find their data there (not in the build tree), also after the whole tree is moved to
# another prefix, and that the desktop files pass the freedesktop.org validators.
# Usage: installed_tree_test.sh BUILD_DIR BUILD_TREE_TVHOSTINST
set -euo pipefail
build=$1
built_tvhostinst=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/dest" cmake --install "$build" --prefix /usr >/dev/null
root="$work/dest/usr"
cd "$work"   # nothing may be found through the working directory either

# In the build tree tvhostinst takes the settings file beside it.
built_help=$("$built_tvhostinst" --help)
grep -qx "Settings file: $(dirname "$built_tvhostinst")/tvhostinst.ini" <<<"$built_help" ||
  fail "build-tree tvhostinst does not find the tvhostinst.ini beside it"

check_programs() { # $1: the installed prefix
  local p=$1
  local version help
  version=$("$p/bin/telvora" --version) || fail "$p/bin/telvora --version"
  grep -qx 'telvora [0-9][0-9.]*' <<<"$version" || fail "telvora --version says: $version"
  help=$("$p/bin/tvhostinst" --help) || fail "$p/bin/tvhostinst --help"
  grep -qx "Settings file: $p/share/telvora/tvhostinst.ini" <<<"$help" ||
    fail "$p/bin/tvhostinst does not find $p/share/telvora/tvhostinst.ini"
  rm -f "$work/new.tsf"
  "$p/bin/tvsession" new "$work/new.tsf" || fail "$p/bin/tvsession new"
  # Whole outputs first: grep -q would end the pipe early and pipefail would see SIGPIPE.
  local shown
  shown=$("$p/bin/tvsession" show "$work/new.tsf") || fail "tvsession show"
  grep -q '^emulation=' <<<"$shown" || fail "tvsession show lists no emulation"
  for prog in tvkeymap tvdlged; do
    "$p/bin/$prog" --version >/dev/null || fail "$p/bin/$prog --version"
  done
}
check_programs "$root"

# Nothing baked in at build time: the same tree under another prefix still finds its data.
mkdir -p "$work/moved"
mv "$root" "$work/moved/opt"
check_programs "$work/moved/opt"
root="$work/moved/opt"

share="$root/share"
for f in "$share"/applications/*.desktop; do desktop-file-validate "$f" || fail "$f"; done
[ "$(ls "$share"/applications/*.desktop | wc -l)" -eq 3 ] || fail "three desktop entries"
appstreamcli validate --no-net "$share/metainfo/org.telvora.Telvora.metainfo.xml" ||
  fail "appstreamcli validate"

[ -f "$share/icons/hicolor/scalable/apps/org.telvora.Telvora.svg" ] || fail "scalable icon"
for s in 16 24 32 48 64 128 256; do
  icon="$share/icons/hicolor/${s}x${s}/apps/org.telvora.Telvora.png"
  [[ $(file -b "$icon") == "PNG image data, $s x $s,"* ]] || fail "$icon"
done

# The MIME types resolve: build the database from the installed package file.
update-mime-database "$share/mime"
grep -qx 'application/x-telvora-session:\*\.tsf' "$share/mime/globs" || fail "tsf glob"
grep -qx 'application/x-telvora-macro:\*\.tmc' "$share/mime/globs" || fail "tmc glob"

for prog in telvora tvkeymap tvdlged tvsession tvhostinst; do
  page="$share/man/man1/$prog.1.gz"
  text=$(zcat "$page") || fail "$page"
  grep -q '^\.TH' <<<"$text" || fail "$page is no manual page"
  if grep -qF "$build" <<<"$text"; then fail "$page names the build tree"; fi
done
[ -f "$share/telvora/examples/shell.tsf" ] || fail "examples"
echo "installed tree OK"
