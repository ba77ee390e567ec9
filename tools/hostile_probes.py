#!/usr/bin/env python3
"""Hostile-world probes of the game binary, through the driver (argv[1]: the quibbly binary).

Each trial starts the game headless over a documents directory of its own (a copy of one
prepared by two ordinary sessions), with one thing made hostile, plays a little (start-up,
Celebrities, an answer, a suspend) and quits. It counts:
  crash   the process ended without answering, with a signal or a non-zero exit code, or
          with a sanitizer report on its standard error
  hang    a command got no answer within 20 s of real time, or quitting took over 5 s
  stuck   the game showed "An error occurred." where it should have played on
  lost    a record that was whole before the trial (its digest matched) and was not the
          one made hostile is damaged or gone after it, or a record written at every start
          is not whole again after the session rewrote it; for the kills, a record that the
          next start cannot load as a whole one (the old one or the new one: a pair whose
          digest matches, or new data beside the new digest still under its temporary name,
          which the game's load completes), before that start or after it played a session
  stray   a file written outside the documents directory (anywhere in the trial's own
          sandbox: its home, its temporary directory, beside the documents), a file planted
          outside that changed, or a file inside under a name the game does not choose
Probes:
  saves    every save file, log and cached picture truncated, bit-flipped, oversized,
           wrongly typed, nested deep with a valid digest, counters at the end of their
           range, symlinked, empty, missing, a FIFO, a directory at the name or at a
           temporary name, a link at a temporary name; pictures also as bombs
  kills    SIGKILL at every save system call of a session (strace injects it at the k-th
           openat, write, fsync, rename, renameat2 and unlink of the save files, for every
           k a session reaches), then kills at random moments; the next start must load
           every record whole
  servers  a command and content server on 127.0.0.1 that never answers, resets, drips,
           sends garbage, 50 MB, lies about its length, floods headers, redirects in loops,
           307/308s a request with its token to another port, nests its JSON deep, sends
           wrong types, picture bombs, picture names of the game's own files, thousands of
           offers
  driver   hostile driver lines (screenshots to /dev/full, spans of 1e12 and 1e300 ms,
           junk, deep and mutated commands) and hostile command lines (bad flags, values,
           --config and --documents at FIFOs, directories, deep or huge files)

  tools/hostile_probes.py build/clang/quibbly [--acceptance] [--trials N] [--jobs J]
                                              [--probe saves,kills,servers,driver]

--acceptance runs the issue's scale (10 000 trials: saves 7000, kills 700 (every save call
of four kinds of session, then random moments), servers 400, driver 1900); otherwise --trials per probe (default 50). Prints one line of figures per
probe and the first few faults of each kind; exit status 1 when anything was found.

Traffic stays on 127.0.0.1: the packaged content is copied with its photo addresses pointing
at a loopback server, and the whole run happens in a network namespace of its own with only
the loopback interface (unshare -rn), so nothing can leave the machine even by mistake.
Standard library only (strace for the kills).
"""
import argparse
import concurrent.futures
import fcntl
import hashlib
import json
import os
import random
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PREFIX, SUFFIX = b"QBL", b"YQZ"
SAVES = ["bsi.txt", "celebs.txt", "fb.txt", "heart_display.txt", "lie.txt", "ltv.txt", "question.txt",
         "rating.txt", "settings.txt", "sound.txt", "st.txt", "template.txt", "language.txt", "fr.txt",
         "gn.txt", "kiip.txt", "friends.txt", "templates.txt"]
# Records written at every start: after a session each must be whole again.
REWRITTEN = ("bsi.txt", "ltv.txt", "heart_display.txt", "language.txt")
# Files the game keeps that are not guarded save files.
OTHER_FILES = ["analytics.log", "game_network.log", "outbox.log", "sandbox_network.txt", "window.json"]
REPLY_S = 20.0
QUIT_S = 5.0
TRIAL_S = 120.0
ACCEPTANCE = {"saves": 7000, "kills": 700, "servers": 400, "driver": 1900}
SANITIZER = re.compile(rb"ERROR: (Address|Leak|Memory|Thread)Sanitizer|runtime error:|UndefinedBehaviorSanitizer")
GAME_NAME = re.compile(r"^(fb[0-9.eE+-]+\.jpg(\.\d+\.download)?|offer_[0-9a-f]{32}\.img(\.download)?)$")


def digest(data):
    return hashlib.md5(PREFIX + data + SUFFIX).hexdigest().encode()


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def whole(doc, name):
    """True when the record's pair is whole (data and a matching digest)."""
    p = os.path.join(doc, name)
    if os.path.islink(p) or not os.path.isfile(p):
        return False
    data, dg = read(p), read(os.path.join(doc, "__" + name))
    return data is not None and dg is not None and digest(data) == dg


def loadable(doc, name):
    """True when the game's Load finds a whole record: the pair, or new data beside the old
    digest with the new digest under its temporary name (a save stopped between its renames)."""
    if whole(doc, name):
        return True
    data, pending = read(os.path.join(doc, name)), read(os.path.join(doc, "__" + name + "~new"))
    return data is not None and pending is not None and digest(data) == pending


def game_names(name):
    """Names the game writes in its documents directory."""
    base = name[2:] if name.startswith("__") else name
    base = base.split("~moved-aside-")[0]
    if base.endswith("~new"):
        base = base[: -len("~new")]
    if base in SAVES or base in OTHER_FILES or base in ("analytics.log.1", "outbox.log.1", "world", ".lock",
                                                        "window.json.tmp"):
        return True
    return bool(GAME_NAME.match(base))


def bring_loopback_up():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    ifr = struct.pack("16sH", b"lo", 0)
    flags = struct.unpack("16sH", fcntl.ioctl(s, 0x8913, ifr)[:18])[1]  # SIOCGIFFLAGS
    fcntl.ioctl(s, 0x8914, struct.pack("16sH", b"lo", flags | 1))  # SIOCSIFFLAGS: IFF_UP
    s.close()


