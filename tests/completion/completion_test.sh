#!/usr/bin/env bash
# The bash completion of the programs, driven as bash drives it when Tab is pressed: options,
# subcommands, archives and folders where a SOURCE goes, demo scripts where a SCRIPT goes.
# Usage: completion_test.sh COMPLETION_FILE
set -uo pipefail
source /usr/share/bash-completion/bash_completion
source "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir folder
touch show.qar intro.dem notes.txt
failed=0

# What Tab offers after the given words (the last one is the word being completed), sorted.
offers()
{
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    local function
    function=$(complete -p "$1" | sed 's/.* -F \([^ ]*\) .*/\1/')
    "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

expect()
{
    local want=$1
    shift
    local got
    got=$(offers "$@")
    if [ "$got" != "$want" ]; then
        echo "FAIL: $* <Tab>: got '$got', want '$want'" >&2
        failed=1
    fi
}

expect "--window " kesto-demo --w
expect "folder show.qar " kesto-demo ""
expect "640x480 " kesto-demo --size 64
expect "--help --version extract list pack verify " qar ""
expect "folder show.qar " qar list ""
expect "folder " qar pack ""
expect "--help --version check dump image object " kesto-inspect ""
expect "--strict " kesto-inspect check --s
expect "folder intro.dem " kesto-inspect check --strict show.qar ""
expect "folder show.qar " kesto-capture --fps 30 ""
expect "folder intro.dem " kesto-capture --fps 30 --size 640x480 show.qar ""
expect "folder intro.dem " kesto-preview show.qar ""
expect "--help --version " kesto-convert --
exit $failed
