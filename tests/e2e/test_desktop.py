#!/usr/bin/env python3
"""The game as a desktop program: start-up refusals, keyboard play, installation.

Runs the game binary (argv[1]) and checks:
- `--version`;
- the refusals at start, each one line on standard error and a non-zero exit: a second copy
  on the same documents directory (two drivers), an unusable documents directory, a wrong
  configuration value, and a window with no display (which suggests --headless);
- one question played through the driver with keys alone: Tab to "Celebrities", Return,
  Return on "How to Play", 1-3 with T and L, Return to submit;
- `cmake --install` of the build tree into a temporary prefix, the desktop entry and the icon
  in their XDG places, the installed program starting headless from there with the
  assets it finds itself, and opening its window module when asked for a window.

Standard library only; the only network traffic is a refused connection to 127.0.0.1.
Exit code 0 when every check passes.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import Failure, Game, check, refused_port  # noqa: E402


def no_display_env():
    env = dict(os.environ)
    for k in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
        env.pop(k, None)
    return env


def run(args, timeout=60, env=None):
    return subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=timeout, env=env)


def one_line_refusal(result, needle, what):
    check(result.returncode != 0, "%s: exit code %d, expected a refusal" % (what, result.returncode))
    lines = [l for l in result.stderr.splitlines() if l.strip()]
    check(len(lines) == 1, "%s: expected one line on standard error, got %r" % (what, result.stderr))
    check(needle in lines[0], "%s: %r does not say %r" % (what, lines[0], needle))
    check(result.stdout == "", "%s: standard output should be empty, got %r" % (what, result.stdout))


def driver(binary, documents, port, cwd=None):
    """The game under the driver at a fixed epoch and seed, its servers refusing connections."""
    return Game(binary, documents, "--epoch", "1767225600", "--seed", "7",
                "--command-server", "127.0.0.1:%d" % port, "--content-server", "127.0.0.1:%d" % port, cwd=cwd)


def settle(game):
    game.settle(ms=50, max_ms=2000)


def to_title(game):
    for _ in range(20):
        settle(game)
        if game.ok(cmd="scene")["scene"] == "scene_title":
            game.ok(cmd="advance", ms=1000)
            return
        game.ok(cmd="advance", ms=500)
    raise Failure("no title screen")


def check_refusals(binary, tmp, port):
    r = run([binary, "--version"])
    check(r.returncode == 0 and r.stdout.strip() == "quibbly 1.03", "--version said %r" % r.stdout)

    docs = os.path.join(tmp, "docs")
    first = driver(binary, docs, port)
    try:
        first.ok(cmd="advance", ms=10)
        second = run([binary, "--headless", "--driver", "--documents", docs])
        one_line_refusal(second, "another copy of Quibbly", "a second driver on the same documents")
        window = run([binary, "--documents", docs], env=no_display_env())
        one_line_refusal(window, "another copy of Quibbly", "a window on the same documents")
    finally:
        first.quit()
    # The first copy gone, the directory is free again.
    again = driver(binary, docs, port)
    again.ok(cmd="advance", ms=10)
    again.quit()

    a_file = os.path.join(tmp, "a_file")
    with open(a_file, "w") as f:
        f.write("x")
    for path in (a_file, os.path.join(a_file, "below")):
        one_line_refusal(run([binary, "--headless", "--driver", "--documents", path]), "is not a directory",
                         "documents at %s" % path)

    config = os.path.join(tmp, "bad.json")
    for text, needle in (('{"useSSL": "yes please"}', '"useSSL" must be true or false'),
                         ('{"commandServer": 42}', '"commandServer" must be a string'),
                         ('{"nonsense": 1}', 'unknown key "nonsense"'),
                         ('{"useSSL": true,\n "x" 1}', "line 2, column")):
        with open(config, "w") as f:
            f.write(text)
        one_line_refusal(run([binary, "--headless", "--driver", "--documents", os.path.join(tmp, "cfg"),
                              "--config", config]), needle, "config %r" % text)

    one_line_refusal(run([binary, "--documents", os.path.join(tmp, "nodisplay")], env=no_display_env()),
                     "--headless", "a window without a display")


def check_keyboard_question(binary, tmp, port):
    game = driver(binary, os.path.join(tmp, "keys"), port)
    try:
        to_title(game)
        for _ in range(12):
            game.key("tab")
            focus = game.ok(cmd="scene")["focus"]
            if focus and focus.get("label") == "Celebrities":
                break
        else:
            raise Failure("Tab never reached Celebrities")
        game.key("return")
        for _ in range(10):
            settle(game)
            if game.ok(cmd="scene")["scene"] == "scene_game":
                break
        check(game.ok(cmd="scene")["scene"] == "scene_game", "Return on Celebrities did not open the play screen")
        game.ok(cmd="advance", ms=2500)
        check(game.ok(cmd="scene")["popups"] == ["popup_instructions_playing"], "no How to Play")
        game.key("return")
        check(game.ok(cmd="scene")["popups"] == [], "Return did not close How to Play")

        state = game.ok(cmd="state")["state"]
        lie = state["currentQuestion"]["answer"]
        before = state["lie"]["numberCelebLiesIdentified"]
        for row in (1, 2, 3):
            game.key(str(row))
            game.key("l" if row == lie else "t")
        game.key("return")
        game.ok(cmd="advance", ms=200)
        after = game.ok(cmd="state")["state"]["lie"]["numberCelebLiesIdentified"]
        check(after == before + 1, "the keyboard answer was not judged right (%r -> %r)" % (before, after))
    finally:
        game.quit()


def check_install(binary, tmp, port):
    build_dir = os.path.dirname(os.path.abspath(binary))
    prefix = os.path.join(tmp, "prefix")
    r = run(["cmake", "--install", build_dir, "--prefix", prefix], timeout=120)
    check(r.returncode == 0, "cmake --install failed: %s" % r.stderr)
    for part in ("bin/quibbly", "share/quibbly/assets/config.json", "share/quibbly/assets/master.jsp",
                 "share/quibbly/assets/fonts/OFL-AmaticSC.txt", "share/applications/quibbly.desktop",
                 "share/icons/hicolor/152x152/apps/quibbly.png", "share/doc/quibbly/LICENSE"):
        check(os.path.exists(os.path.join(prefix, part)), "not installed: %s" % part)
    with open(os.path.join(prefix, "share/applications/quibbly.desktop")) as f:
        entry = f.read()
    for line in ("Exec=quibbly", "Icon=quibbly", "Type=Application"):
        check(line in entry.splitlines(), "the desktop entry lacks %r" % line)

    # The installed program, run from somewhere else, finds the installed assets.
    installed = os.path.join(prefix, "bin", "quibbly")
    d = driver(installed, os.path.join(tmp, "installed_docs"), port, cwd=tmp)
    try:
        to_title(d)
        files = [i["file"] for i in d.ok(cmd="images")["images"] if i.get("loaded", True)]
        check("images/btn_celebrities_516x117.png" in files, "the installed title screen lacks its pictures")
    finally:
        d.quit()
    check(d.proc.returncode == 0, "the installed game ended with %r" % d.proc.returncode)
    # The installed program opens its installed window module: the refusal without a display
    # is the module's own.
    one_line_refusal(run([installed, "--documents", os.path.join(tmp, "installed_nodisplay")], env=no_display_env()),
                     "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)", "the installed window without a display")


def main():
    binary = sys.argv[1]
    tmp = tempfile.mkdtemp(prefix="quibbly_desktop_")
    port = refused_port()
    try:
        check_refusals(binary, tmp, port)
        check_keyboard_question(binary, tmp, port)
        check_install(binary, tmp, port)
    except (Failure, subprocess.TimeoutExpired, KeyError, TypeError) as e:
        print("FAIL: %s" % e, file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("desktop: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