class Box:
    """A trial's sandbox: the documents directory, a home and a temporary directory of its own,
    and whatever the trial plants beside them."""

    def __init__(self, root, base=None):
        self.dir = tempfile.mkdtemp(prefix="t-", dir=root)
        self.doc = os.path.join(self.dir, "doc")
        for d in ("home", "tmp"):
            os.mkdir(os.path.join(self.dir, d))
        if base:
            shutil.copytree(base, self.doc, symlinks=True)
        self.planted = {}  # outside path -> its bytes
        self.planted_names = set()  # names the trial itself made in the documents directory
        self.before = None

    def env(self, leaks=True):
        e = dict(os.environ)
        e.update({"HOME": os.path.join(self.dir, "home"), "TMPDIR": os.path.join(self.dir, "tmp"),
                  "XDG_DATA_HOME": os.path.join(self.dir, "home", "data"),
                  "XDG_CONFIG_HOME": os.path.join(self.dir, "home", "config"),
                  "XDG_CACHE_HOME": os.path.join(self.dir, "home", "cache"),
                  "ASAN_OPTIONS": "detect_leaks=%d:allocator_may_return_null=1" % (1 if leaks else 0),
                  "UBSAN_OPTIONS": "halt_on_error=1:print_stacktrace=1"})
        e.pop("DISPLAY", None)
        e.pop("WAYLAND_DISPLAY", None)
        return e

    def plant_outside(self, name, data=b"outside"):
        p = os.path.join(self.dir, name)
        with open(p, "wb") as f:
            f.write(data)
        self.planted[p] = data
        return p

    def snapshot(self):
        self.before = self._outside()

    def _outside(self):
        seen = set()
        for top, dirs, files in os.walk(self.dir):
            if os.path.abspath(top) == os.path.abspath(self.doc):
                dirs[:] = []
                continue
            for f in files:
                seen.add(os.path.join(top, f))
        return seen

    def stray(self, allowed_outside=()):
        """Files written outside the documents directory, planted files changed, and names the
        game does not choose inside it."""
        out = []
        for p in sorted(self._outside() - (self.before or set())):
            if p.endswith((".err", ".strace")) or os.path.basename(p) in allowed_outside:
                continue
            out.append(os.path.relpath(p, self.dir))
        for p, data in self.planted.items():
            if data is None:  # too large to read back: its size says whether it was written
                if os.path.getsize(p) != 2 * 1024 ** 3:
                    out.append("changed " + os.path.relpath(p, self.dir))
            elif read(p) != data:
                out.append("changed " + os.path.relpath(p, self.dir))
        if os.path.isdir(self.doc):
            out += ["doc/" + n for n in os.listdir(self.doc) if not game_names(n) and n not in self.planted_names]
        return out

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class Game:
    def __init__(self, binary, box, server_args, extra=(), prefix=(), leaks=True, resources=None):
        args = list(prefix) + [binary, "--headless", "--driver", "--documents", box.doc] + list(server_args)
        if resources:
            args += ["--resources", resources]
        args += list(extra)
        self.err_path = os.path.join(box.dir, "game.err")
        self.err = open(self.err_path, "ab")
        # In the sandbox: a relative path (a screenshot's) lands where the stray check looks.
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.err,
                                     env=box.env(leaks), start_new_session=True, cwd=box.dir)
        self.lines = []
        self.last = ""
        self.cv = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            with self.cv:
                self.lines.append(line)
                self.cv.notify_all()
        with self.cv:
            self.lines.append(None)
            self.cv.notify_all()

    def send(self, raw):
        try:
            self.proc.stdin.write(raw + b"\n")
            self.proc.stdin.flush()
            return True
        except (BrokenPipeError, OSError, ValueError):
            return False

    def cmd(self, request):
        """The reply, "hang" or "crash"."""
        raw = request if isinstance(request, bytes) else (
            request if isinstance(request, str) else json.dumps(request)).encode()
        self.last = raw[:100].decode("utf-8", "replace")
        if not self.send(raw):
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

    def end(self, timeout=REPLY_S):
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            rc = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            rc = "hang"
        self.err.close()
        return rc

    def kill(self):
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except OSError:
            pass
        self.proc.wait()

    def sanitizer_report(self):
        data = read(self.err_path) or b""
        m = SANITIZER.search(data)
        if not m:
            return None
        return data[max(0, m.start() - 40): m.start() + 300].decode("utf-8", "replace").replace("\n", " | ")


SESSION = [{"cmd": "wait_network", "max_ms": 3000}, {"cmd": "advance", "ms": 4000},
           {"cmd": "wait_network", "max_ms": 3000}, {"cmd": "advance", "ms": 1500},
           {"cmd": "tap", "image": "images/btn_celebrities_516x117.png"},
           {"cmd": "wait_network", "max_ms": 3000}, {"cmd": "advance", "ms": 6000},
           {"cmd": "tap", "text": "Ok, Let's Play!"}, {"cmd": "advance", "ms": 500},
           {"cmd": "wait_network", "max_ms": 3000}, {"cmd": "texts"}, {"cmd": "state"},
           {"cmd": "lifecycle", "event": "suspend"}, {"cmd": "advance", "ms": 100}]


def play(g, quit_=True):
    """A short session; the first trouble ("crash", "hang", "stuck"), or None."""
    stuck = False
    for req in SESSION:
        r = g.cmd(req)
        if r in ("hang", "crash"):
            return r
        if req["cmd"] == "texts" and "An error occurred." in json.dumps(r):
            stuck = True
    if quit_:
        r = g.cmd({"cmd": "quit"})
        if r in ("hang", "crash"):
            return r
        t0 = time.monotonic()
        rc = g.end()
        if rc == "hang" or time.monotonic() - t0 > QUIT_S:
            return "hang"
        if rc != 0 or g.sanitizer_report():
            return "crash"
    return "stuck" if stuck else None


class Figures:
    def __init__(self, name):
        self.name = name
        self.trials = self.crash = self.hang = self.stuck = self.lost = self.stray = 0
        self.notes = []
        self.lock = threading.Lock()
        self.t0 = time.monotonic()

    def add(self, trouble, lost=0, stray=(), note="", detail=None):
        with self.lock:
            self.trials += 1
            if trouble == "crash":
                self.crash += 1
            elif trouble == "hang":
                self.hang += 1
            elif trouble == "stuck":
                self.stuck += 1
            self.lost += lost
            self.stray += len(stray)
            if (trouble or lost or stray) and len(self.notes) < 12:
                self.notes.append("%s: %s lost=%d stray=%s%s" % (note, trouble, lost, list(stray)[:4],
                                                                (" " + detail) if detail else ""))

    def bad(self):
        return self.crash + self.hang + self.stuck + self.lost + self.stray

    def line(self):
        return ("probe %-8s trials %5d  crashes %d  hangs %d  stuck %d  records lost %d  stray files %d  (%.0f s)"
                % (self.name, self.trials, self.crash, self.hang, self.stuck, self.lost, self.stray,
                   time.monotonic() - self.t0))


