"""What the end-to-end tests share: a client of the game's driver, a quibbly-server on a free
loopback port, and the ways a player goes through the screens (playing a question, running
out of lives, logging in to the sandbox network, picking friends).

Standard library only. Every wait is bounded in count and time, and every address is on
127.0.0.1. Game time is the driver's virtual clock; the only real waits are the driver's
`wait_network` (bounded by its max_ms) and reading a reply (bounded by REPLY_TIMEOUT).
"""
import json
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import urllib.parse
import urllib.request

# Straight to the address asked, whatever proxy the environment names.
LOOPBACK = urllib.request.build_opener(urllib.request.ProxyHandler({}))

# A driver command answers within this many real seconds, or the game is taken as hung.
REPLY_TIMEOUT = 60

TOGGLES = {
    "images/checkmark_unselected_110.png": "check",
    "images/checkmark_selected_110.png": "check",
    "images/x_unselected_110.png": "cross",
    "images/x_selected_110.png": "cross",
}
PICKER_CHECKS = ("images/checkmark_selected_110.png", "images/checkmark_unselected_110.png")
LIFE_REQUEST = "Can you please send me a free life? I'll be sure to return the favor!"
LIFE_GIFT = "Here is a free life! Enjoy!"
CLOSE_BUTTON = "images/x_selected_orange_110.png"
BACK_BUTTON = "images/back_107x96.png"


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


def refused_port():
    """A local port with nothing listening on it: connections to it are refused."""
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def server_binary(game_binary):
    """quibbly-server as the build puts it, beside the game; None when this build has none."""
    path = os.path.join(os.path.dirname(os.path.abspath(game_binary)), "quibbly-server")
    return path if os.path.exists(path) else None


def form(body):
    return dict(urllib.parse.parse_qsl(body or "", keep_blank_values=True))


def command_name(request):
    """The command-server command a recorded request carries, or None."""
    if "/es/s/" not in request["url"]:
        return None
    if request["method"] == "POST":
        return form(request.get("body")).get("Command")
    return form(urllib.parse.urlsplit(request["url"]).query).get("Command")


def command(address, player, name, **fields):
    """Asks the command server at address, as the player (their `fb_utils` state: id and token),
    what it holds: a form POST to the game's POST address, the reply decoded."""
    body = {"Command": name, "fid": player["fb_id"], "ftok": player["fb_access_token"]}
    body.update(fields)
    request = urllib.request.Request("http://%s/es/s/CP" % address,
                                     data=urllib.parse.urlencode(body).encode(), method="POST")
    with LOOPBACK.open(request, timeout=10) as reply:
        return json.loads(reply.read().decode())


def find_group(node, name):
    """The first group of that name in a display tree (a popup names its group after its type)."""
    if node.get("name") == name:
        return node
    for c in node.get("children", []):
        hit = find_group(c, name)
        if hit:
            return hit
    return None


