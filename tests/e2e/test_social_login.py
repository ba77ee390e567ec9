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
import sys
import tempfile
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import Failure, Game, Server, check, form, server_binary  # noqa: E402


def launch(binary, documents, config, address, player):
    return Game(binary, documents, "--config", config, "--command-server", address, "--content-server", address,
                "--player", player, capture_stderr=True)


def settle(game):
    game.settle(rounds=6, ms=100, max_ms=3000)


def main():
    game_binary = os.path.abspath(sys.argv[1])
    if not server_binary(game_binary):
        print("social login: skipped: no quibbly-server beside " + game_binary)
        return 77
    root = tempfile.mkdtemp(prefix="quibbly-e2e-social-")
    server = None
    try:
        data = os.path.join(root, "data")
        documents = os.path.join(root, "documents")
        os.makedirs(data)
        os.makedirs(documents)
        server = Server(server_binary(game_binary), data)
        address = server.address
        config = os.path.join(root, "config.json")
        with open(config, "w") as f:
            json.dump({"facebookGraphServer": address}, f)

        game = launch(game_binary, documents, config, address, "Ada E2E")
        settle(game)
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
        settle(game)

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
        game = launch(game_binary, documents, config, address, "Ada E2E")
        settle(game)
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
            server.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
