#!/usr/bin/env python3
"""Whole-process measures of the quibbly executable, each printed with its budget.

  exec to the title drawn headless (the driver's draw: drawn, not encoded) median <= 30 ms
      (as the game starts by default, with its embedded world; also shown with no server)
  a scripted 40-question session with every frame drawn: no frame over 16 ms
  peak resident memory of a headless session                            <= 30 MB
  content of 100 000 people from a content server on 127.0.0.1:
      longest frame while they load                                     <= 16 ms
      reply to the play screen's first question                         <= 500 ms
      peak resident memory                                              <= 120 MB
      a second Celebrities (the list from "celebs.txt"): longest frame  <= 16 ms
  content of 10 000 people: peak resident memory                        <= 50 MB
  content of a million lies in the packaged content's shape (187 MB, the size the content
      reply's cap is made for): the same figures, printed without a budget
  in a window under Xvfb, with the OpenGL and with the software renderer:
      exec to the title presented, against LOVE 11.4 showing one picture   median ratio <= 0.8
      an idle title, CPU over 10 s                                      <= 1 % of a core
  the embedded world (the default, no server named) against --offline:
      exec to the driver's first reply                                  median <= 20 ms above --offline
      peak resident memory of a headless session                        <= 10 MB above --offline

Usage: bench/process_bench.py [path/to/quibbly] [--runs N] [--content | --million]

Every server here is on 127.0.0.1 (the content server is a thread of this script; the command
server is a closed port, so the check-in fails at once and the title follows). The window
measures use the windowed backend's measuring hook: with QUIBBLY_FIRST_FRAME_EXIT set, the
first presented frame writes "quibbly: first frame presented" to standard error and ends the
program. Xvfb is started here on a free display and stopped at the end; without Xvfb the
window measures are skipped, and without `love` the comparison is.
"""
import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLOSED = "127.0.0.1:9"  # nothing listens there: every command fails at once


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


def spread(values):
    return "min %.1f, max %.1f, %d runs" % (min(values), max(values), len(values))


class Driver:
    """The game's driver over pipes: one JSON line out, one JSON line back."""

    def __init__(self, binary, docs, servers=(CLOSED, CLOSED), env=None):
        # servers None: the default start, with the embedded world.
        flags = [] if servers is None else ["--command-server", servers[0], "--content-server", servers[1]]
        self.p = subprocess.Popen([binary, "--headless", "--driver", "--documents", docs] + flags,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)

    def send(self, cmd):
        self.p.stdin.write((json.dumps(cmd) + "\n").encode())
        self.p.stdin.flush()
        line = self.p.stdout.readline()
        if not line:
            raise RuntimeError("the driver ended on %r" % cmd)
        return json.loads(line)

    def quit_and_peak_rss_mb(self):
        # The game's own peak, read before it ends. Not the rusage of its end: Linux carries
        # into a program's ru_maxrss the peak of the memory it was started from, and a child
        # of this script starts as a copy of the script (300 MB and more once it has made a
        # large content), so that figure is the script's, not the game's.
        peak = peak_rss_mb(self.p.pid)
        self.p.stdin.write(b'{"cmd":"quit"}\n')
        self.p.stdin.close()
        self.p.stdout.read()
        self.p.wait()
        return peak