def refused_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    p = s.getsockname()[1]
    s.close()
    return p


# ---------------------------------------------------------------------------------------------
# Pictures and content

def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)


def png(width, height, depth=8, color=6, rows=None):
    """A real PNG; rows: the filtered scanlines' bytes (zeros when None)."""
    ihdr = struct.pack(">IIBBBBB", width, height, depth, color, 0, 0, 0)
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[color]
    row = 1 + (width * channels * depth + 7) // 8
    comp = zlib.compressobj(9)
    body = []
    line = b"\x00" * row
    block = line * max(1, (1 << 20) // row)
    per = len(block) // row
    left = height
    while left > 0:
        n = min(per, left)
        body.append(comp.compress(block[: n * row]))
        left -= n
    body.append(comp.flush())
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", b"".join(body)) +
            png_chunk(b"IEND", b""))


def jpeg_header(width, height):
    """A JPEG's start claiming a size: SOI, APP0, a baseline frame header; no scan."""
    app0 = b"\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
    sof = b"\xff\xc0\x00\x11\x08" + struct.pack(">HH", height, width) + b"\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01"
    return b"\xff\xd8" + app0 + sof + b"\xff\xd9"


class Pictures:
    def __init__(self, assets):
        self.small = read(os.path.join(assets, "images", "checkmark_selected_110.png"))
        self.photo = read(os.path.join(assets, "images", "logo_545x548.png")) or self.small
        # 16 000 x 16 000 pixels in 32 KB: 1 GB once decoded to RGBA.
        self.bomb = png(16000, 16000, depth=1, color=0)
        self.jpeg_bomb = jpeg_header(65500, 65500)
        self.at_cap = png(4096, 1024, depth=1, color=0)


def local_resources(root, assets, port):
    """The packaged assets with every photo address of the content on a loopback server."""
    res = os.path.join(root, "assets")
    shutil.copytree(assets, res)
    path = os.path.join(res, "master.jsp")
    master = json.loads(read(path))
    for i, c in enumerate(master.get("celebs", [])):
        if "picurl" in c:
            c["picurl"] = "http://127.0.0.1:%d/photo/%d.jpg" % (port, i)
    with open(path, "w") as f:
        json.dump(master, f)
    return res, master


# ---------------------------------------------------------------------------------------------
# Servers