class Server:
    """quibbly-server --listen 127.0.0.1:0 --data DIR [extra]; `address` is its HOST:PORT."""

    def __init__(self, binary, data_dir, extra=()):
        check(binary and os.path.exists(binary), "no quibbly-server at %r" % binary)
        os.makedirs(data_dir, exist_ok=True)
        self.proc = subprocess.Popen([binary, "--listen", "127.0.0.1:0", "--data", data_dir] + list(extra),
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        ready, _, _ = select.select([self.proc.stdout], [], [], 20)
        if not ready:
            self.proc.kill()
            raise Failure("quibbly-server said nothing within 20 s")
        line = self.proc.stdout.readline().strip()
        if not line.startswith("listening on 127.0.0.1:"):
            self.proc.kill()
            raise Failure("quibbly-server's first line: %r" % line)
        self.address = line[len("listening on "):]

    def command(self, player, name, **fields):
        return command(self.address, player, name, **fields)

    def app_requests(self, player):
        reply = self.command(player, "Games_GetAppRequests", delete="false")
        check(reply.get("status") == 0, "the server's app requests: %r" % reply)
        return reply["apprequests"]

    def board(self, player, playee):
        """The entries of the playee's board among the player's leaderboards, or None."""
        reply = self.command(player, "Games_QuibblyGetResults")
        check(reply.get("status") == 0, "the server's leaderboards: %r" % reply)
        for b in reply.get("leaderboards", []):
            if b.get("UID_Playee") == playee:
                return b.get("entries", [])
        return None

    def stop(self):
        """SIGTERM, then the exit code (killed after 10 s)."""
        self.proc.terminate()
        try:
            return self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait(timeout=10)
            return None


class Game:
    """The game headless under the driver: `quibbly --headless --driver --documents DIR FLAGS`.

    `name` labels failures (two players in one test); `capture_stderr` keeps the console for
    quit() to return."""

    def __init__(self, binary, documents, *flags, name="game", capture_stderr=False, cwd=None):
        os.makedirs(documents, exist_ok=True)
        self.name = name
        self.documents = documents
        self.stderr = tempfile.TemporaryFile(mode="w+") if capture_stderr else None
        self.proc = subprocess.Popen(
            [binary, "--headless", "--driver", "--documents", documents] + list(flags),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=self.stderr if capture_stderr else subprocess.DEVNULL, text=True, cwd=cwd)

    @classmethod
    def player(cls, binary, documents, server, player, *flags):
        """A player on a running quibbly-server, logged in to its sandbox network as `player`."""
        return cls(binary, documents, "--server", server.address, "--player", player, *flags, name=player)

    # The driver.
    def cmd(self, **request):
        self.proc.stdin.write(json.dumps(request) + "\n")
        self.proc.stdin.flush()
        ready, _, _ = select.select([self.proc.stdout], [], [], REPLY_TIMEOUT)
        check(ready, "%s: no answer to %r within %d s" % (self.name, request, REPLY_TIMEOUT))
        line = self.proc.stdout.readline()
        if not line:
            raise Failure("%s: the game ended while answering %r" % (self.name, request))
        return json.loads(line)

    def ok(self, **request):
        reply = self.cmd(**request)
        check(reply.get("ok"), "%s: %r failed: %r" % (self.name, request, reply))
        return reply

    def advance(self, ms):
        self.ok(cmd="advance", ms=ms)

    def settle(self, rounds=1, ms=300, max_ms=5000):
        """Delivers what the network has answered and runs ms of frames, rounds times."""
        for _ in range(rounds):
            self.ok(cmd="wait_network", max_ms=max_ms)
            self.advance(ms)

    def until(self, what, cond, steps=60, ms=200):
        """Delivers the network and runs frames until cond() holds, at most `steps` times."""
        for _ in range(steps):
            if cond():
                return
            self.settle(ms=ms)
        raise Failure("%s: never %s (%r, %r)" % (self.name, what, self.scene(), self.texts()))

    def tap_text(self, text, ms=300):
        self.ok(cmd="tap", text=text)
        self.advance(ms)

    def tap_image(self, image, ms=300):
        self.ok(cmd="tap", image=image)
        self.advance(ms)

    def tap_at(self, x, y, ms=0):
        self.ok(cmd="tap", x=x, y=y)
        if ms:
            self.advance(ms)

    def key(self, name, ms=100):
        self.ok(cmd="key", name=name, phase="down")
        self.ok(cmd="key", name=name, phase="up")
        self.advance(ms)

    def state(self):
        return self.ok(cmd="state")["state"]

    def scene(self):
        return self.ok(cmd="scene")

    def scene_name(self):
        return self.scene()["scene"]

    def popups(self):
        return self.scene()["popups"]

    def text_items(self):
        return self.ok(cmd="texts")["texts"]

    def texts(self):
        return [t["text"] for t in self.text_items()]

    def shows(self, text):
        return text in self.texts()

    def images(self):
        return self.ok(cmd="images")["images"]

    def tree(self):
        return self.ok(cmd="tree")["tree"]

    def events(self):
        return [e["name"] for e in self.ok(cmd="events")["events"] if e.get("service") == "flurry"]

    def requests(self):
        return self.ok(cmd="requests")["requests"]

    def commands_sent(self, name):
        return [r for r in self.requests() if command_name(r) == name]

    def screenshot(self, path):
        self.ok(cmd="screenshot", path=path)

    def lives(self):
        return self.state()["lives"]

    def question(self):
        q = self.state()["currentQuestion"]
        check(q, "%s: a current question" % self.name)
        return q

    def fb(self):
        return self.state()["fb_utils"]

    def quit(self):
        """Ends the game through the driver; returns its console when captured."""
        self.ok(cmd="quit")
        code = self.proc.wait(timeout=30)
        check(code == 0, "%s: the game ended with exit code %r" % (self.name, code))
        if self.stderr is None:
            return None
        self.stderr.seek(0)
        return self.stderr.read()

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=10)

    # What a named group shows: the texts of the display tree under the first group of that
    # name (a popup names its group after its type), in tree order.
    def texts_under(self, group_name):
        def collect(node, out):
            if not node.get("visible", True) or node.get("alpha", 1) <= 0:
                return out
            if "text" in node:
                out.append(node["text"])
            for c in node.get("children", []):
                collect(c, out)
            return out

        root = find_group(self.tree(), group_name)
        return collect(root, []) if root else None

    # The play screen.
    def rows(self):
        """The three statement rows, top to bottom: {"check": (x, y), "cross": (x, y),
        "on": "check", "cross" or None}."""
        toggles = [i for i in self.images() if i["file"] in TOGGLES and i["alpha"] > 0.01 and i["width"] > 36]
        ys = sorted({round(i["y"]) for i in toggles})
        check(len(ys) == 3, "%s: three rows of toggles on screen, found %d" % (self.name, len(ys)))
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

    def answer(self, lie_row, submit_ms=100):
        """Crosses the given row (1-based), checks the others, submits. The enjoyment prompt,
        which comes every few questions shown (how many depends on what the network brought and
        when), is answered first as a player would: "Yes!", then "Later"."""
        if self.shows("Are you enjoying Quibbly?"):
            self.tap_text("Yes!", ms=100)
            self.tap_text("Later", ms=100)
        for n, row in enumerate(self.rows(), 1):
            want = "cross" if n == lie_row else "check"
            if row["on"] != want:
                x, y = row[want]
                self.tap_at(x, y)
        self.advance(50)
        self.tap_text("Submit!", ms=submit_ms)

    def open_celebrities(self):
        self.tap_image("images/btn_celebrities_516x117.png")
        self.settle()
        self.advance(2500)
        check(self.scene_name() == "scene_game", "%s: the play screen" % self.name)
        if "popup_instructions_playing" in self.popups():
            self.tap_text("Ok, Let's Play!")

    def run_out_of_lives(self):
        """Plays the current mode down to 0 lives: each question gives its two wrong answers
        (a wrong answer already judged is not taken again), then the right one moves on. Ends
        with a correct answer at 0 lives, which opens the lives popup over the next question."""
        for _ in range(30):
            q = self.question()
            for wrong in (q["answer"] % 3 + 1, (q["answer"] + 1) % 3 + 1):
                if self.lives() == 0:
                    break
                self.answer(wrong)
                self.advance(600)
            if self.lives() == 0:
                break
            self.answer(q["answer"])
            self.advance(1100)
        check(self.lives() == 0, "%s: no lives left" % self.name)
        self.answer(self.question()["answer"])
        self.settle()
        self.advance(1100)
        self.settle()
        check("popup_ool" in self.popups(), "%s: the lives popup: %r" % (self.name, self.scene()))
        check("Out of lives!" in self.texts(), "%s: Out of lives!" % self.name)

    # The sandbox network.
    def log_in(self):
        """Logs in from the title screen's Leaderboards button (Connect!, the sandbox sheet's
        Log in), then goes back to the title screen from the leaderboard list."""
        self.until("the title screen", lambda: self.scene_name() == "scene_title")
        self.tap_image("images/btn_leaderboards_410x93.png", ms=200)
        self.tap_text("Connect!")
        self.settle()
        check("Sandbox network" in self.texts(), "%s: the sandbox login sheet: %r" % (self.name, self.texts()))
        self.tap_text("Log in")
        self.until("the leaderboard list after the login", lambda: self.scene_name() == "scene_leaderboard_menu")
        check(self.fb().get("fb_id", "").isdigit(), "%s: a user id after the login" % self.name)
        self.tap_image(BACK_BUTTON)
        self.settle()
        check(self.scene_name() == "scene_title", "%s: back on the title screen" % self.name)

    # The friend picker, read from the display tree: each row of its list (a "tableRow" group
    # under the picker's group) holds a check toggle and a name. The screens behind the picker
    # show texts at the same heights, so only the picker's own rows count.
    def picker_rows(self):
        """[{"name", "checked", "x", "y"}] of the rows drawn, top to bottom; (x, y) is the
        toggle's centre in content units (the positions of the groups on the way added up: none
        of them is scaled). The list draws only the rows in view: eight fit, which is as many
        friends as these tests' servers give."""
        rows = []

        def walk(node, ox, oy, row):
            x, y = ox + node["x"], oy + node["y"]
            if node.get("name") == "tableRow":
                row = {"name": None, "checked": None, "x": None, "y": None}
                rows.append(row)
            if row is not None and "text" in node:
                row["name"] = node["text"]
            if row is not None and node.get("file") in PICKER_CHECKS:
                row["checked"] = node["file"] == "images/checkmark_selected_110.png"
                row["x"], row["y"] = x, y
            for c in node.get("children", []):
                walk(c, x, y, row)

        popup = find_group(self.tree(), "fb_askfriends_popup")
        check(popup is not None, "%s: the friend picker is open" % self.name)
        walk(popup, 0, 0, None)
        return [r for r in rows if r["name"] is not None]

    def picker_names(self):
        return [r["name"] for r in self.picker_rows()]

    def picker_checked(self):
        return {r["name"]: r["checked"] for r in self.picker_rows()}

    def toggle_picker_row(self, name):
        row = next(r for r in self.picker_rows() if r["name"] == name)
        self.tap_at(row["x"], row["y"], ms=300)

    def pick_only(self, names):
        """Leaves exactly `names` checked in the open picker."""
        for name, on in self.picker_checked().items():
            if on != (name in names):
                self.toggle_picker_row(name)
        checked = sorted(n for n, on in self.picker_checked().items() if on)
        check(checked == sorted(names), "%s: only %r checked in the picker, found %r" % (self.name, names, checked))

    def ask_friends_for_a_life(self, friend_names):
        """From the lives popup: Ask Friends, the picker with only `friend_names` checked, its Ask
        Friends, then Send in the requests dialog. Returns the recipients' ids the dialog sent."""
        self.tap_text("Ask Friends")
        self.settle()
        check(self.popups()[-1] == "fb_askfriends_popup", "%s: the friend picker: %r" % (self.name, self.scene()))
        names = self.picker_names()
        for n in friend_names:
            check(n in names, "%s: %s in the picker: %r" % (self.name, n, names))
        self.pick_only(friend_names)
        self.tap_text("Ask Friends")  # the picker's button, above the lives popup's
        self.settle()
        texts = self.texts()
        check("Send" in texts and LIFE_REQUEST in texts, "%s: the life request's dialog: %r" % (self.name, texts))
        for n in friend_names:
            check(any(n in t for t in texts), "%s: %s among the dialog's recipients: %r" % (self.name, n, texts))
        sent = len(self.requests())
        self.tap_text("Send")
        self.settle()
        check("Sent" in self.texts(), "%s: the Sent toast: %r" % (self.name, self.texts()))
        posted = [r for r in self.requests()[sent:] if r["url"].endswith("/sandbox/apprequests")]
        check(len(posted) == 1, "%s: one app request sent: %r" % (self.name, posted))
        return form(posted[0]["body"])["to"].split(",")

    # Quizzes about the players.
    def open_friends_menu(self):
        """The title screen's Friends button (logged in): the templates load, the menu opens."""
        self.tap_image("images/btn_friends_516x118.png")
        self.until("the friends menu", lambda: "popup_friends_menu" in self.popups())
        self.advance(500)

    def template_rows(self):
        """The quiz-making screen's choices, top to bottom: {"check": (x, y), "cross": (x, y),
        "on": "check", "cross" or None}."""
        rows = {}
        for i in self.images():
            kind = TOGGLES.get(i["file"])
            if kind and i["alpha"] > 0.01:
                row = rows.setdefault(round(i["y"]), {"on": None})
                row[kind] = (i["x"], i["y"])
                if "_selected" in i["file"]:
                    row["on"] = kind
        return [rows[y] for y in sorted(rows)]

    def save_template(self, truths):
        """Marks the shown choices (a check for the first `truths`, a cross for the rest), saves,
        and waits for the reply; returns the statements saved as (text, truth)."""
        check(self.scene_name() == "scene_template", "%s: the quiz-making screen" % self.name)
        rows = self.template_rows()
        check(len(rows) >= 2, "%s: a template with choices: %r" % (self.name, rows))
        for n, row in enumerate(rows):
            want = "check" if n < truths else "cross"
            if row["on"] != want:
                self.tap_at(*row[want], ms=50)
        before = len(self.state()["template"]["templatesCompleted"])
        sent = len(self.requests())
        self.tap_text("Save")
        self.until("the facts saved",
                   lambda: len(self.state()["template"]["templatesCompleted"]) == before + 1)
        saves = [r for r in self.requests()[sent:] if command_name(r) == "Games_QuibblySaveFacts"]
        check(len(saves) == 1, "%s: one Games_QuibblySaveFacts: %r" % (self.name, saves))
        pairs = urllib.parse.parse_qsl(saves[0]["body"], keep_blank_values=True)
        facts = [v for k, v in pairs if k == "facts"]
        marks = [v == "1" for k, v in pairs if k == "truths"]
        check(len(facts) == len(rows) and len(marks) == len(rows), "%s: every shown choice saved" % self.name)
        self.advance(900)  # the next template follows 800 ms after the reply
        return list(zip(facts, marks))

    def make_quiz(self, templates):
        """Friends menu -> Answer Questions -> the quiz-making screen; saves `templates` templates
        (two truths each, the rest lies) and goes back to the title screen, the menu still open.
        Returns every statement saved."""
        self.open_friends_menu()
        self.tap_text("Answer Questions")
        self.until("the quiz-making screen", lambda: self.scene_name() == "scene_template")
        if "popup_instructions_template" in self.popups():
            self.tap_text("Ok, Got It!")
        saved = []
        for _ in range(templates):
            saved += self.save_template(truths=2)
        self.tap_image(BACK_BUTTON)
        self.until("the title screen", lambda: self.scene_name() == "scene_title")
        return saved

    def invite_friends(self):
        """The friends menu's Invite Friends: the requests dialog (through the friend picker and
        its "Invite Via Facebook" where the game has it), then Send."""
        self.tap_text("Invite Friends")
        self.until("the friend picker or the requests dialog",
                   lambda: self.shows("Invite Via Facebook") or self.shows("Send"))
        if self.shows("Invite Via Facebook"):
            self.tap_text("Invite Via Facebook")
            self.until("the requests dialog", lambda: self.shows("Send"))
        check(self.shows("How well do you know me? Play Quibbly with me!"), "%s: the invitation" % self.name)
        self.tap_text("Send")
        self.until("the invitation counted", lambda: self.fb().get("numRequestsSent", 0) > 0)
        self.advance(500)


ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