def peak_rss_mb(pid):
    """The peak resident memory of a running process so far (VmHWM), in MB."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    raise RuntimeError("no VmHWM for process %d" % pid)


def title_drawn_ms(binary, docs, servers=None):
    """Exec to the reply of the driver's draw of the title, as the game starts by default:
    with its embedded world, whose check-in reply takes real time (frames of 16 ms until the
    title has come; servers=(CLOSED, CLOSED): the check-in fails at once instead). The draw is
    what a screenshot shows, pictures included, without the PNG encoder's time (some 100 ms at
    640 x 960), which no player waits for. Gives the wall time and the CPU time of the game
    thread by then (the wall time is what a loaded machine spoils; work on other threads, such
    as loading libcurl, runs beside it)."""
    t0 = time.perf_counter()
    d = Driver(binary, docs, servers)
    for _ in range(500):
        if d.send({"cmd": "scene"})["scene"] == "scene_title":
            break
        d.send({"cmd": "advance", "ms": 16})
    d.send({"cmd": "advance", "ms": 100})
    r = d.send({"cmd": "draw"})
    t1 = time.perf_counter()
    cpu = game_thread_cpu_ms(d.p.pid)
    scene = d.send({"cmd": "scene"})["scene"]
    d.quit_and_peak_rss_mb()
    if not r.get("ok") or scene != "scene_title":
        raise RuntimeError("no title drawn: %r, scene %r" % (r, scene))
    return (t1 - t0) * 1000, cpu


def game_thread_cpu_ms(pid):
    """CPU time of a process's first thread (the game thread) so far, from the scheduler's
    nanosecond account."""
    with open("/proc/%d/schedstat" % pid) as f:
        return int(f.read().split()[0]) / 1e6


def loader_figures(binary, docs):
    """The dynamic loader's own account of a start: the shared objects it loads before main
    (LD_TRACE_LOADED_OBJECTS, as ldd) and its start-up time in cycles with its relocations
    (LD_DEBUG=statistics), for a driver that answers one command and quits."""
    env = dict(os.environ, LD_TRACE_LOADED_OBJECTS="1")
    listed = subprocess.run([binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    objects = sum(1 for line in listed.decode().splitlines() if line.strip() and "linux-vdso" not in line)
    runs = []
    for _ in range(7):
        p = subprocess.run([binary, "--headless", "--driver", "--documents", docs, "--command-server", CLOSED,
                            "--content-server", CLOSED], input=b'{"cmd":"quit"}\n', stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, env=dict(os.environ, LD_DEBUG="statistics"))
        figures = {}
        for line in p.stderr.decode(errors="replace").splitlines():
            words = line.split()
            if "total startup time in dynamic loader:" in line:
                figures.setdefault("cycles", int(words[-2]))
            elif "number of relocations:" in line:
                figures.setdefault("relocations", int(words[-1]))
        if "cycles" in figures:
            runs.append(figures)
    if not runs:
        return objects, None, None
    return objects, statistics.median(r["cycles"] for r in runs), statistics.median(r.get("relocations", 0) for r in runs)


def load_average():
    return "load average %.1f" % os.getloadavg()[0]


def headless_peak_rss_mb(binary, docs, shot, servers=None):
    """A session that starts (by default: with the embedded world, the check-in answered),
    runs 10 s of frames, takes a screenshot and lists what is shown."""
    d = Driver(binary, docs, servers)
    for c in ({"cmd": "wait_network", "max_ms": 2000}, {"cmd": "advance", "ms": 10000}, {"cmd": "screenshot", "path": shot}, {"cmd": "texts"},
              {"cmd": "images"}, {"cmd": "tree"}):
        if not d.send(c).get("ok"):
            raise RuntimeError("session failed at %r" % c)
    return d.quit_and_peak_rss_mb()


def generated_content(people):
    """People of the usual shape: a name, two truths and five lies (some 287 bytes each)."""
    celebs = []
    for i in range(people):
        celebs.append({"name": "Person number %d" % i,
                       "truths": ["A true statement about them.", "Another true statement."],
                       "lies": ["This person once did thing %d somewhere far away." % l for l in range(5)]})
    return json.dumps({"celebs": celebs}, separators=(",", ":")).encode()


def packaged_shape_content(lies):
    """The packaged celebrities again and again under numbered names, indented as the packaged
    file is (the content server sends that file as it is), until there are `lies` lies. Their
    photo addresses point at a closed port on 127.0.0.1, in as many characters."""
    with open(os.path.join(ROOT, "assets", "master.jsp"), encoding="utf-8") as f:
        packaged = json.load(f)["celebs"]
    celebs, count, i = [], 0, 0
    while count < lies:
        p = dict(packaged[i % len(packaged)])
        p["name"] = "%s %d" % (p["name"], i // len(packaged))
        if "picurl" in p:
            p["picurl"] = p["picurl"].replace("https://commons.wikimedia.org", "http://127.0.0.1:9/commons/wk")
        p["lies"] = p.get("lies", [])[:lies - count]
        count += len(p["lies"])
        celebs.append(p)
        i += 1
    return json.dumps({"celebs": celebs}, indent=2, ensure_ascii=False).encode(), len(celebs)


SERVER_SCRIPT = r"""
import http.server, sys, time
body = open(sys.argv[1], "rb").read()
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if not self.path.startswith("/quibbly/master.jsp"):
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()
        print("sent %.6f" % time.time(), flush=True)
    def log_message(self, *args):
        pass
