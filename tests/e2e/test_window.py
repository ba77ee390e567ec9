#!/usr/bin/env python3
"""The game in a window on a virtual X display (Xvfb), with SDL's OpenGL renderer, with its
software one and with the one the game picks itself: the window module is loaded, the first
frame is presented, and the game ends after it through its whole clean-up (exit code 0, the
window's place written).

The window makes its renderer for the first frame and loads the OpenGL driver on a thread of
its own meanwhile (src/engine/sdl/gl_warmup.h); these runs are where that thread, the late
renderer and their clean-up meet a real display (under the sanitizer build, leaks and races
included).

Skipped (exit code 77) without Xvfb. Standard library only; the game's servers are a refused
port on 127.0.0.1. Exit code 0 when every check passes.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import Failure, check, refused_port  # noqa: E402

# SDL_RENDER_DRIVER for each run; None: the game's own choice (software without a GPU).
RENDERERS = ("opengl", "software", None)


def start_xvfb():
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    deadline = time.monotonic() + 30
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(r, 16)
        if not chunk:
            break
        number += chunk
    os.close(r)
    if not number.strip():
        xvfb.kill()
        xvfb.wait()
        raise Failure("Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


def game_args(binary, documents, port):
    return [binary, "--documents", documents, "--command-server", "127.0.0.1:%d" % port,
            "--content-server", "127.0.0.1:%d" % port]


def window_env(display, renderer):
    env = dict(os.environ, DISPLAY=display, QUIBBLY_FIRST_FRAME_EXIT="1")
    for k in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"):
        env.pop(k, None)
    if renderer:
        env["SDL_RENDER_DRIVER"] = renderer
    if renderer == "opengl":
        # Mesa's driver leaves a few allocations behind when SDL unloads it at the end, which a
        # sanitizer build's leak check reports from an unloaded, so nameless, library (no
        # suppression can name it): leaks are checked on the other runs only.
        env["ASAN_OPTIONS"] = ":".join(o for o in (env.get("ASAN_OPTIONS"), "detect_leaks=0") if o)
    return env


def check_first_frame(binary, documents, port, display, renderer):
    # The dynamic loader's account of the files it opens (one file per process) shows the
    # window module loaded.
    os.makedirs(documents, exist_ok=True)
    trace = os.path.join(documents, "loader")
    env = dict(window_env(display, renderer), LD_DEBUG="files", LD_DEBUG_OUTPUT=trace)
    r = subprocess.run(game_args(binary, documents, port), stdin=subprocess.DEVNULL, capture_output=True, text=True,
                       timeout=120, env=env)
    what = "renderer %s" % (renderer or "of the game's choice")
    traced = ""
    for name in os.listdir(documents):
        if name.startswith("loader."):
            with open(os.path.join(documents, name)) as f:
                traced += f.read()
    check("quibbly-window.so" in traced, "%s: the window module was not loaded" % what)
    check("quibbly: first frame presented" in r.stderr, "%s: never presented (exit %d): %r" % (what, r.returncode,
                                                                                                r.stderr))
    check(r.returncode == 0, "%s: exit code %d: %r" % (what, r.returncode, r.stderr))
    check(os.path.exists(os.path.join(documents, "window.json")), "%s: window.json not written at the end" % what)


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: test_window.py path/to/quibbly")
    if not shutil.which("Xvfb"):
        print("SKIPPED: no Xvfb")
        return 77
    binary = os.path.abspath(sys.argv[1])
    port = refused_port()
    tmp = tempfile.mkdtemp(prefix="quibbly_window_")
    xvfb, display = start_xvfb()
    try:
        for renderer in RENDERERS:
            check_first_frame(binary, os.path.join(tmp, renderer or "default"), port, display, renderer)
    except Failure as f:
        print("FAIL: %s" % f)
        return 1
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