def run_with_players(label, names, play, settings=None):
    """The main of a test of players on one server: a fresh quibbly-server on 127.0.0.1 (beside
    the game binary of argv[1]; with the packaged settings, their sections replaced by those of
    `settings`) and one game a name, each with its own documents directory; then
    play(server, *games). Returns the exit code: 0 when every check passes, 1 on a failed
    check, 77 (skipped) when this build has no quibbly-server, 2 without a game binary."""
    if len(sys.argv) < 2:
        print("usage: %s PATH_TO_QUIBBLY" % os.path.basename(sys.argv[0]), file=sys.stderr)
        return 2
    binary = sys.argv[1]
    if not server_binary(binary):
        print("%s: skipped: no quibbly-server beside %s" % (label, binary))
        return 77
    root = tempfile.mkdtemp(prefix="quibbly-e2e-")
    server = None
    games = []
    try:
        flags = []
        if settings:
            with open(os.path.join(ASSETS, "server_settings.json")) as f:
                merged = json.load(f)
            merged.update(settings)
            path = os.path.join(root, "server_settings.json")
            with open(path, "w") as f:
                json.dump(merged, f)
            flags = ["--settings", path]
        server = Server(server_binary(binary), os.path.join(root, "server"), flags)
        for n, name in enumerate(names):
            games.append(Game.player(binary, os.path.join(root, "player%d" % n), server, name))
        play(server, *games)
        for g in games:
            g.quit()
        code = server.stop()
        server = None
        check(code == 0, "quibbly-server stopped with exit code %r" % code)
    except Failure as f:
        print("%s: FAILED: %s" % (label, f), file=sys.stderr)
        return 1
    finally:
        for g in games:
            g.kill()
        if server:
            server.stop()
        shutil.rmtree(root, ignore_errors=True)
    print("%s: ok" % label)
    return 0