httpd = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print("listening %d" % httpd.server_address[1], flush=True)
httpd.serve_forever()
"""


class ContentServer:
    """Serves one content file on 127.0.0.1 from a process of its own (so it takes nothing from
    the driver's timing) and notes when each reply was sent, in wall-clock seconds."""

    def __init__(self, body, work):
        path = os.path.join(work, "master.jsp")
        with open(path, "wb") as f:
            f.write(body)
        self.p = subprocess.Popen([sys.executable, "-c", SERVER_SCRIPT, path], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL)
        line = self.p.stdout.readline().split()
        self.address = "127.0.0.1:%d" % int(line[1])
        self.sent_at = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.p.stdout:
            if line.startswith(b"sent "):
                self.sent_at.append(float(line.split()[1]))

    def stop(self):
        self.p.terminate()
        self.p.wait()


def content_load(binary, docs, body, lies):
    """Title, Celebrities, then one frame at a time until the play screen shows its question.
    Gives the longest frame after the tap (the game's time for each frame, as the driver
    reports it), the time from the reply's last byte to the end of the frame showing the play
    screen, the session's peak RSS, the game's CPU
    time (every thread) from the tap to the play screen, and the peak RSS before the tap."""
    server = ContentServer(body, os.path.dirname(docs))
    try:
        # Background jobs take real time, as in a window (the driver otherwise waits for them
        # in each frame, which keeps scripts exact but would put the build inside one frame).
        d = Driver(binary, docs, (CLOSED, server.address), dict(os.environ, QUIBBLY_BACKGROUND_REAL_TIME="1"))
        d.send({"cmd": "advance", "ms": 500})
        before = peak_rss_mb(d.p.pid)
        cpu_start = cpu_ticks(d.p.pid)
        if not d.send({"cmd": "tap", "image": "images/btn_celebrities_516x117.png"}).get("ok"):
            raise RuntimeError("no Celebrities button on the title")
        frames = []
        reached = None
        start = time.perf_counter()
        while time.perf_counter() < start + 60:
            # One frame of 16 ms every 16 ms of real time, as a window would run them, so the
            # loader's time-out (virtual time) keeps pace with the transfer and the build.
            t0 = time.perf_counter()
            wall0 = time.time()
            # The game's own time for the frame (the round trip also holds the driver's wait for
            # the saves to reach the disk, the 36 MB cache among them, which a window never waits for).
            reply = d.send({"cmd": "advance", "ms": 16, "timing": True})
            frames.append(reply.get("real_ms", (time.perf_counter() - t0) * 1000))
            if d.send({"cmd": "scene"})["scene"] == "scene_game":
                reached = wall0 + frames[-1] / 1000.0  # the end of the frame that showed it
                cpu_ms = (cpu_ticks(d.p.pid) - cpu_start) * 1000.0 / os.sysconf("SC_CLK_TCK")
                break
            left = t0 + 0.016 - time.perf_counter()
            if left > 0:
                time.sleep(left)
        listed = d.send({"cmd": "state"})["state"]["lie"]["celebLiesNotYetIdentified"]
        if listed < lies:
            raise RuntimeError("the play screen came with %d lies listed, not the reply's %d" % (listed, lies))
        second = None
        if reached is not None:
            # The first load's peak, before the second load adds its own.
            rss = peak_rss_mb(d.p.pid)
            frame, to_play = second_tap_frame(d)
            second = (frame, d.quit_and_peak_rss_mb(), to_play)
        else:
            rss = d.quit_and_peak_rss_mb()
        for _ in range(100):  # the server's line may still be on its way
            if server.sent_at:
                break
            time.sleep(0.01)
    finally:
        server.stop()
    if reached is None or not server.sent_at:
        raise RuntimeError("the play screen never came")
    return max(frames), (reached - server.sent_at[0]) * 1000, rss, cpu_ms, before, second


def second_tap_frame(d):
    """Back to the title and Celebrities again: within the cache's time the list comes from
    "celebs.txt", read and built by a background job while frames go on. Gives the longest of
    the tap (its round trip, the game's handling of it being the frame's) and the frames after
    it until the play screen, and the real time from the tap to the end of the frame that
    showed the play screen."""
    for _ in range(10):
        d.send({"cmd": "advance", "ms": 500})
        shown = d.send({"cmd": "scene"})
        if shown["scene"] == "scene_title":
            break
        if shown.get("popups"):
            # The first play's instructions: the back key closes them.
            d.send({"cmd": "key", "name": "back", "phase": "down"})
            d.send({"cmd": "key", "name": "back", "phase": "up"})
        else:
            d.send({"cmd": "tap", "image": "images/back_107x96.png"})
    else:
        raise RuntimeError("the play screen did not go back to the title")
    d.send({"cmd": "advance", "ms": 1000})  # the title's entrance
    t0 = time.perf_counter()
    if not d.send({"cmd": "tap", "image": "images/btn_celebrities_516x117.png"}).get("ok"):
        raise RuntimeError("no Celebrities button on the title the second time")
    frames = [(time.perf_counter() - t0) * 1000]
    start = time.perf_counter()
    while time.perf_counter() < start + 60:
        # Paced as in content_load: one frame of 16 ms every 16 ms of real time.
        t1 = time.perf_counter()
        reply = d.send({"cmd": "advance", "ms": 16, "timing": True})
        frames.append(reply["real_ms"])
        if d.send({"cmd": "scene"})["scene"] == "scene_game":
            return max(frames), (t1 - t0) * 1000 + frames[-1]
        left = t1 + 0.016 - time.perf_counter()
        if left > 0:
            time.sleep(left)
    raise RuntimeError("the second Celebrities never reached the play screen")


TOGGLES = {
    "images/checkmark_unselected_110.png": "check",
    "images/checkmark_selected_110.png": "check",
    "images/x_unselected_110.png": "cross",
    "images/x_selected_110.png": "cross",
}


def session_frames(binary, docs, questions=40):
    """A scripted session headless with every changed frame drawn (QUIBBLY_DRAW_EVERY_FRAME):
    title, Celebrities, How to Play, then `questions` answered right, each through its toggles
    and Submit!, the rating prompt put off when it comes. Every frame is one advance of 16 ms
    timed on its own (the driver's round trip included), one every 16 ms of real time, with the
    background jobs (saves, content builds) taking the real time they take beside the frames,
    as in a window. Gives the frame times in ms, and each frame's CPU time on the game thread
    (which a loaded machine does not inflate)."""
    d = Driver(binary, docs, env=dict(os.environ, QUIBBLY_DRAW_EVERY_FRAME="1", QUIBBLY_BACKGROUND_REAL_TIME="1"))
    frames = []
    cpu = []

    def run(ms):
        for _ in range(max(1, int(ms // 16))):
            t0 = time.perf_counter()
            r = d.send({"cmd": "advance", "ms": 16, "cpu": True})
            frames.append((time.perf_counter() - t0) * 1000)
            cpu.append(r.get("cpu_ms", 0.0))
            left = t0 + 0.016 - time.perf_counter()
            if left > 0:
                time.sleep(left)

    def tap(**where):
        if not d.send(dict(cmd="tap", **where)).get("ok"):
            raise RuntimeError("nothing to tap at %r" % where)

    # The driver answers once the program has started: the frames timed below are the game's,
    # not the start's (exec to the title has its own measure).
    d.send({"cmd": "scene"})
    run(500)
    tap(image="images/btn_celebrities_516x117.png")
    run(2500)
    for _ in range(400):  # the content loads beside the frames
        if d.send({"cmd": "scene"})["scene"] == "scene_game":
            break
        run(16)
    run(500)
    if "popup_instructions_playing" in d.send({"cmd": "scene"}).get("popups", []):
        tap(text="Ok, Let's Play!")
        run(500)
    def put_off_rating():
        # Every twelfth question asks for a rating: put off.
        texts = [t["text"] for t in d.send({"cmd": "texts"})["texts"]]
        if "Yes!" in texts:
            tap(text="Yes!")
            run(100)
            texts = [t["text"] for t in d.send({"cmd": "texts"})["texts"]]
        if "Later" in texts:
            tap(text="Later")
            run(300)

    for n in range(questions):
        put_off_rating()
        q = None
        for _ in range(400):  # the pause after an answer, longer after a streak bonus
            q = d.send({"cmd": "state"})["state"].get("currentQuestion")
            if q:
                break
            run(16)
        put_off_rating()
        if not q:
            raise RuntimeError("no question at answer %d: %r, %r" % (n + 1, d.send({"cmd": "scene"}),
                                                                    d.send({"cmd": "texts"})))
        toggles = [i for i in d.send({"cmd": "images"})["images"] if i["file"] in TOGGLES and i["alpha"] > 0.01]
        rows = sorted({round(i["y"]) for i in toggles})
        if len(rows) != 3:
            raise RuntimeError("%d rows of toggles at answer %d" % (len(rows), n + 1))
        for row, y in enumerate(rows, 1):
            want = "cross" if row == q["answer"] else "check"
            for i in toggles:
                if round(i["y"]) == y and TOGGLES[i["file"]] == want and "_selected" not in i["file"]:
                    tap(x=i["x"], y=i["y"])
            run(48)
        run(300)
        tap(text="Submit!")
        run(1000)
    identified = d.send({"cmd": "state"})["state"]["lie"]["numberCelebLiesIdentified"]
    d.quit_and_peak_rss_mb()
    if identified < questions:
        raise RuntimeError("%d of %d answers taken" % (identified, questions))
    return frames, cpu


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


def time_to_line(argv, env, marker, cwd=None):
    t0 = time.perf_counter()
    p = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         env=env, cwd=cwd)
    elapsed = None
    for line in p.stderr:
        if marker in line:
            elapsed = (time.perf_counter() - t0) * 1000
            break
    p.stderr.close()
    try:
        p.wait(timeout=10)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
    if elapsed is None:
        raise RuntimeError("%s never said %r (exit code %s)" % (argv[0], marker, p.returncode))
    return elapsed


def window_env(display, renderer):
    return dict(os.environ, DISPLAY=display, SDL_RENDER_DRIVER=renderer)


def title_presented_ms(binary, docs, display, renderer):
    env = dict(window_env(display, renderer), QUIBBLY_FIRST_FRAME_EXIT="1")
    return time_to_line([binary, "--documents", docs, "--command-server", CLOSED, "--content-server", CLOSED],
                        env, b"first frame presented")


LOVE_MAIN = """
local picture, drawn
function love.load() picture = love.graphics.newImage("picture.jpg") end
function love.draw() love.graphics.draw(picture, 0, 0) drawn = true end
function love.update()
  if drawn then io.stderr:write("presented\\n") io.stderr:flush() love.event.quit() end
end
"""
LOVE_CONF = """
function love.conf(t) t.window.width = 640 t.window.height = 960 t.window.title = "one picture" end
"""


def love_game(work):
    game = os.path.join(work, "love_one_picture")
    os.makedirs(game, exist_ok=True)
    with open(os.path.join(game, "main.lua"), "w") as f:
        f.write(LOVE_MAIN)
    with open(os.path.join(game, "conf.lua"), "w") as f:
        f.write(LOVE_CONF)
    shutil.copy(os.path.join(ROOT, "assets", "images", "background_720x1280.jpg"), os.path.join(game, "picture.jpg"))
    return game


def love_presented_ms(game, display):
    # LOVE draws with OpenGL whatever SDL's render driver says.
    return time_to_line(["love", game], dict(os.environ, DISPLAY=display), b"presented")


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def idle_cpu_percent(binary, docs, display, renderer, xvfb_pid, seconds=10):
    p = subprocess.Popen([binary, "--documents", docs, "--command-server", CLOSED, "--content-server", CLOSED],
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         env=window_env(display, renderer))
    try:
        time.sleep(3)  # the title settles
        if p.poll() is not None:
            raise RuntimeError("the window ended early (exit code %s)" % p.returncode)
        g0, x0, t0 = cpu_ticks(p.pid), cpu_ticks(xvfb_pid), time.perf_counter()
        time.sleep(seconds)
        g1, x1, t1 = cpu_ticks(p.pid), cpu_ticks(xvfb_pid), time.perf_counter()
    finally:
        p.terminate()
        try:
            p.wait(timeout=10)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
    hz = os.sysconf("SC_CLK_TCK")
    return (g1 - g0) * 100.0 / hz / (t1 - t0), (x1 - x0) * 100.0 / hz / (t1 - t0)


def window_measures(binary, docs, work, runs):
    xvfb, display = start_xvfb()
    if not xvfb:
        print("window measures: SKIPPED (Xvfb not available)")
        return
    try:
        have_love = shutil.which("love") is not None
        game = love_game(work) if have_love else None
        for renderer in ("opengl", "software"):
            title_presented_ms(binary, docs, display, renderer)  # warm-up
            ours = [title_presented_ms(binary, docs, display, renderer) for _ in range(runs)]
            m = statistics.median(ours)
            if have_love:
                love_presented_ms(game, display)
                theirs = [love_presented_ms(game, display) for _ in range(runs)]
                lm = statistics.median(theirs)
                print("window, %s renderer: exec to the title presented median %.1f ms (%s); LOVE 11.4 with one picture "
                      "median %.1f ms (%s); ratio %.2f (%s)   budget: ratio <= 0.8   %s"
                      % (renderer, m, spread(ours), lm, spread(theirs), m / lm, load_average(), verdict(m / lm, 0.8)))
            else:
                print("window, %s renderer: exec to the title presented median %.1f ms (%s); LOVE comparison SKIPPED "
                      "(love is not installed)" % (renderer, m, spread(ours)))
            game_cpu, x_cpu = idle_cpu_percent(binary, docs, display, renderer, xvfb.pid)
            print("window, %s renderer: idle title over 10 s: %.2f %% of a core (X server %.2f %%)   budget: <= 1 %%   %s"
                  % (renderer, game_cpu, x_cpu, verdict(game_cpu, 1.0)))
    finally:
        xvfb.terminate()
        xvfb.wait()


def first_reply_ms(binary, docs, flags=()):
    """Exec to the driver's first reply (the command waits on stdin), with no server flag."""
    t0 = time.perf_counter()
    p = subprocess.Popen([binary, "--headless", "--driver", "--documents", docs] + list(flags),
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    p.stdin.write(b'{"cmd":"scene"}\n')
    p.stdin.flush()
    line = p.stdout.readline()
    t1 = time.perf_counter()
    p.stdin.write(b'{"cmd":"quit"}\n')
    p.stdin.close()
    p.wait()
    if not json.loads(line).get("ok"):
        raise RuntimeError("driver answered %r" % line)
    return (t1 - t0) * 1000


def session_peak_rss_mb(binary, docs, shot, flags=()):
    commands = [{"cmd": "wait_network", "max_ms": 2000}, {"cmd": "advance", "ms": 10000},
                {"cmd": "screenshot", "path": shot}, {"cmd": "texts"}, {"cmd": "images"}, {"cmd": "tree"}]
    p = subprocess.Popen([binary, "--headless", "--driver", "--documents", docs] + list(flags),
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    replies = []
    for c in commands:
        p.stdin.write((json.dumps(c) + "\n").encode())
        p.stdin.flush()
        replies.append(json.loads(p.stdout.readline() or b"{}"))
    peak = peak_rss_mb(p.pid)  # before the end, as in Driver.quit_and_peak_rss_mb
    p.stdin.write(b'{"cmd":"quit"}\n')
    p.stdin.close()
    p.stdout.read()
    p.stdout.close()
    p.wait()
    if not all(r.get("ok") for r in replies):
        raise RuntimeError("session failed: %r" % replies)
    return peak


def embedded_world(binary, work, runs):
    """The game with its embedded world (no server named) against --offline, in alternating
    runs over documents directories of their own; a first launch makes the world's database."""
    world_docs = os.path.join(work, "world-documents")
    offline_docs = os.path.join(work, "offline-documents")
    new_world = first_reply_ms(binary, world_docs)
    first_reply_ms(binary, offline_docs, ["--offline"])
    world, offline = [], []
    for _ in range(runs):
        offline.append(first_reply_ms(binary, offline_docs, ["--offline"]))
        world.append(first_reply_ms(binary, world_docs))
    mw, mo = statistics.median(world), statistics.median(offline)
    print("exec to the driver's first reply, embedded world: median %.1f ms (%s), --offline: median %.1f ms (%s);"
          " above --offline: %.1f ms   budget: <= 20 ms above   %s"
          % (mw, spread(world), mo, spread(offline), mw - mo, verdict(mw - mo, 20)))
    print("  (a first launch, which makes the world's database and its sandbox friends: %.1f ms)" % new_world)
    rw = session_peak_rss_mb(binary, world_docs, os.path.join(work, "shot-world.png"))
    ro = session_peak_rss_mb(binary, offline_docs, os.path.join(work, "shot-offline.png"), ["--offline"])
    print("peak RSS of a headless session, embedded world: %.1f MB, --offline: %.1f MB; above --offline: %.1f MB"
          "   budget: <= 10 MB above   %s" % (rw, ro, rw - ro, verdict(rw - ro, 10)))


def content_measures(binary, work, runs):
    for people, rss_budget in ((100000, 120), (10000, 50)):
        body = generated_content(people)
        results = []
        for _ in range(max(1, min(runs, 3))):
            load_docs = tempfile.mkdtemp(dir=work)
            results.append(content_load(binary, load_docs, body, people * 5))
        frame = statistics.median(r[0] for r in results)
        first = statistics.median(r[1] for r in results)
        peak = statistics.median(r[2] for r in results)
        cpu = statistics.median(r[3] for r in results)
        before = statistics.median(r[4] for r in results)
        load = os.getloadavg()[0]
        print("%d people (%.1f MB) from the content server: longest frame while loading median %.1f ms (%s)"
              "   budget: <= 16 ms   %s" % (people, len(body) / 1e6, frame, spread([r[0] for r in results]),
                                             verdict(frame, 16)))
        print("%d people: reply to the first question median %.0f ms (%s)   budget: <= 500 ms   %s"
              % (people, first, spread([r[1] for r in results]), verdict(first, 500)))
        print("%d people: peak RSS median %.1f MB (%s; %.1f MB before the tap)   budget: <= %d MB   %s"
              % (people, peak, spread([r[2] for r in results]), before, rss_budget, verdict(peak, rss_budget)))
        print("%d people: the game's CPU time from the tap to the first question median %.0f ms (%s);"
              " load average %.1f" % (people, cpu, spread([r[3] for r in results]), load))
        second = statistics.median(r[5][0] for r in results)
        print("%d people: a second Celebrities (from \"celebs.txt\"): longest frame median %.1f ms (%s)"
              "   budget: <= 16 ms   %s; the tap to the play screen median %.0f ms; peak RSS after it median"
              " %.1f MB; load average %.1f"
              % (people, second, spread([r[5][0] for r in results]), verdict(second, 16),
                 statistics.median(r[5][2] for r in results), statistics.median(r[5][1] for r in results),
                 os.getloadavg()[0]))
    million_lies(binary, work, runs)


def million_lies(binary, work, runs):
    """A million lies in the packaged shape, the reply the cap is sized for. No budget: the
    figures say what a reply of that size costs."""
    lies = 1000000
    body, people = packaged_shape_content(lies)
    results = []
    for _ in range(max(1, min(runs, 2))):
        results.append(content_load(binary, tempfile.mkdtemp(dir=work), body, lies))
    load = os.getloadavg()[0]
    print("a million lies in the packaged shape (%d people, %.1f MB) from the content server: longest frame while"
          " loading median %.1f ms (%s)   no budget (frames over 16 ms: %s)"
          % (people, len(body) / 1e6, statistics.median(r[0] for r in results), spread([r[0] for r in results]),
             "none" if max(r[0] for r in results) <= 16 else "some"))
    print("a million lies: reply to the first question median %.0f ms (%s); peak RSS median %.1f MB (%s; %.1f MB"
          " before the tap); the game's CPU time from the tap to the first question median %.0f ms; load average %.1f"
          "   no budget" % (statistics.median(r[1] for r in results), spread([r[1] for r in results]),
                            statistics.median(r[2] for r in results), spread([r[2] for r in results]),
                            statistics.median(r[4] for r in results), statistics.median(r[3] for r in results), load))
    print("a million lies: a second Celebrities (from \"celebs.txt\"): longest frame median %.1f ms (%s); the tap"
          " to the play screen median %.0f ms; peak RSS after it median %.1f MB; load average %.1f   no budget"
          % (statistics.median(r[5][0] for r in results), spread([r[5][0] for r in results]),
             statistics.median(r[5][2] for r in results), statistics.median(r[5][1] for r in results),
             os.getloadavg()[0]))


def main():
    args = sys.argv[1:]
    runs = 15
    if "--runs" in args:
        runs = int(args[args.index("--runs") + 1])
        del args[args.index("--runs"):args.index("--runs") + 2]
    # --content: the content measures alone.
    content_only = "--content" in args
    # --million: the million-lie figures alone.
    million_only = "--million" in args
    args = [a for a in args if a not in ("--content", "--million")]
    binary = find_binary(args)
    work = tempfile.mkdtemp(prefix="quibbly_process_bench_")
    try:
        docs = os.path.join(work, "documents")
        shot = os.path.join(work, "shot.png")
        title_drawn_ms(binary, docs)  # warms the page cache and makes the documents directory
        if content_only:
            content_measures(binary, work, runs)
            return 0
        if million_only:
            million_lies(binary, work, runs)
            return 0
        title_drawn_ms(binary, docs, (CLOSED, CLOSED))
        for servers, how in ((None, "as started by default, with the embedded world"),
                             ((CLOSED, CLOSED), "with no server answering (--command-server 127.0.0.1:9)")):
            drawn = [title_drawn_ms(binary, docs, servers) for _ in range(runs)]
            titles = sorted(w for w, _ in drawn)
            cpus = sorted(c for _, c in drawn)
            m = statistics.median(titles)
            print("exec to the title drawn headless, %s: median %.1f ms (%s; CPU of the game thread by then median"
                  " %.1f ms, %s)   budget: median <= 30 ms   %s"
                  % (how, m, spread(titles), statistics.median(cpus), load_average(), verdict(m, 30)))
        objects, cycles, relocations = loader_figures(binary, docs)
        if cycles is None:
            print("dynamic loader: %d shared objects before main; no LD_DEBUG statistics" % objects)
        else:
            print("dynamic loader: %d shared objects before main, start-up median %.1f M cycles, %d symbol relocations"
                  % (objects, cycles / 1e6, relocations))

        frames, cpu = session_frames(binary, os.path.join(work, "session-documents"))
        first_wall, first_cpu = frames[0], cpu[0]
        frames, cpu = sorted(frames), sorted(cpu)
        over = sum(1 for f in frames if f > 16)
        load = os.getloadavg()[0]
        print("scripted 40-question session, every frame drawn: longest frame %.1f ms, median %.2f ms, p99 %.2f ms,"
              " %d of %d frames over 16 ms   budget: none over 16 ms   %s   (load average %.1f)"
              % (frames[-1], statistics.median(frames), frames[len(frames) * 99 // 100], over, len(frames),
                 verdict(over, 0), load))
        print("  frame 0 (the splash's first draw): %.1f ms, %.1f ms of the game thread's CPU   budget: <= 16 ms   %s"
              % (first_wall, first_cpu, verdict(first_wall, 16)))
        cpu_over = sum(1 for f in cpu if f > 16)
        print("  the same frames in the game thread's CPU time: longest %.1f ms, median %.2f ms, p99 %.2f ms,"
              " %d over 16 ms   %s" % (cpu[-1], statistics.median(cpu), cpu[len(cpu) * 99 // 100], cpu_over,
                                       verdict(cpu_over, 0)))

        rss = headless_peak_rss_mb(binary, docs, shot)
        closed = headless_peak_rss_mb(binary, docs, shot, (CLOSED, CLOSED))
        print("peak RSS of a headless session as started by default (10 s of frames, a screenshot, texts, images,"
              " tree): %.1f MB (%.1f MB with no server answering)   budget: <= 30 MB   %s"
              % (rss, closed, verdict(rss, 30)))

        embedded_world(binary, work, runs)

        content_measures(binary, work, runs)

        window_measures(binary, docs, work, runs)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
