#!/usr/bin/env bash
# Checks that the manual page of the command line names every command of `dravn6sqladm --help`
# and every option of the program's --help and of each command's --help.
#   man_page_test.sh PROGRAM PAGE_SOURCE
set -euo pipefail
program=$1
page=$2
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
[ -f "$page" ] || { echo "no page at $page" >&2; exit 1; }

# The option names on the lines of a --help text that start with an option ("  -h,--help  ...",
# "  --server HOST[:PORT]  ...", options of an option group indented further).
options_of() { sed -n 's/^ \+\(-[A-Za-z],\)\?\(--[A-Za-z0-9][A-Za-z0-9-]*\).*/\2/p' | sort -u; }
commands_of() { sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z0-9-]*\) .*/\1/p'; }

# A name counts when the page has it as a word of its own: "--ssl" is not found in "--ssl-ca".
in_page() { grep -qE -- "(^|[^A-Za-z0-9-])$1([^A-Za-z0-9-]|\$)" "$page"; }

missing=()
help=$("$program" --help)
commands=$(commands_of <<<"$help")
[ -n "$commands" ] || { echo "no commands found in --help" >&2; exit 1; }
for option in $(options_of <<<"$help"); do
    in_page "$option" || missing+=("option $option")
done
for command in $commands; do
    # A command is documented under a heading of its own, in bold: *name*.
    grep -qF -- "*$command*" "$page" || missing+=("command $command")
    for option in $(options_of < <("$program" "$command" --help)); do
        in_page "$option" || missing+=("option $option of $command")
    done
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "missing in $page:" >&2
    printf '  %s\n' "${missing[@]}" >&2
    exit 1
fi
echo "the page names all $(wc -w <<<"$commands") commands and their options"