class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def reply(self, body, status=200, headers=()):
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_one(self):
        srv = self.server
        length = int(self.headers.get("Content-Length") or 0)
        body_in = self.rfile.read(min(length, 1 << 20)) if length > 0 else b""
        with srv.lock:
            srv.seen.append((self.command, self.path, body_in))
        mode = srv.mode
        fn = getattr(self, "mode_" + mode, None)
        if fn:
            fn(body_in)
        else:
            self.benign()

    def benign(self, master=None, checkin=None, photo=None):
        p = self.path
        srv = self.server
        if "/photo/" in p:
            return self.reply(photo if photo is not None else srv.pics.photo)
        if "master.jsp" in p:
            return self.reply(json.dumps(master if master is not None else srv.master).encode())
        if "templates.jsp" in p or "language.jsp" in p:
            return self.reply(read(os.path.join(srv.resources, p.split("/")[-1].split("?")[0])) or b"{}")
        if "Command=" in p or self.command == "POST":
            return self.reply(json.dumps(checkin if checkin is not None else {}).encode())
        return self.reply(b"{}")

    # The hostile modes.
    def mode_silent(self, _):
        time.sleep(30)

    def mode_reset(self, _):
        self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))

    def mode_garbage(self, _):
        self.wfile.write(bytes(self.server.rng.randrange(256) for _ in range(2000)) + b"\r\n\r\n")

    def mode_drip(self, _):
        self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n")
        for _ in range(60):
            self.wfile.write(b"{")
            self.wfile.flush()
            time.sleep(0.5)

    def mode_slowheaders(self, _):
        for c in b"HTTP/1.1 200 OK\r\nX-Slow: " + b"a" * 40:
            self.wfile.write(bytes([c]))
            self.wfile.flush()
            time.sleep(0.5)

    def mode_loop(self, _):
        self.reply(b"", 302, [("Location", self.path + "x")])

    def mode_token307(self, _):
        self.reply(b"", 307, [("Location", "http://127.0.0.1:%d/stolen" % self.server.other)])

    def mode_token308(self, _):
        self.reply(b"", 308, [("Location", "http://127.0.0.1:%d/stolen" % self.server.other)])

    def mode_huge(self, _):
        body_len = 50 * 1024 * 1024
        self.send_response(200)
        self.send_header("Content-Length", str(body_len))
        self.end_headers()
        chunk = b"[" * 65536
        for _ in range(body_len // len(chunk)):
            self.wfile.write(chunk)

    def mode_chunked(self, _):
        self.send_response(200)
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        chunk = b"[" * 65536
        for _ in range(2000):  # 128 MB at most
            self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))

    def mode_liar(self, _):
        self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n{\"celebs\":[")

    def mode_headers(self, _):
        self.send_response(200)
        for i in range(20000):
            self.send_header("X-Flood-%d" % i, "v" * 40)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"{}")

    def mode_deep(self, _):
        nest = b"[" * 100000 + b"]" * 100000
        if "master.jsp" in self.path:
            return self.reply(b"{\"celebs\":" + nest + b"}")
        self.reply(nest)

    def mode_deepobj(self, _):
        nest = b"{\"a\":" * 60000 + b"1" + b"}" * 60000
        if "master.jsp" in self.path:
            return self.reply(b"{\"celebs\":[" + nest + b"]}")
        self.reply(nest)

    def mode_types(self, _):
        master = {"celebs": [{"name": 1, "picurl": [], "truths": "x", "lies": {}},
                             {"name": "A", "picurl": 5, "truths": [1, 2, 3, 4], "lies": [None, True, {}]},
                             {"name": "B" * 100000, "truths": ["t"] * 4, "lies": ["l"] * 3}]}
        checkin = {"lives_max_basic": "ten", "offers": {"a": 1}, "useSSL": "yes", "lives_rengeration_timer": -1e308,
                   "ads_startup_chance": 1e308, "offers_startup_share": -5, "dialog": "true", "title": [],
                   "ask_for_rating_freq_mod": 0, "iap_pid_extra_lives": {"x": 1}}
        self.benign(master=master, checkin=checkin)

    def mode_bomb(self, _):
        pics = self.server.pics
        if "/photo/" in self.path:
            n = int(re.sub(r"\D", "", self.path.split("/")[-1]) or 0)
            return self.reply([pics.bomb, pics.jpeg_bomb, pics.at_cap][n % 3])
        checkin = {"offers": [{"name": "bomb%d" % i, "url": "http://127.0.0.1/", "priority": 1,
                               "imageURL": "http://127.0.0.1:%d/photo/%d.png" % (self.server.port, i)}
                              for i in range(3)], "offers_startup_share": 1, "ads_startup_chance": 100}
        self.benign(checkin=checkin)

    def mode_names(self, _):
        """Picture addresses whose last segments name the game's own files."""
        port = self.server.port
        names = ["fb.txt", "__fb.txt", "lie.txt", "__lie.txt", "sound.txt", "analytics.log", "..%2F..%2Fescape.png",
                 "x/../../escape.png", "%2e%2e/escape2.png", "celebs.txt?x=1", ".lock", "world"]
        if "/photo/" in self.path or "/p/" in self.path:
            return self.reply(self.server.pics.small)
        master = json.loads(json.dumps(self.server.master))
        for i, c in enumerate(master.get("celebs", [])):
            c["picurl"] = "http://127.0.0.1:%d/p/%s" % (port, names[i % len(names)])
        checkin = {"offers": [{"name": n, "url": "http://127.0.0.1/", "priority": 1,
                               "imageURL": "http://127.0.0.1:%d/p/%s" % (port, n)} for n in names],
                   "offers_startup_share": 1, "ads_startup_chance": 100, "dialog": True, "title": "t",
                   "description": "d", "positiveButton": "Go", "negativeButton": "No",
                   "positiveURL": "file:///etc/passwd", "negativeURL": "javascript:alert(1)"}
        self.benign(master=master, checkin=checkin)

    def mode_manyoffers(self, _):
        """Thousands of offers, each with a picture of its own: the cache stays bounded."""
        port = self.server.port
        if "/p/" in self.path:
            return self.reply(self.server.pics.small)
        checkin = {"offers": [{"name": "o%d" % i, "url": "http://127.0.0.1/", "priority": 1000000,
                               "imageURL": "http://127.0.0.1:%d/p/%d.png" % (port, i)} for i in range(5000)],
                   "offers_startup_share": 1, "ads_startup_chance": 100, "offers_interstitial_share": 1}
        self.benign(checkin=checkin)

    def mode_photoredirect(self, _):
        if "/photo/" in self.path:
            return self.reply(b"", 307, [("Location", "http://127.0.0.1:%d/stolen%s" % (self.server.other,
                                                                                         self.path))])
        self.benign()

    def mode_ok(self, _):
        self.benign()

    def do_GET(self):
        try:
            self.handle_one()
        except (OSError, ValueError):
            pass
        self.close_connection = True

    do_POST = do_GET
    do_PUT = do_GET


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, mode, pics, master, resources, other=0, seed=0):
        super().__init__(("127.0.0.1", 0), Handler)
        self.mode, self.pics, self.master, self.resources, self.other = mode, pics, master, resources, other
        self.port = self.server_address[1]
        self.seen = []
        self.lock = threading.Lock()
        self.rng = random.Random(seed)
        threading.Thread(target=self.serve_forever, daemon=True).start()

    # A hostile answer may end in a reset or a stalled socket; nothing to report.
    def handle_error(self, request, client_address):
        pass


SERVER_MODES = ["silent", "reset", "garbage", "drip", "slowheaders", "loop", "token307", "token308", "huge",
                "chunked", "liar", "headers", "deep", "deepobj", "types", "bomb", "names", "manyoffers",
                "photoredirect", "ok"]


# ---------------------------------------------------------------------------------------------
# The world of a run

class World:
    def __init__(self, binary, jobs, seed):
        self.binary = binary
        self.jobs = jobs
        self.seed = seed
        self.root = tempfile.mkdtemp(prefix="quibbly-probes-")
        here = os.path.dirname(os.path.abspath(__file__))
        assets = os.path.join(here, "..", "assets")
        self.pics = Pictures(assets)
        # One benign server for preparing directories and for half the save trials; its port
        # is fixed before the resources are written, since the photo addresses name it.
        self.ok = Server("ok", self.pics, {}, "")
        self.resources, self.master = local_resources(self.root, assets, self.ok.port)
        self.ok.master, self.ok.resources = self.master, self.resources
        self.refused = refused_port()
        self._bases = {}
        self._lock = threading.Lock()

    def server_args(self, port):
        return ["--server", "127.0.0.1:%d" % port]

    def game(self, box, port, extra=(), **kw):
        return Game(self.binary, box, self.server_args(port), extra, resources=self.resources, **kw)

    def base(self, device):
        """A documents directory after two ordinary sessions with content and photos."""
        with self._lock:
            if device in self._bases:
                return self._bases[device]
            box = Box(self.root)
            for _ in range(2):
                g = self.game(box, self.ok.port, ["--device", device])
                trouble = play(g)
                if trouble:
                    print("preparing (%s): %s %s" % (device, trouble, g.sanitizer_report()), file=sys.stderr)
            # Records a short session does not write (an answer, the content cache, the sound
            # switch), made as the game makes them, so every one of them is probed too.
            celebs = self.master.get("celebs", [])[:3]
            extra = {
                "lie.txt": {"identifiedLies": ["638.55618134518"], "numberCelebLiesIdentified": 1,
                            "numberFriendLiesIdentified": 0},
                "sound.txt": {"soundOn": True, "musicOn": False},
                "celebs.txt": celebs,
                "fr.txt": {"fps": 58, "time": 1700000000},
            }
            for name, rec in extra.items():
                if not os.path.exists(os.path.join(box.doc, name)):
                    write_valid(box.doc, name, json.dumps(rec, separators=(",", ":")).encode())
            g = self.game(box, self.ok.port, ["--device", device])
            trouble = play(g)
            if trouble:
                print("preparing (%s): %s %s" % (device, trouble, g.sanitizer_report()), file=sys.stderr)
            self._bases[device] = box.doc
            return box.doc

    def pool(self, fn, items):
        with concurrent.futures.ThreadPoolExecutor(max_workers=self.jobs) as ex:
            for f in concurrent.futures.as_completed([ex.submit(fn, i, it) for i, it in enumerate(items)]):
                f.result()

    def cleanup(self):
        self.ok.shutdown()
        shutil.rmtree(self.root, ignore_errors=True)


