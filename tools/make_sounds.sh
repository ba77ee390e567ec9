#!/bin/sh
# Synthesises every sound the game ships into assets/sounds/.
#
# Needs Debian's sox, libsox-fmt-mp3 and lame:
#   apt-get install -y sox libsox-fmt-mp3 lame
# Run from anywhere: sh tools/make_sounds.sh
#
# Every sound is built from sine, triangle, pluck and noise generators, shaped
# with fades and filters, mixed, then peak-normalised. sox runs in repeatable
# mode (-R) so that noise and dither are the same on every run and the
# committed files only change when this script changes.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/assets/sounds"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT"

RATE=44100
# One mono 16-bit voice: synth LENGTH then the rest of the arguments.
voice() {
    name=$1
    shift
    sox -R -n -r $RATE -c 1 -b 16 "$TMP/$name.wav" "$@"
}
# Mix the named voices (each already delayed where needed) into one file.
mix() {
    dest=$1
    shift
    files=""
    for v in "$@"; do files="$files $TMP/$v.wav"; done
    # shellcheck disable=SC2086
    sox -R -m $files "$TMP/$dest.wav"
}
# Peak-normalise to LEVEL dBFS and write as WAV.
finish_wav() {
    src=$1 dest=$2 level=$3
    sox -R "$TMP/$src.wav" -b 16 "$OUT/$dest" norm "$level"
}
# Brings the loudest 50 ms of a voice to LEVEL dB RMS (a limiter keeps the peaks under
# full scale) and encodes it as a mono MP3: sounds heard one after another (a click, the
# correct-answer sound, the wrong-answer clang) then sound equally loud, which peak
# normalising alone does not give for a long ringing decay.
finish_mp3_loud() {
    src=$1 dest=$2 level=$3
    sox -R "$TMP/$src.wav" -b 16 "$TMP/$src.pk.wav" norm -1
    rmspk=$(sox "$TMP/$src.pk.wav" -n stats 2>&1 | awk '/RMS Pk dB/ {print $4}')
    gain=$(awk "BEGIN{print $level - ($rmspk)}")
    # The limiter only when raising (sox reads a negative level after -l as an option).
    case "$gain" in
        -*) sox -R "$TMP/$src.pk.wav" -b 16 "$TMP/$src.norm.wav" gain "$gain" ;;
        *) sox -R "$TMP/$src.pk.wav" -b 16 "$TMP/$src.norm.wav" gain -l "$gain" ;;
    esac
    lame --quiet -m m -b 128 -q 2 --noreplaygain "$TMP/$src.norm.wav" "$OUT/$dest"
}
# The level of the loudest 50 ms of the click, the correct and the wrong sound and the bonus.
LOUD=-12
# Peak-normalise to LEVEL dBFS and encode as a mono MP3.
finish_mp3() {
    src=$1 dest=$2 level=$3
    sox -R "$TMP/$src.wav" -b 16 "$TMP/$src.norm.wav" norm "$level"
    lame --quiet -m m -b 128 -q 2 --noreplaygain "$TMP/$src.norm.wav" "$OUT/$dest"
}

# --- The kit's button click: a soft, short "tick" (about 45 ms). -----------
# A falling sine gives the body, a burst of band-passed noise the attack.
voice clk_body synth 0.045 sine 1900-900 fade l 0 0.045 0.040
voice clk_snap synth 0.012 whitenoise fade l 0 0.012 0.011 sinc 2000-6000 vol 0.35 pad 0 0.033
mix clk clk_body clk_snap
finish_wav clk _button_click.wav -1
# The same click, quieter, for places where many clicks follow each other.
finish_wav clk _button_click_low_volume.wav -12

# --- click2: a round "pop" (about 90 ms). -----------------------------------
voice pop_a synth 0.09 sine 1400-260 fade l 0 0.09 0.085
voice pop_b synth 0.09 triangle 700-130 fade l 0 0.09 0.08 vol 0.3
mix pop pop_a pop_b
sox -R "$TMP/pop.wav" "$TMP/pop2.wav" lowpass 5000
finish_mp3 pop2 click2.mp3 -1

# --- gentle_sweet_click_1: a small glassy tap for the check and cross toggles.
# Two bell-like partials, the upper one decaying faster (about 160 ms).
voice tap_a synth 0.16 sine 1568 fade l 0.002 0.16 0.155
voice tap_b synth 0.07 sine 3136 fade l 0.001 0.07 0.068 vol 0.35 pad 0 0.09
voice tap_c synth 0.04 sine 4704 fade l 0.001 0.04 0.039 vol 0.12 pad 0 0.12
mix tap tap_a tap_b tap_c
finish_mp3 tap gentle_sweet_click_1.mp3 -2

