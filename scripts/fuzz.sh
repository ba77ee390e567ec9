#!/bin/sh
# The libFuzzer harnesses (fuzz/): every parser of bytes from outside the game.
#   scripts/fuzz.sh build               builds them into build/fuzz (clang, ASan + UBSan)
#   scripts/fuzz.sh smoke [SECONDS]     runs each for SECONDS (30) at once, from the seeds;
#                                       fails when any of them finds a crash, a leak or a hang
#   scripts/fuzz.sh run [SECONDS] [NAME...]  long runs (default 3600 s, every harness), each
#                                       keeping its corpus in build/fuzz/corpus/NAME; findings
#                                       are written to build/fuzz/findings/NAME/
# The seeds come from the packaged content (assets/) and fuzz/seeds/.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
out="$root/build/fuzz"
mode="${1:-smoke}"
[ $# -gt 0 ] && shift

CLANG="${CLANG:-clang-14}"
CLANGXX="${CLANGXX:-clang++-14}"
command -v "$CLANGXX" >/dev/null 2>&1 || { CLANG=clang; CLANGXX=clang++; }

build() {
  CC="$CLANG" CXX="$CLANGXX" cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIBBLY_FUZZ=ON >/dev/null
  # QUIBBLY_JOBS caps the parallel compile jobs on a shared machine (default: every core).
  cmake --build "$out" -j"${QUIBBLY_JOBS:-$(nproc)}"
}

harnesses() {
  for f in fuzz/fuzz_*.cpp; do basename "$f" .cpp; done
}

# Seeds for each harness, made from the packaged content.
seeds() {
  s="$out/seeds"
  rm -rf "$s"
  for h in $(harnesses); do mkdir -p "$s/$h"; done
  python3 - "$root" "$s" <<'PY'
import json, os, sys
root, s = sys.argv[1], sys.argv[2]
def put(h, name, data):
    if isinstance(data, str): data = data.encode()
    open(os.path.join(s, h, name), 'wb').write(data)
master = open(os.path.join(root, 'assets/master.jsp'), 'rb').read()
templates = open(os.path.join(root, 'assets/templates.jsp'), 'rb').read()
config = open(os.path.join(root, 'assets/config.json'), 'rb').read()
checkin = open(os.path.join(root, 'fuzz/seeds/checkin.json'), 'rb').read()
driver = open(os.path.join(root, 'fuzz/seeds/driver.txt'), 'rb').read()
celebs = json.loads(master)['celebs']
small = celebs[:3]
for name, data in [('master', master), ('templates', templates), ('config', config), ('checkin', checkin)]:
    put('fuzz_json', name, data)
put('fuzz_content_reply', 'master', b'\0' + master)
put('fuzz_content_reply', 'small', b'\0' + json.dumps({'celebs': small}).encode())
put('fuzz_content_reply', 'templates', b'\1' + templates)
# Friends and their facts, made from the first celebrities.
friends, facts = [], []
for i, c in enumerate(small):
    uid = str(1000 + i)
    friends.append({'name': c.get('name', ''), 'id': uid})
    facts += [{'UID': uid, 'Truth': True, 'Fact': t} for t in c.get('truths', [])]
    facts += [{'UID': uid, 'Truth': False, 'Fact': t} for t in c.get('lies', [])]
put('fuzz_friends_facts', 'facts', json.dumps({'status': 0, 'friends': friends, 'friend_facts': facts}))
put('fuzz_checkin', 'reply', checkin)
put('fuzz_checkin', 'empty', '{}')
put('fuzz_driver', 'commands', driver)
# Picture headers: a few of the packaged pictures, PNG and JPEG.
imgs = sorted(os.listdir(os.path.join(root, 'assets/images')))
for ext in ('.png', '.jpg'):
    for n in [i for i in imgs if i.endswith(ext)][:3]:
        put('fuzz_picture_header', n, open(os.path.join(root, 'assets/images', n), 'rb').read())
# Save files, in the harness's order of names.
files = ['bsi.txt', 'celebs.txt', 'fb.txt', 'friends.txt', 'gn.txt', 'heart_display.txt', 'kiip.txt', 'lie.txt',
         'ltv.txt', 'question.txt', 'rating.txt', 'settings.txt', 'sound.txt', 'st.txt', 'template.txt',
         'templates.txt', 'language.txt', 'fr.txt']
c0 = small[0]
records = {
    'bsi.txt': {'firstTimeUse': 1767225600, 'sessionNumber': 3, 'timeOfLastUse': 1767229200,
                'versionWhenInstalled': 103, 'versionLastRun': 103},
    'celebs.txt': small,
    'heart_display.txt': {'lives': 4, 'livesTimerAnchor': 1767225600},
    'lie.txt': {'identifiedLies': ['638.55618134518'], 'numberCelebLiesIdentified': 1, 'numberFriendLiesIdentified': 0},
    'ltv.txt': {'numSessions': 2, 'numPurchases': 0, 'purchaseAmount': 0, 'numAdsViewed': 1, 'numAdsClicked': 0,
                'gamesPlayed': 5},
    'question.txt': {'currentQuestion': {'lie': {'lieText': (c0.get('lies') or ['x'])[0], 'personId': c0.get('name', ''),
                                                 'type': 1, 'id': '1.5', 'index': 1},
                                         'personId': c0.get('name', ''), 'type': 1,
                                         'truths': (c0.get('truths') or ['a', 'b'])[:2], 'answer': 2,
                                         'numTimesGuessedWrong': 1}},
    'rating.txt': {'numberOfChecks': 11, 'optedOut': False},
    'settings.txt': {'numServerCalls': 4, 'numServerResponses': 3, 'lastTimeOfGoodResponse': 1767225600,
                     'lastTimeShowedDialog': 0, 'noDialogStreak': 3, 't': json.loads(checkin)},
    'sound.txt': {'soundOn': True, 'musicOn': False},
    'templates.txt': json.loads(templates)['templates'][:3],
    'language.txt': {'languageAtInstall': 'de', 'lastLanguage': 'en'},
    'fr.txt': {'fps': 58, 'time': 1700000000},
}
for i, f in enumerate(files):
    put('fuzz_save_files', f, bytes([i]) + json.dumps(records.get(f, {}), separators=(',', ':')).encode())
PY
  # Harnesses added later start from a seed of their own under fuzz/seeds/NAME/, if any.
  for h in $(harnesses); do
    if [ -d "fuzz/seeds/$h" ]; then cp fuzz/seeds/"$h"/* "$s/$h/" 2>/dev/null || true; fi
  done
}

run_all() {
  # Each input runs a whole game over a fresh documents directory; on tmpfs its saves'
  # flushes cost nothing.
  if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
  seconds="$1"
  shift
  names="$*"
  [ -n "$names" ] || names=$(harnesses)
  pids=""
  for h in $names; do
    mkdir -p "$out/corpus/$h" "$out/findings/$h"
    # One line of figures per harness at the end; the full log beside the findings.
    ( cd "$out/findings/$h" && ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
        UBSAN_OPTIONS=print_stacktrace=1 \
        "$out/$h" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -max_len=262144 \
        -print_final_stats=1 "$out/corpus/$h" "$out/seeds/$h" >"$out/findings/$h/log" 2>&1 ) &
    pids="$pids $!"
  done
  failed=0
  set -- $names
  for p in $pids; do
    h="$1"
    shift
    if wait "$p"; then status=ok; else status=FOUND; failed=1; fi
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/findings/$h/log" | grep -o '[0-9]*$' || echo 0)
    echo "fuzz: $h: $status, ${execs:-0} executions in ${seconds} s"
    if [ "$status" != ok ]; then
      grep -E 'ERROR|SUMMARY|Test unit written|==[0-9]+==' "$out/findings/$h/log" | head -20
    fi
  done
  return $failed
}

case "$mode" in
  build) build ;;
  smoke)
    build
    seeds
    # A smoke starts from the seeds alone, so every run of CI does the same work.
    rm -rf "$out/corpus"
    run_all "${1:-30}"
    ;;
  run)
    build
    seeds
    secs="${1:-3600}"
    [ $# -gt 0 ] && shift
    run_all "$secs" "$@"
    ;;
  *) echo "usage: scripts/fuzz.sh build | smoke [SECONDS] | run [SECONDS] [NAME...]" >&2; exit 2 ;;
esac
