"""Helpers of the friends' end-to-end tests: a quibbly-server on a free loopback port and
games driven through the driver, each pointed at it under a sandbox player's name.

Standard library only. Every wait is bounded in time.
"""
import json
import os
import select
import subprocess

TOGGLES = {
    "images/checkmark_unselected_110.png": "check",
    "images/checkmark_selected_110.png": "check",
    "images/x_unselected_110.png": "cross",
    "images/x_selected_110.png": "cross",
}
PICKER_CHECKS = ("images/checkmark_selected_110.png", "images/checkmark_unselected_110.png")


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


class Server:
    """quibbly-server --listen 127.0.0.1:0 --data DIR; address is HOST:PORT from its first line."""

    def __init__(self, binary, data_dir):
        check(os.path.exists(binary), "no quibbly-server beside the game: %s" % binary)
        os.makedirs(data_dir, exist_ok=True)
        self.proc = subprocess.Popen([binary, "--listen", "127.0.0.1:0", "--data", data_dir],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        ready, _, _ = select.select([self.proc.stdout], [], [], 20)
        check(ready, "quibbly-server said nothing within 20 s")
        line = self.proc.stdout.readline().strip()
        check(line.startswith("listening on 127.0.0.1:"), "quibbly-server's first line: %r" % line)
        self.address = line[len("listening on "):]

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait(timeout=10)


class Game:
    def __init__(self, binary, documents, server, player, extra=()):
        os.makedirs(documents, exist_ok=True)
        self.player = player
        self.proc = subprocess.Popen(
            [binary, "--headless", "--driver", "--documents", documents, "--server", server, "--player", player]
            + list(extra),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)

    def cmd(self, **request):
        self.proc.stdin.write(json.dumps(request) + "\n")
        self.proc.stdin.flush()
        ready, _, _ = select.select([self.proc.stdout], [], [], 60)
        check(ready, "%s: no answer to %r within 60 s" % (self.player, request))
        line = self.proc.stdout.readline()
        if not line:
            raise Failure("%s: the game ended while answering %r" % (self.player, request))
        return json.loads(line)

    def ok(self, **request):
        reply = self.cmd(**request)
        check(reply.get("ok"), "%s: %r failed: %r" % (self.player, request, reply))
        return reply

    def advance(self, ms):
        self.ok(cmd="advance", ms=ms)

    def settle(self, rounds=1):
        """Delivers what the server has answered and runs a few frames, rounds times."""
        for _ in range(rounds):
            self.ok(cmd="wait_network", max_ms=5000)
            self.advance(300)

    def tap_text(self, text):
        self.ok(cmd="tap", text=text)
        self.advance(300)

    def state(self):
        return self.ok(cmd="state")["state"]

    def scene(self):
        return self.ok(cmd="scene")

    def texts(self):
        return [t["text"] for t in self.ok(cmd="texts")["texts"]]

    def text_items(self):
        return self.ok(cmd="texts")["texts"]

    def images(self):
        return self.ok(cmd="images")["images"]

    def events(self):
        return [e["name"] for e in self.ok(cmd="events")["events"] if e.get("service") == "flurry"]

    def requests(self):
        return self.ok(cmd="requests")["requests"]

    def screenshot(self, path):
        self.ok(cmd="screenshot", path=path)

    def lives(self):
        return self.state()["lives"]

    def question(self):
        q = self.state()["currentQuestion"]
        check(q, "a current question")
        return q

    def quit(self):
        self.ok(cmd="quit")
        self.proc.wait(timeout=20)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=10)

    # The play screen.
    def rows(self):
        toggles = [i for i in self.images() if i["file"] in TOGGLES and i["alpha"] > 0.01]
        ys = sorted({round(i["y"]) for i in toggles})
        check(len(ys) == 3, "three rows of toggles on screen, found %d" % len(ys))
        out = []
        for y in ys:
            row = {"on": None}
            for i in toggles:
                if round(i["y"]) == y:
                    row[TOGGLES[i["file"]]] = (i["x"], i["y"])
                    if "_selected" in i["file"]:
                        row["on"] = TOGGLES[i["file"]]
            out.append(row)
        return out

    def answer(self, lie_row):
        for n, row in enumerate(self.rows(), 1):
            want = "cross" if n == lie_row else "check"
            if row["on"] != want:
                x, y = row[want]
                self.ok(cmd="tap", x=x, y=y)
        self.advance(50)
        self.ok(cmd="tap", text="Submit!")
        self.advance(100)

    # The friend picker: its rows are a check toggle (a small checkmark picture at the left)
    # and a name at the toggle's height.
    def _picker_checks(self):
        return [i for i in self.images() if i["file"] in PICKER_CHECKS and i["width"] <= 36 and i["x"] < 80]

    def picker_names(self):
        checks = self._picker_checks()
        names = []
        for t in self.text_items():
            if any(abs(t["y"] - c["y"]) < 8 and t["x"] > c["x"] for c in checks):
                names.append(t["text"])
        return names

    def toggle_picker_row(self, name):
        t = next(t for t in self.text_items() if t["text"] == name)
        c = next(c for c in self._picker_checks() if abs(t["y"] - c["y"]) < 8)
        self.ok(cmd="tap", x=c["x"], y=c["y"])
        self.advance(300)