# --- error: two soft falling triangle notes (about 420 ms). ------------------
voice err_1 synth 0.18 triangle 523.25 fade q 0.005 0.18 0.06 pad 0 0.24
voice err_2 synth 0.24 triangle 392 fade q 0.005 0.24 0.16 pad 0.18 0
mix err err_1 err_2
sox -R "$TMP/err.wav" "$TMP/err2.wav" lowpass 2500
finish_mp3_loud err2 error.mp3 $LOUD

# --- clang: the wrong-answer sound, a struck metal bar (about 1.5 s). -------
# Inharmonic partials of a free bar (1 : 2.76 : 5.40 : 8.93), each decaying
# faster than the one below, over a short noisy strike.
B=262
voice cl_1 synth 1.5 sine $B fade l 0.003 1.5 1.49
voice cl_2 synth 1.1 sine "$(awk "BEGIN{print $B*2.76}")" fade l 0.002 1.1 1.09 vol 0.55 pad 0 0.4
voice cl_3 synth 0.6 sine "$(awk "BEGIN{print $B*5.40}")" fade l 0.001 0.6 0.59 vol 0.3 pad 0 0.9
voice cl_4 synth 0.3 sine "$(awk "BEGIN{print $B*8.93}")" fade l 0.001 0.3 0.29 vol 0.15 pad 0 1.2
voice cl_n synth 0.03 pinknoise fade l 0 0.03 0.029 sinc 1500-7000 vol 0.4 pad 0 1.47
mix cl cl_1 cl_2 cl_3 cl_4 cl_n
sox -R "$TMP/cl.wav" "$TMP/cl_r.wav" gain -6 pad 0 0.4 reverb 25 50 60
sox -R "$TMP/cl_r.wav" "$TMP/cl2.wav" trim 0 1.6 fade t 0 1.6 0.25
finish_mp3_loud cl2 clang.mp3 $LOUD

# --- funnysound3: the correct-answer sound, a bright rising arpeggio -------
# (C, E, G, high C plucked, then a short sparkle; about 1.2 s).
voice fs_1 synth 0.45 pluck C5 fade l 0 0.45 0.4 pad 0 0.75
voice fs_2 synth 0.45 pluck E5 fade l 0 0.45 0.4 pad 0.09 0.66
voice fs_3 synth 0.45 pluck G5 fade l 0 0.45 0.4 pad 0.18 0.57
voice fs_4 synth 0.9 pluck C6 fade l 0 0.9 0.85 pad 0.27 0.03
voice fs_5 synth 0.5 sine 2093 fade l 0.002 0.5 0.49 vol 0.25 pad 0.3 0.4
voice fs_6 synth 0.35 sine 3136 fade l 0.002 0.35 0.34 vol 0.15 pad 0.4 0.45
mix fs fs_1 fs_2 fs_3 fs_4 fs_5 fs_6
sox -R "$TMP/fs.wav" "$TMP/fs_r.wav" gain -6 lowpass 6500 pad 0 0.4 reverb 20 50 40
sox -R "$TMP/fs_r.wav" "$TMP/fs2.wav" trim 0 1.3 fade t 0 1.3 0.3
finish_mp3_loud fs2 funnysound3.mp3 $LOUD

# --- streak_bonus: three right answers in a row, more than a plain correct answer:
# the same rising figure twice as fast, up to a held high chord with a shimmer (about 1.6 s).
voice sb_1 synth 0.3 pluck C5 fade l 0 0.3 0.28 pad 0 1.3
voice sb_2 synth 0.3 pluck E5 fade l 0 0.3 0.28 pad 0.06 1.24
voice sb_3 synth 0.3 pluck G5 fade l 0 0.3 0.28 pad 0.12 1.18
voice sb_4 synth 0.3 pluck C6 fade l 0 0.3 0.28 pad 0.18 1.12
voice sb_5 synth 1.2 pluck E6 fade l 0 1.2 1.1 pad 0.26 0.14
voice sb_6 synth 1.2 pluck G6 fade l 0 1.2 1.1 vol 0.7 pad 0.26 0.14
voice sb_7 synth 1.0 sine 2637 tremolo 9 60 fade l 0.01 1.0 0.95 vol 0.2 pad 0.3 0.3
mix sb sb_1 sb_2 sb_3 sb_4 sb_5 sb_6 sb_7
sox -R "$TMP/sb.wav" "$TMP/sb_r.wav" gain -6 lowpass 7000 pad 0 0.3 reverb 25 50 50
sox -R "$TMP/sb_r.wav" "$TMP/sb2.wav" trim 0 1.7 fade t 0 1.7 0.35
finish_mp3_loud sb2 streak_bonus.mp3 $LOUD

for f in "$OUT"/*; do
    printf '%-32s %s s\n' "$(basename "$f")" "$(soxi -D "$f")"
done
