#!/usr/bin/env python3
"""The window module ("quibbly-window.so", the SDL window backend and audio) is opened by a
windowed run only:
- the program needs no SDL library before main (the dynamic loader's list);
- a headless session (the title drawn, a screenshot written) maps neither the module nor any
  of SDL's libraries (read in /proc/PID/maps of the driver's process);
- a windowed run with no display opens the module (the refusal is the module's own line);
- a copy of the program with no module beside it, and one with a broken module beside it,
  each refuse a window in one line naming the path (and the loader's own words), as a window
  without a display does, and still play headless.

The windowed runs that draw (under Xvfb) are test_window.py's, which checks the module is
loaded there. Standard library only; the game's servers are a refused port on 127.0.0.1.
Exit code 0 when every check passes.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import Failure, Game, check, refused_port  # noqa: E402

MODULE = "quibbly-window.so"
# Shared objects a headless run must not map.
NOT_HEADLESS = (MODULE, "libSDL2")
ASSETS = os.environ.get("QUIBBLY_ASSETS") or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                                          "assets")


def no_display_env():
    env = dict(os.environ)
    for k in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
        env.pop(k, None)
    return env


def window_refusal(binary, documents, *flags):
    """A windowed start with no display: its one line on standard error (the exit is checked)."""
    r = subprocess.run([binary, "--documents", documents] + list(flags), stdin=subprocess.DEVNULL,
                       capture_output=True, text=True, timeout=60, env=no_display_env())
    lines = [l for l in r.stderr.splitlines() if l.strip()]
    check(r.returncode == 1, "%s: exit code %d, expected 1: %r" % (binary, r.returncode, r.stderr))
    check(len(lines) == 1, "%s: expected one line on standard error, got %r" % (binary, r.stderr))
    check("run with --headless" in lines[0], "%s: the refusal does not show the way out: %r" % (binary, lines[0]))
    return lines[0]


def check_headless_maps(binary, tmp, port):
    game = Game(binary, os.path.join(tmp, "headless"), "--command-server", "127.0.0.1:%d" % port,
                "--content-server", "127.0.0.1:%d" % port)
    try:
        for _ in range(20):
            game.settle(ms=500, max_ms=2000)
            if game.scene_name() == "scene_title":
                break
        check(game.scene_name() == "scene_title", "no title screen: %r" % game.scene_name())
        game.screenshot(os.path.join(tmp, "title.png"))
        check(os.path.getsize(os.path.join(tmp, "title.png")) > 0, "no screenshot written")
        with open("/proc/%d/maps" % game.proc.pid) as f:
            mapped = sorted({line.split()[-1] for line in f if "/" in line})
    finally:
        game.quit()
    for name in NOT_HEADLESS:
        found = [m for m in mapped if name in os.path.basename(m)]
        check(not found, "a headless session maps %s" % found)


def check_program_links_no_sdl(binary):
    # The loader's list of what the program needs before main (as ldd prints it).
    r = subprocess.run([binary], stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60,
                       env=dict(os.environ, LD_TRACE_LOADED_OBJECTS="1"))
    check(r.returncode == 0 and "libc.so" in r.stdout, "no list of the program's libraries: %r" % r.stderr)
    listed = [l.split()[0] for l in r.stdout.splitlines() if l.strip()]
    check(not [l for l in listed if "SDL" in l], "the program links SDL: %r" % listed)


def check_module_found(binary, tmp):
    line = window_refusal(binary, os.path.join(tmp, "nodisplay"))
    # The module's own check of the display: the module was found and opened.
    check(line.startswith("quibbly: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"),
          "the build tree's program did not reach the module's display check: %r" % line)


def check_module_missing_or_broken(binary, tmp, port):
    alone = os.path.join(tmp, "alone")
    os.makedirs(alone)
    copy = os.path.join(alone, "quibbly")
    shutil.copy2(binary, copy)
    line = window_refusal(copy, os.path.join(tmp, "missing_docs"), "--resources", ASSETS)
    check("window module %s is missing" % MODULE in line and os.path.join(alone, MODULE) in line,
          "a missing module is not named with its place: %r" % line)

    # The copy still plays headless.
    game = Game(copy, os.path.join(tmp, "alone_docs"), "--resources", ASSETS, "--command-server",
                "127.0.0.1:%d" % port, "--content-server", "127.0.0.1:%d" % port)
    try:
        game.settle(ms=500, max_ms=2000)
        check(game.scene_name(), "the copy without the module does not play headless")
    finally:
        game.quit()

    broken = os.path.join(alone, MODULE)
    with open(broken, "w") as f:
        f.write("not a shared object\n")
    line = window_refusal(copy, os.path.join(tmp, "broken_docs"), "--resources", ASSETS)
    check("cannot load the window module %s: " % broken in line, "a broken module is not named: %r" % line)
    # The loader's own words follow the path.
    check(line.split(broken + ": ", 1)[1].split(";")[0].strip(), "no reason given for the broken module: %r" % line)


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: test_window_module.py path/to/quibbly")
    binary = os.path.abspath(sys.argv[1])
    port = refused_port()
    tmp = tempfile.mkdtemp(prefix="quibbly_window_module_")
    try:
        check_program_links_no_sdl(binary)
        check_headless_maps(binary, tmp, port)
        check_module_found(binary, tmp)
        check_module_missing_or_broken(binary, tmp, port)
    except (Failure, subprocess.TimeoutExpired) as f:
        print("FAIL: %s" % f)
        return 1
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
