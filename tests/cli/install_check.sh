#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks that fotorake-cli comes with its manual page
# and a bash completion that completes commands and each command's flags.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

test -x "$prefix/bin/fotorake-cli"
page="$prefix/share/man/man1/fotorake-cli.1"
grep -q '^\.TH FOTORAKE-CLI 1' "$page"
grep -q '^\.SS crawl' "$page"
grep -q 'default: site' "$page"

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
