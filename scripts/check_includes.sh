#!/bin/sh
# Fails when a file of src/ includes a header of a higher floor, naming each offending
# file:line. The floors, lowest first, are the folders of src/ in the order of CMakeLists.txt;
# a file may include its own floor and the floors below it. The backend (quibbly-server)
# stands apart: it includes only itself and base (the lowest floor, which the engine and the
# backend share), and only the shell includes it. Test support
# (tests/support) is never included from src/.
set -eu
cd "$(dirname "$0")/.."
floors="base engine kit platform app server model services social screens shell"

# Every quoted include as file:line:text, judged in one pass.
grep -rn --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' src |
awk -v floors="$floors" '
BEGIN {
    n = split(floors, f, " ")
    for (i = 1; i <= n; i++) rank[f[i]] = i
    bad = 0
}
# "a/b/../c.h" -> "a/c.h"
function normal(p,    parts, m, i, out, top) {
    m = split(p, parts, "/")
    top = 0
    for (i = 1; i <= m; i++) {
        if (parts[i] == "." || parts[i] == "") continue
        if (parts[i] == "..") { if (top > 0) top--; continue }
        out[++top] = parts[i]
    }
    p = ""
    for (i = 1; i <= top; i++) p = p (i > 1 ? "/" : "") out[i]
    return p
}
function exists(p,    line, r) {
    r = (getline line < p)
    close(p)
    return r >= 0
}
{
    file = $0; sub(/:.*/, "", file)
    line = $0; sub(/^[^:]*:/, "", line); sub(/:.*/, "", line)
    inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
    split(file, fp, "/"); from = fp[2]
    dir = file; sub(/\/[^\/]*$/, "", dir)
    # A path beside the including file is resolved; otherwise it is taken from src/.
    shown = inc
    if (exists(dir "/" inc)) { shown = normal(dir "/" inc); sub(/^src\//, "", shown) }
    split(shown, tp, "/"); to = tp[1]
    if (to == from) next
    why = ""
    if (to == "support") why = "test support is not part of the game"
    else if (from == "backend") { if (to != "base") why = "the backend includes only itself and base" }
    else if (to == "backend") { if (from != "shell") why = "only the shell includes the backend" }
    else if (!(from in rank)) why = "src/" from " is not a floor (add it to the floors)"
    else if ((to in rank) && rank[to] > rank[from])
        why = from " may not include the higher floor " to
    if (why != "") {
        printf "%s:%s: includes \"%s\": %s\n", file, line, inc, why > "/dev/stderr"
        bad = 1
    }
}
END {
    if (bad) {
        print "check_includes: floors, lowest first: " floors > "/dev/stderr"
        exit 1
    }
}'
