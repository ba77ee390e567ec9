#!/usr/bin/env python3
"""The game's servers, through the driver: the embedded world, --offline and --server.

Starts the game binary (argv[1]) headless with fresh documents directories:
- with no server configured it carries its own: every request goes to one port on 127.0.0.1,
  the check-in is answered, the database lives in world/ under the documents directory, and
  the same account data is there at the next launch;
- with --offline nothing is fetched and no world is made, and the celebrities still come from
  the packaged content;
- with --server HOST:PORT every host points at a running quibbly-server (beside the game
  binary), which answers the check-in;
- a player logs in through the sandbox network's sheet against the embedded world: the account
  is made, the command server learns who plays, and the friends list holds the sandbox friends,
  those who play first;
- that player saves facts for one template (the world's database holds them as saved), invites
  friends, and finds the sandbox friends' quizzes under "Play Friends": a question about a
  sandbox friend, with the friend's name and statements on the screen.

Only 127.0.0.1 is ever contacted. Standard library only. Exit code 0 when every check passes.
"""
import os
import shutil
import sqlite3
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import Failure, Game, Server, check, command, server_binary  # noqa: E402


def settle(game):
    game.settle(ms=50, max_ms=3000)


def hosts(requests):
    out = set()
    for r in requests:
        url = r["url"]
        rest = url.split("://", 1)[1] if "://" in url else url
        out.add(rest.split("/", 1)[0])
    return out


def embedded(binary, documents):
    game = Game(binary, documents)
    settle(game)
    check(game.ok(cmd="scene")["scene"] == "scene_title", "the title screen after the check-in")
    requests = game.ok(cmd="requests")["requests"]
    check(any("Command=Games_GetSettings2" in r["url"] for r in requests), "a check-in was sent")
    seen = hosts(requests)
    check(len(seen) == 1, "one server for everything, got %r" % seen)
    host = seen.pop()
    check(host.startswith("127.0.0.1:") and host != "127.0.0.1:9", "the embedded server's own port, got %s" % host)
    state = game.ok(cmd="state")["state"]
    check(state["settings"]["numServerResponses"] == 1, "the embedded server answered the check-in")
    game.quit()
    check(os.path.isfile(os.path.join(documents, "world", "quibbly-server.db")), "the world's database")
    # A second launch gets a new port and the same database.
    game = Game(binary, documents)
    settle(game)
    state = game.ok(cmd="state")["state"]
    check(state["settings"]["numServerResponses"] == 2, "the second launch's check-in was answered too")
    game.quit()


def offline(binary, documents):
    game = Game(binary, documents, "--offline")
    settle(game)
    check(game.ok(cmd="scene")["scene"] == "scene_title", "the title screen without a server")
    state = game.ok(cmd="state")["state"]
    check(state["settings"]["numServerResponses"] == 0, "nothing answered")
    game.ok(cmd="tap", image="images/btn_celebrities_516x117.png")
    settle(game)
    game.ok(cmd="advance", ms=2500)
    check(game.ok(cmd="scene")["scene"] == "scene_game", "celebrities from the packaged content")
    game.quit()
    check(not os.path.exists(os.path.join(documents, "world")), "no embedded world with --offline")


def with_server(binary, documents, data):
    if not server_binary(binary):
        print("quibbly-server not built beside the game; --server not checked")
        return
    assets = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
    server = Server(server_binary(binary), data, ["--content", assets])
    try:
        game = Game(binary, documents, "--server", server.address)
        settle(game)
        requests = game.ok(cmd="requests")["requests"]
        check(hosts(requests) == {server.address}, "every request to %s, got %r" % (server.address, hosts(requests)))
        check(game.ok(cmd="state")["state"]["settings"]["numServerResponses"] == 1, "the server answered")
        game.quit()
        check(not os.path.exists(os.path.join(documents, "world")), "no embedded world with --server")
    finally:
        check(server.stop() == 0, "quibbly-server stops cleanly on SIGTERM")


