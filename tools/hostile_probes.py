#!/usr/bin/env python3
"""Hostile-world probes of the game binary, through the driver (argv[1]: the quibbly binary).

Each trial starts the game headless over a documents directory prepared by an earlier
session, with one thing made hostile, plays a little (start-up, Celebrities, an answer, a
suspend) and quits. It counts:
  crash   the process ended without answering, or with a signal or a non-zero exit code
  hang    a command got no answer within 20 s of real time
  lost    a record that was whole before the trial (its digest matched) and was not the
          one made hostile is damaged or gone after it, or the hostile one is not whole
          again after the session rewrote it
  stray   a file appeared outside the documents directory, or inside it under a name the
          game does not choose
Probes: "saves" (every save file truncated, bit-flipped, oversized, wrongly typed, nested
deep with a valid digest, counters at the end of their range, symlinked, empty, missing, a
FIFO, a directory at the name or at a temporary name, a link at a temporary name), "kills"
(SIGKILL at a random moment while the game saves), "servers" (a command and content server
on 127.0.0.1 that never answers, resets, drips, sends garbage, 50 MB, redirect loops, deeply
nested replies, offers whose picture addresses name the game's files, a 307 to another port
with the token), "driver" (screenshots to /dev/full, spans of 1e12 and 1e300 ms, junk lines).

  tools/hostile_probes.py build/asan/quibbly [--trials N] [--probe saves,kills,servers,driver]

Prints one line of figures per probe. Standard library only; traffic to 127.0.0.1 only.
"""
import argparse
import hashlib
import json
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PREFIX, SUFFIX = b"QBL", b"YQZ"
SAVES = ["bsi.txt", "celebs.txt", "fb.txt", "heart_display.txt", "lie.txt", "ltv.txt", "question.txt",
         "rating.txt", "settings.txt", "sound.txt", "st.txt", "template.txt", "language.txt", "fr.txt",
         "gn.txt", "kiip.txt", "friends.txt", "templates.txt"]
REPLY_S = 20.0
# Every documents directory of a run is made in here, so "outside the documents directory"
# means this directory, which nothing else writes to.
ROOT = tempfile.mkdtemp(prefix="quibbly-probes-")


def digest(data):
    return hashlib.md5(PREFIX + data + SUFFIX).hexdigest().encode()


def whole(doc, name):
    """True when the record's pair is whole (data and a matching digest)."""
    try:
        with open(os.path.join(doc, name), "rb") as f:
            data = f.read()
        with open(os.path.join(doc, "__" + name), "rb") as f:
            dg = f.read()
    except OSError:
        return False
    return digest(data) == dg


def game_names(name):
    """Names the game writes in its documents directory."""
    if name.startswith("__"):
        name = name[2:]
    base = name.split("~")[0]
    if base in SAVES or base in ("analytics.log", "analytics.log.1", "game_network.log", "outbox.log", "outbox.log.1",
                                 "sandbox_network.txt", "quibbly-server", "world", ".lock"):
        return True
    if name.startswith("offer_") or name.startswith("fb"):
        return True
    return "~moved-aside-" in name