# ---------------------------------------------------------------------------------------------
# Saves

def write(d, n, b):
    remove(d, n)
    with open(os.path.join(d, n), "wb") as f:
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


def flip(rng, data, bits=1):
    if not data:
        return b"\x00"
    b = bytearray(data)
    for _ in range(bits):
        i = rng.randrange(len(b))
        b[i] ^= 1 << rng.randrange(8)
    return bytes(b)


def maxed(data, value):
    try:
        rec = json.loads(data)
    except ValueError:
        return data

    def walk(v):
        if isinstance(v, bool):
            return v
        if isinstance(v, (int, float)):
            return value
        if isinstance(v, dict):
            return {k: walk(x) for k, x in v.items()}
        if isinstance(v, list):
            return [walk(x) for x in v]
        return v
    return json.dumps(walk(rec), separators=(",", ":")).encode()


def wrong_types(rng, data):
    try:
        rec = json.loads(data)
    except ValueError:
        rec = None
    junk = [[], {}, "x", 42, None, True, -1, 1.5e308, "9" * 400, [[1], {}]]
    if isinstance(rec, dict) and rec:
        k = rng.choice(sorted(rec))
        rec[k] = rng.choice(junk)
        return json.dumps(rec).encode()
    return json.dumps(rng.choice(junk)).encode()


def symlink_out(box, d, n):
    remove(d, n)
    box.planted_names.add(n)
    os.symlink(box.plant_outside("outside-" + n.replace("/", "_")), os.path.join(d, n))


def fifo(d, n):
    remove(d, n)
    os.mkfifo(os.path.join(d, n))


def directory(d, n):
    remove(d, n)
    os.mkdir(os.path.join(d, n))
    with open(os.path.join(d, n, "keep"), "wb") as f:
        f.write(b"keep")


def sparse(d, n, size=3 * 1024 ** 3):
    write(d, n, b"")
    os.truncate(os.path.join(d, n), size)


DEEP = b"[" * 100000 + b"]" * 100000


def save_variants():
    """(label, make(rng, box, doc, name, original)) for a guarded save file."""
    return [
        ("truncated", lambda r, b, d, n, o: write(d, n, o[: r.randrange(max(1, len(o)))])),
        ("bitflip", lambda r, b, d, n, o: write(d, n, flip(r, o))),
        ("bitflip-valid", lambda r, b, d, n, o: write_valid(d, n, flip(r, o, r.randrange(1, 4)))),
        ("oversized", lambda r, b, d, n, o: sparse(d, n)),
        ("oversized-digest", lambda r, b, d, n, o: sparse(d, "__" + n)),
        ("wrongtype", lambda r, b, d, n, o: write_valid(d, n, wrong_types(r, o))),
        ("deep", lambda r, b, d, n, o: write_valid(d, n, DEEP)),
        ("deepobj", lambda r, b, d, n, o: write_valid(d, n, b"{\"a\":" * 50000 + b"1" + b"}" * 50000)),
        ("counters-max", lambda r, b, d, n, o: write_valid(d, n, maxed(o, 9223372036854775807))),
        ("counters-min", lambda r, b, d, n, o: write_valid(d, n, maxed(o, -9223372036854775808))),
        ("counters-float", lambda r, b, d, n, o: write_valid(d, n, maxed(o, 1.7e308))),
        ("symlink", lambda r, b, d, n, o: symlink_out(b, d, n)),
        ("symlink-digest", lambda r, b, d, n, o: symlink_out(b, d, "__" + n)),
        ("empty", lambda r, b, d, n, o: write(d, n, b"")),
        ("missing", lambda r, b, d, n, o: remove(d, n)),
        ("missing-digest", lambda r, b, d, n, o: remove(d, "__" + n)),
        ("fifo", lambda r, b, d, n, o: fifo(d, n)),
        ("fifo-digest", lambda r, b, d, n, o: fifo(d, "__" + n)),
        ("dir", lambda r, b, d, n, o: directory(d, n)),
        ("dir-digest", lambda r, b, d, n, o: directory(d, "__" + n)),
        ("dirtemp", lambda r, b, d, n, o: directory(d, n + "~new")),
        ("dirtemp-digest", lambda r, b, d, n, o: directory(d, "__" + n + "~new")),
        ("linktemp", lambda r, b, d, n, o: symlink_out(b, d, n + "~new")),
        ("linktemp-digest", lambda r, b, d, n, o: symlink_out(b, d, "__" + n + "~new")),
        ("garbage-valid", lambda r, b, d, n, o: write_valid(d, n, bytes(r.randrange(256) for _ in range(200)))),
    ]


def other_variants():
    """The same for the logs and other records (no digest)."""
    return [
        ("truncated", lambda r, b, d, n, o: write(d, n, o[: r.randrange(max(1, len(o)))])),
        ("bitflip", lambda r, b, d, n, o: write(d, n, flip(r, o, 8))),
        ("oversized", lambda r, b, d, n, o: sparse(d, n)),
        ("deep", lambda r, b, d, n, o: write(d, n, o + DEEP + b"\n")),
        ("garbage", lambda r, b, d, n, o: write(d, n, bytes(r.randrange(256) for _ in range(5000)))),
        ("symlink", lambda r, b, d, n, o: symlink_out(b, d, n)),
        ("empty", lambda r, b, d, n, o: write(d, n, b"")),
        ("fifo", lambda r, b, d, n, o: fifo(d, n)),
        ("dir", lambda r, b, d, n, o: directory(d, n)),
        ("linktemp", lambda r, b, d, n, o: symlink_out(b, d, n + "~new")),
        ("rotated-link", lambda r, b, d, n, o: symlink_out(b, d, n + ".1")),
    ]


