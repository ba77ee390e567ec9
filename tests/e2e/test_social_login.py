#!/usr/bin/env python3
"""The social login through the driver, against a real quibbly-server on 127.0.0.1.

Starts quibbly-server (found beside the game binary argv[1]) on a free loopback port with a
fresh data directory, then the game headless with a fresh documents directory, pointed at
that server for commands, content and the sandbox social network. Plays: Friends ->
"Connect!" -> the sandbox network's login sheet -> "Log in". Checks that the player is logged
in, that "fb.txt" holds the id and the token, that the next command-server requests carry
`fid` and `ftok` and that the server accepted them (Games_NewUser), that the token is in no
console line, and that a second launch logs in again without the sheet and fetches the
friends list.

Standard library only. Exit code 0 when every check passes, 77 (skipped) when this build has
no quibbly-server.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import urllib.parse


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


def start_server(binary, data):
    proc = subprocess.Popen([binary, "--listen", "127.0.0.1:0", "--data", data],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    first = proc.stdout.readline().strip()
    prefix = "listening on "
    if not first.startswith(prefix):
        proc.kill()
        raise Failure("quibbly-server did not say where it listens: %r" % first)
    return proc, first[len(prefix):]


class Game:
    def __init__(self, binary, documents, config, address, player):
        self.stderr = tempfile.TemporaryFile(mode="w+")
        self.proc = subprocess.Popen(
            [binary, "--headless", "--driver", "--documents", documents, "--config", config,
             "--command-server", address, "--content-server", address, "--player", player],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.stderr, text=True)

    def cmd(self, **request):
        self.proc.stdin.write(json.dumps(request) + "\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        if not line:
            raise Failure("the game ended while answering %r" % request)
        return json.loads(line)

    def ok(self, **request):
        reply = self.cmd(**request)
        check(reply.get("ok"), "%r failed: %r" % (request, reply))
        return reply

    def settle(self, rounds=6):
        for _ in range(rounds):
            self.ok(cmd="wait_network", max_ms=3000)
            self.ok(cmd="advance", ms=100)

    def texts(self):
        return [t["text"] for t in self.ok(cmd="texts")["texts"]]

    def state(self):
        return self.ok(cmd="state")["state"]

    def requests(self):
        return self.ok(cmd="requests")["requests"]

    def quit(self):
        self.ok(cmd="quit")
        self.proc.wait(timeout=20)
        self.stderr.seek(0)
        return self.stderr.read()


def form(body):
    return dict(urllib.parse.parse_qsl(body, keep_blank_values=True))


def main():
    game_binary = os.path.abspath(sys.argv[1])
    server_binary = os.path.join(os.path.dirname(game_binary), "quibbly-server")
    if not os.path.exists(server_binary):
        print("social login: skipped: no quibbly-server beside " + game_binary)
        return 77
    root = tempfile.mkdtemp(prefix="quibbly-e2e-social-")
    server = None
    try:
        data = os.path.join(root, "data")
        documents = os.path.join(root, "documents")
        os.makedirs(data)
        os.makedirs(documents)
        server, address = start_server(server_binary, data)
        config = os.path.join(root, "config.json")
        with open(config, "w") as f:
            json.dump({"facebookGraphServer": address}, f)

        game = Game(game_binary, documents, config, address, "Ada E2E")
        game.settle()
        check(game.state()["scene"] == "scene_title", "the title screen after the check-in")
        game.ok(cmd="tap", image="images/btn_friends_516x118.png")
        game.ok(cmd="advance", ms=500)
        game.ok(cmd="tap", text="Connect!")
        game.ok(cmd="advance", ms=300)
        texts = game.texts()
        check("Sandbox network" in texts and "Ada E2E" in texts and "Log in" in texts and "Cancel" in texts,
              "the login sheet: %r" % texts)
        before = len(game.requests())
        game.ok(cmd="tap", text="Log in")
        game.settle()

        fb = game.state()["fb_utils"]
        check(fb.get("fb_id", "").isdigit(), "a user id: %r" % fb.get("fb_id"))
        check(fb.get("fb_name") == "Ada E2E", "the profile name: %r" % fb.get("fb_name"))
        token = fb.get("fb_access_token", "")
        check(len(token) == 32, "a token of the network")
        check(fb.get("fbNumLogin") == 1, "one login counted")
        check(fb.get("fbUploadedToServer") is True, "the server accepted Games_NewUser with fid and ftok")

        commands = [r for r in game.requests()[before:] if "/es/s/" in r["url"]]
        check(commands, "command-server requests after the login")
        for r in commands:
            params = form(r["body"]) if r["method"] == "POST" else form(urllib.parse.urlsplit(r["url"]).query)
            check(params.get("fid") == fb["fb_id"], "fid in %s" % params.get("Command"))
            check(params.get("ftok") == token, "ftok in %s" % params.get("Command"))
        names = [form(r["body"]).get("Command") for r in commands if r["method"] == "POST"]
        check("Games_NewUser" in names, "Games_NewUser after the first login: %r" % names)
        console = game.quit()
        check(token not in console, "the token never reaches the console")
        # Saves are written off the game thread; the game has ended, so they are on disk.
        with open(os.path.join(documents, "fb.txt")) as f:
            saved = json.load(f)
        check(saved.get("fb_id") == fb["fb_id"] and saved.get("fb_access_token") == token,
              "fb.txt holds the id and the token")

        # A second launch: the saved sandbox session logs in again without a sheet.
        game = Game(game_binary, documents, config, address, "Ada E2E")
        game.settle()
        check("Log in" not in game.texts(), "no login sheet on a later start")
        fb2 = game.state()["fb_utils"]
        check(fb2.get("fbNumLogin") == 2, "logged in again at start-up")
        check(fb2.get("fb_id") == fb["fb_id"], "the same account")
        # The first login of a run with a known id fetches the friends: every other account and
        # the server's sandbox friends.
        friends = game.state()["fb_friends"]["allFriends"]
        check(len(friends) > 0 and all(f.get("id", "").isdigit() for f in friends), "friends.txt: %r" % friends[:3])
        console = game.quit()
        check(fb2.get("fb_access_token", "") not in console, "the token never reaches the console")
        print("social login: ok")
        return 0
    except Failure as e:
        print("social login: FAILED: %s" % e)
        return 1
    finally:
        if server:
            server.terminate()
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                server.kill()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