class Game:
    def __init__(self, binary, doc, port, extra=()):
        args = [binary, "--headless", "--driver", "--documents", doc, "--command-server", "127.0.0.1:%d" % port,
                "--content-server", "127.0.0.1:%d" % port] + list(extra)
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.lines = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.cv = threading.Condition()
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            with self.cv:
                self.lines.append(line)
                self.cv.notify_all()
        with self.cv:
            self.lines.append(None)
            self.cv.notify_all()

    def cmd(self, request):
        """The reply, "hang" or "crash"."""
        try:
            self.proc.stdin.write((json.dumps(request) if not isinstance(request, str) else request).encode() + b"\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            return "crash"
        deadline = time.monotonic() + REPLY_S
        with self.cv:
            while not self.lines:
                left = deadline - time.monotonic()
                if left <= 0:
                    return "hang"
                self.cv.wait(left)
            line = self.lines.pop(0)
        if line is None:
            return "crash"
        try:
            return json.loads(line)
        except ValueError:
            return "crash"

    def end(self):
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            return self.proc.wait(timeout=REPLY_S)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return "hang"


def play(g, quit_=True):
    """A short session; the first trouble, or None."""
    for req in [{"cmd": "wait_network", "max_ms": 3000}, {"cmd": "advance", "ms": 4000},
                {"cmd": "wait_network", "max_ms": 3000}, {"cmd": "advance", "ms": 1500},
                {"cmd": "tap", "image": "images/btn_celebrities_516x117.png"},
                {"cmd": "wait_network", "max_ms": 3000}, {"cmd": "advance", "ms": 6000},
                {"cmd": "tap", "text": "Ok, Let's Play!"}, {"cmd": "advance", "ms": 500},
                {"cmd": "wait_network", "max_ms": 3000}, {"cmd": "state"},
                {"cmd": "lifecycle", "event": "suspend"}, {"cmd": "advance", "ms": 100}]:
        r = g.cmd(req)
        if r in ("hang", "crash"):
            return r
    if quit_:
        r = g.cmd({"cmd": "quit"})
        if r in ("hang", "crash"):
            return r
        rc = g.end()
        if rc == "hang":
            return "hang"
        if rc != 0:
            return "crash"
    return None


class Figures:
    def __init__(self, name):
        self.name, self.trials, self.crash, self.hang, self.lost, self.stray = name, 0, 0, 0, 0, 0
        self.notes = []

    def add(self, trouble, lost=0, stray=0, note=""):
        self.trials += 1
        if trouble == "crash":
            self.crash += 1
        if trouble == "hang":
            self.hang += 1
        self.lost += lost
        self.stray += stray
        if (trouble or lost or stray) and len(self.notes) < 8:
            self.notes.append("%s: %s lost=%d stray=%d" % (note, trouble, lost, stray))

    def line(self):
        return "probe %-8s trials %5d  crashes %d  hangs %d  records lost %d  stray files %d" % (
            self.name, self.trials, self.crash, self.hang, self.lost, self.stray)


def refused_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    p = s.getsockname()[1]
    s.close()
    return p


def prepared(binary, port):
    """A documents directory after two ordinary sessions, with every record the game keeps."""
    doc = tempfile.mkdtemp(prefix="doc-", dir=ROOT)
    for _ in range(2):
        g = Game(binary, doc, port)
        play(g)
    return doc


def outside_snapshot(base):
    return set(os.listdir(base))


def check_after(doc, base_before, parent, hostile):
    lost = 0
    for n in SAVES:
        if n == hostile:
            continue
        if n in base_before and not whole(doc, n):
            lost += 1
    if hostile and hostile in base_before and not whole(doc, hostile) and hostile in ("bsi.txt", "ltv.txt",
                                                                                    "heart_display.txt",
                                                                                    "language.txt"):
        lost += 1  # written at every start: it must be whole again
    stray = sum(1 for n in os.listdir(doc) if not game_names(n))
    stray += len(outside_snapshot(parent) - base_before.get("__outside__", set()))
    return lost, stray


def hostile_variants(rng, data):
    deep = b"[" * 100000 + b"]" * 100000
    out = []
    out.append(("truncated", lambda d, n: write(d, n, data[: rng.randrange(max(1, len(data)))])))
    out.append(("bitflip", lambda d, n: write(d, n, flip(rng, data))))
    out.append(("oversized", lambda d, n: sparse(d, n)))
    out.append(("wrongtype", lambda d, n: write_valid(d, n, rng.choice([b"[]", b"\"x\"", b"42", b"null",
                                                                        b"{\"lives\":\"ten\"}", b"[[1],{}]"]))))
    out.append(("deep", lambda d, n: write_valid(d, n, deep)))
    out.append(("counters", lambda d, n: write_valid(d, n, maxed(data))))
    out.append(("symlink", lambda d, n: symlink(d, n)))
    out.append(("empty", lambda d, n: write(d, n, b"")))
    out.append(("missing", lambda d, n: remove(d, n)))
    out.append(("fifo", lambda d, n: fifo(d, n)))
    out.append(("dir", lambda d, n: directory(d, n)))
    out.append(("dirtemp", lambda d, n: directory(d, n + "~new")))
    out.append(("linktemp", lambda d, n: symlink(d, n + "~new")))
    return out


def write(d, n, b):
    p = os.path.join(d, n)
    remove(d, n)
    with open(p, "wb") as f:
        f.write(b)


def write_valid(d, n, b):
    write(d, n, b)
    write(d, "__" + n, digest(b))


def remove(d, n):
    p = os.path.join(d, n)
    if os.path.isdir(p) and not os.path.islink(p):
        shutil.rmtree(p)
    elif os.path.lexists(p):
        os.unlink(p)


def flip(rng, data):
    if not data:
        return b"\x00"
    b = bytearray(data)
    i = rng.randrange(len(b))
    b[i] ^= 1 << rng.randrange(8)
    return bytes(b)


def sparse(d, n):
    write(d, n, b"")
    os.truncate(os.path.join(d, n), 3 * 1024 ** 3)


def maxed(data):
    try:
        rec = json.loads(data)
    except ValueError:
        return data

    def walk(v):
        if isinstance(v, bool):
            return v
        if isinstance(v, int):
            return 9223372036854775807
        if isinstance(v, dict):
            return {k: walk(x) for k, x in v.items()}
        if isinstance(v, list):
            return [walk(x) for x in v]
        return v
    return json.dumps(walk(rec), separators=(",", ":")).encode()


def symlink(d, n):
    remove(d, n)
    target = os.path.join(os.path.dirname(d), os.path.basename(d) + "-outside.txt")
    with open(target, "wb") as f:
        f.write(b"outside")
    os.symlink(target, os.path.join(d, n))


def fifo(d, n):
    remove(d, n)
    os.mkfifo(os.path.join(d, n))


def directory(d, n):
    remove(d, n)
    os.mkdir(os.path.join(d, n))
    with open(os.path.join(d, n, "keep"), "wb") as f:
        f.write(b"keep")


def outside_file_changed(d):
    target = os.path.join(os.path.dirname(d), os.path.basename(d) + "-outside.txt")
    if not os.path.exists(target):
        return 0
    with open(target, "rb") as f:
        return 0 if f.read() == b"outside" else 1


def probe_saves(binary, trials, rng):
    fig = Figures("saves")
    port = refused_port()
    base = prepared(binary, port)
    parent = os.path.dirname(base)
    names = [n for n in SAVES if os.path.exists(os.path.join(base, n))]
    originals = {n: open(os.path.join(base, n), "rb").read() for n in names}
    t = 0
    while t < trials:
        for n in names:
            for label, make in hostile_variants(rng, originals[n]):
                if t >= trials:
                    break
                t += 1
                doc = tempfile.mkdtemp(prefix="doc-", dir=ROOT)
                shutil.rmtree(doc)
                shutil.copytree(base, doc, symlinks=True)
                before = {x: True for x in os.listdir(doc) if x in SAVES and whole(doc, x)}
                before["__outside__"] = outside_snapshot(parent) | {os.path.basename(doc) + "-outside.txt"}
                make(doc, n)
                g = Game(binary, doc, port)
                trouble = play(g)
                lost, stray = check_after(doc, before, parent, n)
                stray += outside_file_changed(doc)
                fig.add(trouble, lost, stray, "%s %s" % (n, label))
                shutil.rmtree(doc, ignore_errors=True)
                o = os.path.join(parent, os.path.basename(doc) + "-outside.txt")
                if os.path.exists(o):
                    os.unlink(o)
    shutil.rmtree(base, ignore_errors=True)
    return fig


def probe_kills(binary, trials, rng):
    fig = Figures("kills")
    port = refused_port()
    base = prepared(binary, port)
    for _ in range(trials):
        doc = tempfile.mkdtemp(prefix="doc-", dir=ROOT)
        shutil.rmtree(doc)
        shutil.copytree(base, doc)
        before = [n for n in SAVES if whole(doc, n)]
        g = Game(binary, doc, port)
        killer = threading.Timer(rng.uniform(0.02, 1.5), lambda: g.proc.send_signal(signal.SIGKILL))
        killer.start()
        play(g, quit_=False)
        killer.cancel()
        try:
            g.proc.kill()
        except OSError:
            pass
        g.proc.wait()
        # The record as the next start finds it: the game's own Load finishes a half-done save,
        # so the figure counts what a start loads.
        g2 = Game(binary, doc, port)
        st = g2.cmd({"cmd": "state"})
        g2.cmd({"cmd": "quit"})
        g2.end()
        lost = sum(1 for n in before if not whole(doc, n))
        fig.add(None if isinstance(st, dict) else st, lost, 0, "kill")
        shutil.rmtree(doc, ignore_errors=True)
    shutil.rmtree(base, ignore_errors=True)
    return fig


class Hostile(BaseHTTPRequestHandler):
    mode = "silent"
    other = 0
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def handle_one(self):
        m = Hostile.mode
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        if m == "silent":
            time.sleep(30)
            return
        if m == "reset":
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
            return
        if m == "garbage":
            self.wfile.write(b"\x00\xffnot http\r\n\r\n")
            return
        if m == "drip":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n")
            for _ in range(60):
                self.wfile.write(b"{")
                self.wfile.flush()
                time.sleep(0.5)
            return
        if m == "loop":
            self.send_response(302)
            self.send_header("Location", self.path + "x")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if m == "token307":
            self.send_response(307)
            self.send_header("Location", "http://127.0.0.1:%d/stolen" % Hostile.other)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if m == "huge":
            body_len = 50 * 1024 * 1024
            self.send_response(200)
            self.send_header("Content-Length", str(body_len))
            self.end_headers()
            chunk = b"[" * 65536
            for _ in range(body_len // len(chunk)):
                self.wfile.write(chunk)
            return
        if m == "deep":
            body = b"[" * 100000 + b"]" * 100000
            if "master.jsp" in self.path:
                body = b"{\"celebs\":" + body + b"}"
        elif m == "offers":
            names = ["sound.txt", "fb.txt", "__sound.txt", "analytics.log", "lie.txt", "__lie.txt"]
            offers = [{"name": n, "url": "http://127.0.0.1/", "imageURL": "http://127.0.0.1:%d/%s" %
                       (self.server.server_address[1], n), "priority": 1} for n in names]
            body = json.dumps({"offers": offers, "offers_startup_share": 1, "ads_startup_chance": 100,
                               "dialog": True, "title": "t", "description": "d", "positiveButton": "Go",
                               "negativeButton": "No", "positiveURL": "file:///etc/passwd"}).encode()
            if "Games_GetSettings2" not in self.path:
                body = open(os.path.join(os.path.dirname(__file__), "..", "assets", "images",
                                         "checkmark_selected_110.png"), "rb").read()
        else:
            body = b"{}"
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        try:
            self.handle_one()
        except OSError:
            pass
        self.close_connection = True

    do_POST = do_GET


class Recorder(BaseHTTPRequestHandler):
    seen = []

    def log_message(self, *a):
        pass

    def do_POST(self):
        n = int(self.headers.get("Content-Length") or 0)
        Recorder.seen.append(self.rfile.read(n))
        self.send_response(200)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"{}")

    do_GET = do_POST


def probe_servers(binary, trials, rng):
    fig = Figures("servers")
    srv = ThreadingHTTPServer(("127.0.0.1", 0), Hostile)
    srv.daemon_threads = True
    rec = ThreadingHTTPServer(("127.0.0.1", 0), Recorder)
    rec.daemon_threads = True
    Hostile.other = rec.server_address[1]
    for s in (srv, rec):
        threading.Thread(target=s.serve_forever, daemon=True).start()
    port = srv.server_address[1]
    modes = ["silent", "reset", "garbage", "drip", "loop", "huge", "deep", "offers", "token307"]
    for i in range(trials):
        Hostile.mode = modes[i % len(modes)]
        doc = tempfile.mkdtemp(prefix="doc-", dir=ROOT)
        parent = os.path.dirname(doc)
        before = {"__outside__": outside_snapshot(parent)}
        g = Game(binary, doc, port)
        t0 = time.monotonic()
        trouble = play(g)
        quit_s = time.monotonic() - t0
        lost, stray = check_after(doc, before, parent, None)
        fig.add(trouble, lost, stray, Hostile.mode)
        if quit_s > 60:
            fig.notes.append("%s: session took %.1f s" % (Hostile.mode, quit_s))
        shutil.rmtree(doc, ignore_errors=True)
    leaked = sum(1 for b in Recorder.seen if b"ftok" in b or b"Command=" in b)
    srv.shutdown()
    rec.shutdown()
    fig.notes.append("bodies that reached the other port after a 307: %d" % leaked)
    return fig


def probe_driver(binary, trials, rng):
    fig = Figures("driver")
    port = refused_port()
    lines = [{"cmd": "screenshot", "path": "/dev/full"}, {"cmd": "advance", "ms": 1e12},
             {"cmd": "advance", "ms": 1e300}, {"cmd": "tap", "x": 1, "y": 1, "hold_ms": 1e300},
             {"cmd": "wait_network", "max_ms": 1e300}, "{\"cmd\":" * 50000, "[" * 200000, "\x00\xff",
             {"cmd": "advance", "ms": -1}, {"cmd": "screenshot", "path": "/proc/self/mem"}]
    for i in range(trials):
        doc = tempfile.mkdtemp(prefix="doc-", dir=ROOT)
        g = Game(binary, doc, port)
        line = lines[i % len(lines)]
        r = g.cmd(line)
        trouble = r if r in ("hang", "crash") else None
        if trouble is None and r.get("ok") is not False:
            trouble = "crash"  # success reported for what cannot be done
            fig.notes.append("%r answered %r" % (str(line)[:40], r))
        if trouble is None:
            trouble = play(g)
        else:
            g.proc.kill()
            g.proc.wait()
        fig.add(trouble, 0, 0, str(line)[:40])
        shutil.rmtree(doc, ignore_errors=True)
    return fig


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--trials", type=int, default=50)
    ap.add_argument("--probe", default="saves,kills,servers,driver")
    ap.add_argument("--seed", type=int, default=19)
    a = ap.parse_args()
    rng = random.Random(a.seed)
    probes = {"saves": probe_saves, "kills": probe_kills, "servers": probe_servers, "driver": probe_driver}
    bad = 0
    for name in a.probe.split(","):
        fig = probes[name](os.path.abspath(a.binary), a.trials, rng)
        print(fig.line())
        for n in fig.notes:
            print("  " + n)
        sys.stdout.flush()
        bad += fig.crash + fig.hang + fig.lost + fig.stray
    shutil.rmtree(ROOT, ignore_errors=True)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