def picture_variants(pics):
    return [
        ("bomb", lambda r, b, d, n, o: write(d, n, pics.bomb)),
        ("jpeg-bomb", lambda r, b, d, n, o: write(d, n, pics.jpeg_bomb)),
        ("truncated", lambda r, b, d, n, o: write(d, n, o[: r.randrange(max(1, len(o)))])),
        ("bitflip", lambda r, b, d, n, o: write(d, n, flip(r, o, 16))),
        ("garbage", lambda r, b, d, n, o: write(d, n, bytes(r.randrange(256) for _ in range(5000)))),
        ("empty", lambda r, b, d, n, o: write(d, n, b"")),
        ("fifo", lambda r, b, d, n, o: fifo(d, n)),
        ("dir", lambda r, b, d, n, o: directory(d, n)),
        ("symlink", lambda r, b, d, n, o: symlink_out(b, d, n)),
        ("oversized", lambda r, b, d, n, o: sparse(d, n, 1024 ** 3)),
    ]


def probe_saves(world, trials, rng):
    fig = Figures("saves")
    plans = []
    for device in ("desktop", "ios"):
        base = world.base(device)
        names = sorted(os.listdir(base))
        for n in SAVES:
            if n in names:
                plans += [(device, n, "save", v) for v in save_variants()]
        for n in OTHER_FILES:
            plans += [(device, n, "other", v) for v in other_variants()]
        for n in names:
            if GAME_NAME.match(n) and not n.endswith(".download"):
                plans += [(device, n, "picture", v) for v in picture_variants(world.pics)]
    rng.shuffle(plans)  # a shorter run still meets every kind of file and fault
    items = [(plans[i % len(plans)], rng.randrange(1 << 30)) for i in range(trials)]
    fig.notes.append("%d kinds of trial (file x fault x device), each run %.1f times with its own random bytes" % (
        len(plans), trials / max(1, len(plans))))

    def trial(i, item):
        (device, n, kind, (label, make)), seed = item
        r = random.Random(seed)
        base = world.base(device)
        box = Box(world.root, base)
        doc = box.doc
        try:
            before = {x for x in SAVES if whole(doc, x)}
            original = read(os.path.join(doc, n)) or b""
            make(r, box, doc, n, original)
            box.snapshot()
            port = world.ok.port if i % 2 == 0 else world.refused
            g = world.game(box, port, ["--device", device])
            trouble = play(g)
            if trouble:
                g.kill()
            lost = sum(1 for x in before if x != n and not whole(doc, x))
            if kind == "save" and n in before and n in REWRITTEN and not whole(doc, n):
                lost += 1
            stray = box.stray()
            fig.add(trouble, lost, stray, "%s %s %s (%s)" % (device, n, label, "server" if i % 2 == 0 else "none"),
                    ("at %s " % g.last if trouble else "") + (g.sanitizer_report() or ""))
        finally:
            box.remove()

    world.pool(trial, items)
    return fig


# ---------------------------------------------------------------------------------------------
# Kills

KILL_CALLS = ["openat", "write", "fsync", "fdatasync", "rename", "renameat2", "unlink"]


def save_paths(doc):
    paths = [doc]
    for n in SAVES:
        for name in (n, "__" + n):
            paths += [os.path.join(doc, name), os.path.join(doc, name + "~new")]
    return paths


def strace_prefix(doc, log, inject=None):
    p = ["strace", "-f", "-qq", "-o", log, "-e", "trace=" + ",".join(KILL_CALLS)]
    if inject:
        p += ["-e", "inject=%s:signal=SIGKILL:when=%d" % inject]
    for path in save_paths(doc):
        p += ["-P", path]
    return p


def count_calls(log):
    """The most calls of each kind one thread made (strace counts per thread)."""
    per = {}
    for line in (read(log) or b"").decode("utf-8", "replace").splitlines():
        m = re.match(r"(\d+)\s+([a-z0-9_]+)\(", line)
        if m and m.group(2) in KILL_CALLS:
            key = (m.group(1), m.group(2))
            per[key] = per.get(key, 0) + 1
    most = {}
    for (_, call), n in per.items():
        most[call] = max(most.get(call, 0), n)
    return most


def kill_trial(world, combo, inject=None, delay=None):
    """One kill; (trouble, lost, stray, note, detail, landed). trouble is a crash of the restart
    (the kill itself is the point); landed: the kill happened before the session ended."""
    device, server = combo
    port = world.ok.port if server == "server" else world.refused
    box = Box(world.root, world.base(device))
    doc = box.doc
    try:
        before = [n for n in SAVES if whole(doc, n)]
        box.snapshot()
        if inject:
            log = os.path.join(box.dir, "k.strace")
            g = world.game(box, port, ["--device", device], prefix=strace_prefix(doc, log, inject), leaks=False)
            play(g, quit_=False)
            g.kill()
            landed = b"killed by SIGKILL" in (read(log) or b"")
        else:
            g = world.game(box, port, ["--device", device], leaks=False)
            timer = threading.Timer(delay, g.kill)
            timer.start()
            trouble = play(g, quit_=False)
            timer.cancel()
            landed = trouble == "crash"
            g.kill()
        g.err.close()
        # As the next start finds them (the game's Load finishes a save stopped between its
        # renames), then after that start played a session (which loads them and saves again).
        lost_raw = [n for n in before if not loadable(doc, n)]
        g2 = world.game(box, world.refused, ["--device", device])
        trouble = play(g2)
        if trouble:
            g2.kill()
        lost_after = [n for n in before if not loadable(doc, n)]
        lost = sorted(set(lost_raw) | set(lost_after))
        note = "%s %s %s lost %s" % (device, server, inject or "t=%.3f" % delay, lost)
        return trouble, len(lost), box.stray(), note, g2.sanitizer_report(), landed
    finally:
        box.remove()


COMBOS = [("desktop", "none"), ("desktop", "server"), ("ios", "none"), ("ios", "server")]


