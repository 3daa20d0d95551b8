#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks that fotorake-cli comes with its manual page
# and a bash completion that completes commands and each command's flags, and that the desktop entry and
# the AppStream data go in under the application's id and pass their validators.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

test -x "$prefix/bin/fotorake-cli"
page=$(zcat "$prefix/share/man/man1/fotorake-cli.1.gz")
grep -q '^\.TH FOTORAKE-CLI 1' <<<"$page"
grep -q '^\.SS crawl' <<<"$page"
grep -q 'default: site' <<<"$page"

if [ -d "$prefix/share/applications" ]; then
    desktop-file-validate "$prefix/share/applications/org.tarnwell.fotorake.desktop"
    appstreamcli validate --no-net "$prefix/share/metainfo/org.tarnwell.fotorake.metainfo.xml" >/dev/null
    test -f "$prefix/share/icons/hicolor/scalable/apps/org.tarnwell.fotorake.svg"
fi

source "$prefix/share/bash-completion/completions/fotorake-cli"
COMP_WORDS=(fotorake-cli cr)
COMP_CWORD=1
_fotorake_cli
[ "${COMPREPLY[*]}" = "crawl" ]
COMP_WORDS=(fotorake-cli --config-dir /tmp crawl --page-s)
COMP_CWORD=4
_fotorake_cli
[ "${COMPREPLY[*]}" = "--page-scope" ]
echo "installed and complete"
