#!/usr/bin/env python3
"""Whole-process measures of the quibbly executable, each printed with its budget.

  exec to the driver's first reply (headless)    median <= 60 ms
  peak resident memory of a headless session     <= 40 MB
  exec to the first presented frame, in a window under Xvfb   median <= 150 ms

Usage: bench/process_bench.py [path/to/quibbly] [--runs N]

The window measure uses the windowed backend's measuring hook: with QUIBBLY_FIRST_FRAME_EXIT
set, the first presented frame writes "quibbly: first frame presented" to standard error and
ends the program. Xvfb is started here on a free display and stopped at the end; without
Xvfb that measure is skipped.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def find_binary(args):
    for a in args:
        if not a.startswith("--"):
            return os.path.abspath(a)
    for d in ("build/release", "build-backends", "build"):
        p = os.path.join(ROOT, d, "quibbly")
        if os.access(p, os.X_OK):
            return p
    sys.exit("process_bench: no quibbly binary found; pass its path")


def verdict(value, budget):
    return "within budget" if value <= budget else "OVER BUDGET"


def first_reply_ms(binary, docs):
    """Time from exec to the first reply line of the driver; the command is waiting on stdin."""
    t0 = time.perf_counter()
    p = subprocess.Popen([binary, "--headless", "--driver", "--documents", docs],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    p.stdin.write(b'{"cmd":"scene"}\n')
    p.stdin.flush()
    line = p.stdout.readline()
    t1 = time.perf_counter()
    p.stdin.write(b'{"cmd":"quit"}\n')
    p.stdin.close()
    p.wait()
    reply = json.loads(line)
    if not reply.get("ok"):
        raise RuntimeError("driver answered %r" % line)
    return (t1 - t0) * 1000


def headless_peak_rss_mb(binary, docs, shot):
    """A session that starts, runs 10 s of frames, takes a screenshot and lists what is shown."""
    commands = [{"cmd": "advance", "ms": 10000}, {"cmd": "screenshot", "path": shot}, {"cmd": "texts"},
                {"cmd": "images"}, {"cmd": "tree"}, {"cmd": "quit"}]
    p = subprocess.Popen([binary, "--headless", "--driver", "--documents", docs],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    p.stdin.write("".join(json.dumps(c) + "\n" for c in commands).encode())
    p.stdin.close()
    out = p.stdout.read()
    p.stdout.close()
    _, status, usage = os.wait4(p.pid, 0)  # reaps the child and gives its resource usage
    p.returncode = os.waitstatus_to_exitcode(status)
    replies = [json.loads(l) for l in out.decode().splitlines() if l.strip()]
    if len(replies) != len(commands) or not all(r.get("ok") for r in replies):
        raise RuntimeError("session failed: %r" % replies)
    return usage.ru_maxrss / 1024.0


def start_xvfb():
    if not shutil.which("Xvfb"):
        return None, None
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            break
        number += chunk
    os.close(r)
    if not number.strip():
        xvfb.kill()
        xvfb.wait()
        return None, None
    return xvfb, ":" + number.decode().strip()


def first_frame_ms(binary, docs, display):
    env = dict(os.environ, DISPLAY=display, QUIBBLY_FIRST_FRAME_EXIT="1")
    t0 = time.perf_counter()
    p = subprocess.Popen([binary, "--documents", docs], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, env=env)
    elapsed = None
    for line in p.stderr:
        if b"first frame presented" in line:
            elapsed = (time.perf_counter() - t0) * 1000
            break
    p.stderr.close()
    try:
        p.wait(timeout=10)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
    if elapsed is None:
        raise RuntimeError("the window never reported its first frame (exit code %s)" % p.returncode)
    return elapsed


def main():
    args = sys.argv[1:]
    runs = 15
    if "--runs" in args:
        runs = int(args[args.index("--runs") + 1])
        del args[args.index("--runs"):args.index("--runs") + 2]
    binary = find_binary(args)
    work = tempfile.mkdtemp(prefix="quibbly_process_bench_")
    try:
        docs = os.path.join(work, "documents")
        first_reply_ms(binary, docs)  # warms the page cache and makes the documents directory
        replies = sorted(first_reply_ms(binary, docs) for _ in range(runs))
        m = statistics.median(replies)
        print("exec to the driver's first reply: median %.1f ms (min %.1f, max %.1f, %d runs)   budget: median <= 60 ms   %s"
              % (m, replies[0], replies[-1], runs, verdict(m, 60)))

        rss = headless_peak_rss_mb(binary, docs, os.path.join(work, "shot.png"))
        print("peak RSS of a headless session (10 s of frames, a screenshot, texts, images, tree): %.1f MB"
              "   budget: <= 40 MB   %s" % (rss, verdict(rss, 40)))

        xvfb, display = start_xvfb()
        if not xvfb:
            print("exec to the first presented frame under Xvfb: SKIPPED (Xvfb not available)")
            return 0
        try:
            first_frame_ms(binary, docs, display)  # warm-up
            frames = sorted(first_frame_ms(binary, docs, display) for _ in range(runs))
        finally:
            xvfb.terminate()
            xvfb.wait()
        m = statistics.median(frames)
        print("exec to the first presented frame under Xvfb: median %.1f ms (min %.1f, max %.1f, %d runs)"
              "   budget: median <= 150 ms   %s" % (m, frames[0], frames[-1], runs, verdict(m, 150)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