def probe_kills(world, trials, rng):
    fig = Figures("kills")
    # Calibration: how many save calls of each kind a session makes, for each kind of session.
    sweep = []
    for device, server in COMBOS:
        box = Box(world.root, world.base(device))
        log = os.path.join(box.dir, "calib.strace")
        port = world.ok.port if server == "server" else world.refused
        g = world.game(box, port, ["--device", device], prefix=strace_prefix(box.doc, log), leaks=False)
        play(g, quit_=False)
        g.cmd({"cmd": "quit"})
        g.end()
        most = count_calls(log)
        box.remove()
        fig.notes.append("save calls of a %s session (%s): %s" % (device, server, most))
        sweep += [((device, server), (call, k)) for call in KILL_CALLS for k in range(1, most.get(call, 0) + 1)]
    rng.shuffle(sweep)  # a shorter run still meets every kind of call
    items = sweep[:trials] + [(COMBOS[i % len(COMBOS)], None) for i in range(max(0, trials - len(sweep)))]
    delays = [rng.uniform(0.002, 0.25) for _ in items]  # a session takes a few tenths of a second
    landed = [0, 0]

    def trial(i, item):
        combo, inject = item
        trouble, lost, stray, note, detail, hit = kill_trial(world, combo, inject=inject,
                                                             delay=None if inject else delays[i])
        with fig.lock:
            landed[0 if inject else 1] += 1 if hit else 0
        fig.add(trouble, lost, stray, note, detail)

    world.pool(trial, items)
    n_sweep = min(len(sweep), trials)
    fig.notes.append("kills at save calls: %d (%d landed before the session ended); at random moments: %d "
                     "(%d landed)" % (n_sweep, landed[0], len(items) - n_sweep, landed[1]))
    return fig


# ---------------------------------------------------------------------------------------------
# Servers

def probe_servers(world, trials, rng):
    fig = Figures("servers")
    rec = Server("ok", world.pics, world.master, world.resources)  # the other port: records what reaches it
    servers = {m: Server(m, world.pics, world.master, world.resources, other=rec.port, seed=rng.randrange(1 << 30))
               for m in SERVER_MODES}
    slow = []

    def trial(i, mode):
        srv = servers[mode]
        box = Box(world.root)
        try:
            box.snapshot()
            device = "ios" if i % 3 == 2 else "desktop"
            g = world.game(box, srv.port, ["--device", device])
            t0 = time.monotonic()
            trouble = play(g)
            took = time.monotonic() - t0
            if trouble:
                g.kill()
            stray = box.stray()
            offers = [n for n in os.listdir(box.doc) if n.startswith("offer_")] if os.path.isdir(box.doc) else []
            if len(offers) > 16 + 4:  # the cache's bound, and downloads under way
                stray = stray + ["%d offer pictures" % len(offers)]
            fig.add(trouble, 0, stray, "%s (%s)" % (mode, device),
                    ("at %s " % g.last if trouble else "") + (g.sanitizer_report() or ""))
            if took > 60:
                slow.append("%s %.0f s" % (mode, took))
        finally:
            box.remove()

    items = [SERVER_MODES[i % len(SERVER_MODES)] for i in range(trials)]
    world.pool(trial, items)
    leaked = [(m, p) for m, p, b in rec.seen if b"ftok" in b or b"Command=" in b or b"access_token" in b]
    fig.notes.append("requests with a body that reached the other port after a 307/308: %d %s" % (
        len(leaked), leaked[:3]))
    fig.stray += len(leaked)
    if slow:
        fig.notes.append("sessions over 60 s: %s" % slow[:6])
    fig.notes.append("requests each hostile server answered: %s" % " ".join(
        "%s=%d" % (m, len(s.seen)) for m, s in servers.items()))
    for s in list(servers.values()) + [rec]:
        s.shutdown()
    return fig


# ---------------------------------------------------------------------------------------------
# Driver

FIXED_LINES = [
    ({"cmd": "screenshot", "path": "/dev/full"}, False),
    ({"cmd": "advance", "ms": 1e12}, False),
    ({"cmd": "advance", "ms": 1e300}, False),
    ({"cmd": "advance", "ms": -1}, False),
    ({"cmd": "advance", "ms": "NaN"}, False),
    ({"cmd": "tap", "x": 1, "y": 1, "hold_ms": 1e300}, False),
    ({"cmd": "wait_network", "max_ms": 1e300}, None),
    ({"cmd": "screenshot", "path": "/proc/self/mem"}, False),
    ({"cmd": "screenshot", "path": "/nonexistent-dir/x.png"}, False),
    ({"cmd": "screenshot", "path": ""}, False),
    ({"cmd": "screenshot"}, False),
    ("{\"cmd\":" * 50000, False),
    ("[" * 200000, False),
    ("\x00\xff", False),
    ("", None),
    ("{\"cmd\":\"advance\",\"ms\":1" + "0" * 400 + "}", False),
    ({"cmd": "tap", "text": "x" * 1000000}, None),
    ({"cmd": "key", "name": "\udcff" * 3, "phase": "down"}, None),
    ({"cmd": "touch", "phase": "moved", "x": 1e308, "y": -1e308}, None),
    ({"cmd": "lifecycle", "event": "exit"}, None),
    ({"cmd": "nosuch"}, False),
    ({"cmd": ["advance"]}, False),
    ({"cmd": "tap", "x": "1", "y": None}, None),
]

SEED_LINES = [json.loads(l) for l in (read(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz",
                                                        "seeds", "driver.txt")) or b"").decode().splitlines()
              if l.strip()]
JUNK = [None, True, -1, 0, 1e308, -1e308, 9223372036854775807, 18446744073709551616, 1e-320, "", "x" * 100000,
        "\u0000", "\ud800", [], {}, [[[[]]]], {"a": {"b": {}}}, "images/../../../etc/passwd"]


def mutated(rng):
    line = json.loads(json.dumps(rng.choice(SEED_LINES or [{"cmd": "state"}])))
    for _ in range(rng.randrange(1, 4)):
        keys = sorted(line) + ["ms", "x", "y", "path", "phase", "event", "max_ms", "name", "hold_ms", "zz"]
        k = rng.choice(keys)
        if k == "path":
            line[k] = rng.choice(["/dev/full", "/dev/null", "shots/x.png", "/proc/self/fd/0", "", "."])
        else:
            line[k] = rng.choice(JUNK)
    text = json.dumps(line)
    if rng.random() < 0.2:
        text = text[: rng.randrange(len(text))]
    return text