def login(binary, documents):
    game = Game(binary, documents, "--player", "Ada Lovelace")
    settle(game)
    game.ok(cmd="tap", image="images/btn_friends_516x118.png")
    game.ok(cmd="advance", ms=300)
    game.ok(cmd="tap", text="Connect!")
    game.ok(cmd="advance", ms=300)
    game.ok(cmd="tap", text="Log in")
    for _ in range(6):
        settle(game)
    state = game.ok(cmd="state")["state"]
    fb = state["fb_utils"]
    check(fb.get("fb_id", "").isdigit(), "logged in with an account id: %r" % fb.get("fb_id"))
    check(fb.get("fb_name") == "Ada Lovelace", "the account is the player's name: %r" % fb.get("fb_name"))
    check(fb.get("fbUploadedToServer") is True, "Games_NewUser was accepted")
    check(fb.get("friends_with_app") == 4, "the four sandbox friends who play: %r" % fb.get("friends_with_app"))
    requests = game.ok(cmd="requests")["requests"]
    check(len(hosts(requests)) == 1, "one server for everything, got %r" % hosts(requests))
    game.quit()
    # The next launch logs in again with the saved token and fetches the friends.
    game = Game(binary, documents, "--player", "Ada Lovelace")
    for _ in range(6):
        settle(game)
    state = game.ok(cmd="state")["state"]
    check(state["fb_utils"]["fb_id"] == fb["fb_id"], "the same account at the next launch")
    friends = state["fb_friends"]["allFriends"]
    check(len(friends) == 6, "six sandbox friends: %r" % friends)
    check([f["installed"] for f in friends] == [True] * 4 + [False] * 2, "players first: %r" % friends)
    game.quit()


def sandbox_friends_quizzes(binary, documents):
    """A third launch, logged in: one template saved, friends invited, a sandbox friend's quiz."""
    game = Game(binary, documents, "--player", "Ada Lovelace")
    game.until("the title screen", lambda: game.scene_name() == "scene_title")
    saved = game.make_quiz(1)
    fb = game.fb()
    with sqlite3.connect("file:%s?mode=ro" % os.path.join(documents, "world", "quibbly-server.db"), uri=True) as db:
        held = db.execute("SELECT fact, truth FROM facts WHERE account_id = ?", (int(fb["fb_id"]),)).fetchall()
    check(sorted((f, bool(t)) for f, t in held) == sorted(saved), "the world holds the facts saved: %r" % held)

    game.invite_friends()
    game.tap_text("Play Friends")
    game.until("the play screen", lambda: game.scene_name() == "scene_game", steps=100)
    game.advance(2500)
    if "popup_instructions_playing" in game.popups():
        game.tap_text("Ok, Let's Play!")
    q = game.question()
    check(q["type"] == 2, "a friend's question: %r" % q)
    hosts_seen = hosts(game.requests())
    check(len(hosts_seen) == 1, "one server: %r" % hosts_seen)
    reply = command(hosts_seen.pop(), fb, "Games_QuibblyGetFacts")
    sandbox = {f["fid"]: f["name"] for f in reply["friends"]}
    check(q["personId"] in sandbox, "the question is about a sandbox friend: %r of %r" % (q["personId"], sandbox))
    facts = {f["Fact"] for f in reply["friend_facts"] if f["UID"] == q["personId"]}
    shown = [q["lie"]["lieText"]] + q["truths"]
    check(set(shown) <= facts, "the statements are that friend's: %r" % shown)
    texts = game.texts()
    joined = " ".join(texts)
    check(sandbox[q["personId"]] in texts and all(s in joined for s in shown),
          "the friend's name and statements on screen: %r" % texts)
    game.quit()


def main():
    if len(sys.argv) < 2:
        print("usage: test_embedded_world.py PATH_TO_QUIBBLY", file=sys.stderr)
        return 2
    binary = sys.argv[1]
    dirs = [tempfile.mkdtemp(prefix="quibbly-e2e-world-") for _ in range(4)]
    try:
        embedded(binary, dirs[0])
        offline(binary, dirs[1])
        with_server(binary, dirs[2], dirs[3])
        shutil.rmtree(dirs[0], ignore_errors=True)
        login(binary, dirs[0])
        sandbox_friends_quizzes(binary, dirs[0])
    except Failure as f:
        print("FAILED: %s" % f, file=sys.stderr)
        return 1
    finally:
        for d in dirs:
            shutil.rmtree(d, ignore_errors=True)
    print("embedded world: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
