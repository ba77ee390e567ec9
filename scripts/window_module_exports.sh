#!/bin/sh
# The engine's symbols the window module uses (its undefined symbols of the namespaces engine
# and base: functions, vtables, typeinfo, thunks), which the program exports for it.
#   window_module_exports.sh MODULE EXPORTS UNDEFINED
#       writes EXPORTS, a dynamic list for the program's link (--dynamic-list), and UNDEFINED,
#       a linker script naming them as undefined (EXTERN), so that the link takes in the
#       objects defining them
#   window_module_exports.sh --check PROGRAM EXPORTS
#       fails, naming them, when the program does not define and export every one
set -eu
engine_names() {
    # Mangled names in the namespaces engine and base, with their special prefixes.
    grep -E '^_Z(T[VIS]|Th[n]?[0-9]+_|Tv[n]?[0-9]+_n?[0-9]+_)?N[VKRO]*(6engine|4base)'
}
if [ "${1:-}" = "--check" ]; then
    program=$2 exports=$3
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    sed -n 's/^ *\([^ {};]*\);$/\1/p' "$exports" | sort -u >"$tmp/wanted"
    nm -D --defined-only "$program" | awk '{print $3}' | sed 's/@.*//' | sort -u >"$tmp/have"
    missing=$(comm -23 "$tmp/wanted" "$tmp/have")
    if [ -n "$missing" ]; then
        echo "window_module_exports: $program does not export what the window module uses:" >&2
        printf '%s\n' "$missing" | c++filt | sed 's/^/  /' >&2
        exit 1
    fi
    exit 0
fi
module=$1 exports=$2 undefined=$3
names=$(nm -D --undefined-only "$module" | awk '{print $2}' | sed 's/@.*//' | engine_names | sort -u)
{
    echo "{"
    printf '%s\n' "$names" | sed 's/^\(.\{1,\}\)$/  \1;/'
    echo "};"
} >"$exports.tmp"
{
    echo "EXTERN("
    printf '%s\n' "$names" | sed -n 's/^\(.\{1,\}\)$/  \1/p'
    echo ")"
} >"$undefined.tmp"
mv "$exports.tmp" "$exports"
mv "$undefined.tmp" "$undefined"