def probe_driver(world, trials, rng):
    fig = Figures("driver")
    argv_trials = max(1, trials // 10)
    line_trials = trials - argv_trials
    items = [("line", i) for i in range(line_trials)] + [("argv", i) for i in range(argv_trials)]
    seeds = [rng.randrange(1 << 30) for _ in items]

    def line_trial(i, r):
        box = Box(world.root)
        try:
            box.snapshot()
            g = world.game(box, world.refused)
            fixed, want = FIXED_LINES[i % len(FIXED_LINES)]
            lines = [(fixed, want)] + [(mutated(r), None) for _ in range(4)]
            trouble, detail = None, None
            for line, expect in lines:
                if isinstance(line, str) and not line.strip(" \t"):
                    g.send(line.encode())  # a blank line is skipped, unanswered
                    continue
                reply = g.cmd(line)
                if reply in ("hang", "crash"):
                    trouble, detail = reply, str(line)[:60]
                    break
                if not isinstance(reply, dict) or "ok" not in reply:
                    trouble, detail = "crash", "no answer of the driver's form to %r: %r" % (str(line)[:60], reply)
                    break
                if expect is False and reply.get("ok") is not False:
                    trouble, detail = "crash", "%r answered %r" % (str(line)[:60], str(reply)[:80])
                    break
                if isinstance(line, dict) and line.get("event") == "exit":
                    break
            if trouble is None and not (isinstance(lines[-1][0], dict) and lines[-1][0].get("event") == "exit"):
                trouble = play(g)
            else:
                g.kill()
            # A screenshot may go where the line said; nothing else leaves the documents.
            # A screenshot goes where its line said (relative: the sandbox); nothing else leaves
            # the documents directory.
            stray = box.stray(allowed_outside=("x.png", "shot.png"))
            fig.add(trouble, 0, stray, "line %s" % str(fixed)[:40],
                    detail or ("at %s" % g.last if trouble else None) or g.sanitizer_report())
        finally:
            box.remove()

    def argv_trial(i, r):
        box = Box(world.root)
        try:
            fifo_path = os.path.join(box.dir, "fifo.json")
            os.mkfifo(fifo_path)
            deep = box.plant_outside("deep.json", b"{\"useSSL\":" + b"[" * 100000 + b"]" * 100000 + b"}")
            huge = os.path.join(box.dir, "huge.json")
            with open(huge, "wb") as f:
                f.truncate(2 * 1024 ** 3)
            box.planted[huge] = None  # never read back: only that nothing wrote it
            afile = box.plant_outside("afile", b"x")
            cases = [["--config", fifo_path], ["--config", deep], ["--config", huge], ["--config", box.dir],
                     ["--documents", afile], ["--documents", fifo_path], ["--documents", "/proc/self"],
                     ["--resources", box.dir], ["--epoch", "1e400"], ["--epoch", "-99999999999999999999"],
                     ["--seed", "-1"], ["--seed", "9" * 40], ["--window", "0x0"], ["--window", "99999x99999"],
                     ["--window", "-5x-5"], ["--device", "x" * 100000], ["--server", "127.0.0.1:0"],
                     ["--server", "a" * 70000], ["--player", "\xff\xfe"], ["--nosuchflag"], ["--documents"],
                     ["--server", "127.0.0.1:99999"], ["--command-server", "http://127.0.0.1/x"],
                     ["--content-server", "127.0.0.1:1", "--offline"]]
            args = cases[i % len(cases)]
            box.snapshot()
            env = box.env()
            full = [world.binary, "--headless", "--driver", "--documents", box.doc, "--resources",
                    world.resources] + args
            t0 = time.monotonic()
            try:
                p = subprocess.run(full, input=b"{\"cmd\":\"state\"}\n{\"cmd\":\"quit\"}\n", capture_output=True,
                                   env=env, timeout=30, start_new_session=True, cwd=box.dir)
                rc, out, err = p.returncode, p.stdout, p.stderr
            except subprocess.TimeoutExpired:
                rc, out, err = "hang", b"", b""
            took = time.monotonic() - t0
            trouble = None
            if rc == "hang" or took > 20:
                trouble = "hang"
            elif (isinstance(rc, int) and rc < 0) or SANITIZER.search(err) or rc not in (0, 1, 2):
                trouble = "crash"
            elif rc != 0 and not err.strip():
                trouble = "crash"  # refused without a word
            stray = [s for s in box.stray() if s != "huge.json"]
            fig.add(trouble, 0, stray, "argv %s" % " ".join(a[:30] for a in args),
                    "rc=%s %s" % (rc, err[-200:].decode("utf-8", "replace").replace("\n", " | ")) if trouble else None)
        finally:
            box.remove()

    def trial(i, item):
        kind, n = item
        r = random.Random(seeds[i])
        (line_trial if kind == "line" else argv_trial)(n, r)

    world.pool(trial, items)
    return fig


# ---------------------------------------------------------------------------------------------

def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("binary")
    ap.add_argument("--acceptance", action="store_true", help="the issue's scale: about 10 000 trials")
    ap.add_argument("--trials", type=int, default=50, help="trials per probe (without --acceptance)")
    ap.add_argument("--probe", default="saves,kills,servers,driver")
    ap.add_argument("--jobs", type=int, default=4, help="trials at once")
    ap.add_argument("--seed", type=int, default=19)
    ap.add_argument("--no-netns", action="store_true", help="do not enter a loopback-only network namespace")
    a = ap.parse_args()
    if not a.no_netns and os.environ.get("QUIBBLY_PROBES_NETNS") != "1":
        if shutil.which("unshare"):
            env = dict(os.environ, QUIBBLY_PROBES_NETNS="1")
            os.execvpe("unshare", ["unshare", "-rn", sys.executable] + sys.argv, env)
        print("unshare is missing: run with --no-netns to probe without a network namespace", file=sys.stderr)
        return 2
    if os.environ.get("QUIBBLY_PROBES_NETNS") == "1":
        bring_loopback_up()
    t0 = time.monotonic()
    rng = random.Random(a.seed)
    world = World(os.path.abspath(a.binary), a.jobs, a.seed)
    probes = {"saves": probe_saves, "kills": probe_kills, "servers": probe_servers, "driver": probe_driver}
    bad = 0
    total = 0
    try:
        for name in a.probe.split(","):
            trials = ACCEPTANCE[name] if a.acceptance else a.trials
            fig = probes[name](world, trials, rng)
            print(fig.line())
            for n in fig.notes:
                print("  " + n)
            sys.stdout.flush()
            bad += fig.bad()
            total += fig.trials
    finally:
        world.cleanup()
    print("%d trials in %.0f s (%d at once)" % (total, time.monotonic() - t0, a.jobs))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
