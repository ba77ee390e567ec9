#!/usr/bin/env python3
"""Two players give each other a life through one real quibbly-server on 127.0.0.1.

Starts quibbly-server (beside the game binary, argv[1]) on a free loopback port with a fresh
data directory, and two games through the driver, each with its own documents directory,
logged in to the server's sandbox network under their own names. Bob plays until he is out of
lives and asks Alice for a life from the out-of-lives popup (the friend picker, then the
requests dialog); Alice finds the ask in the life-requests popup on her title screen and
sends a life; Bob finds the gift on his title screen, accepts it and has one life; the
request is gone from the server, so a later check lists nothing.

Standard library only. Exit code 0 when every check passes.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from friends_driver import Failure, Game, Server, check  # noqa: E402


def log_in(g):
    """Logs in from the title screen's Leaderboards button, then comes back to the title."""
    g.ok(cmd="tap", image="images/btn_leaderboards_410x93.png")
    g.advance(200)
    g.tap_text("Connect!")
    g.settle()
    check("Sandbox network" in g.texts(), "the sandbox login sheet: %r" % g.texts())
    g.tap_text("Log in")
    g.settle(3)
    check(g.scene()["scene"] == "scene_leaderboard_menu", "the leaderboards after the login: %r" % g.scene())
    check(g.state()["fb_utils"].get("fb_id"), "a user id after the login")
    g.ok(cmd="tap", image="images/back_107x96.png")
    g.settle()
    check(g.scene()["scene"] == "scene_title", "back on the title screen")


def play_until_out_of_lives(g):
    g.ok(cmd="tap", image="images/btn_celebrities_516x117.png")
    g.settle()
    g.advance(2500)
    if g.scene()["popups"] == ["popup_instructions_playing"]:
        g.tap_text("Ok, Let's Play!")
    q = g.question()
    while g.lives() > 0:
        g.answer(q["answer"] % 3 + 1)
        g.advance(200)
    g.answer(q["answer"])
    g.settle()
    g.advance(1100)
    g.settle()
    check("popup_ool" in g.scene()["popups"], "the lives popup: %r" % g.scene())
    check("Out of lives!" in g.texts(), "Out of lives!")


def ask_for_a_life(g, friend_name):
    g.tap_text("Ask Friends")
    g.settle()
    check(g.scene()["popups"][-1] == "fb_askfriends_popup", "the friend picker: %r" % g.scene())
    names = g.picker_names()
    check(friend_name in names, "%s in the picker: %r" % (friend_name, names))
    # Only the friend is asked: every other name unchecked.
    for name in names:
        if name != friend_name:
            g.toggle_picker_row(name)
    g.tap_text("Ask Friends")  # the picker's button, above the lives popup's
    g.settle()
    check("Send" in g.texts(), "the requests dialog: %r" % g.texts())
    check("Can you please send me a free life? I'll be sure to return the favor!" in g.texts(),
          "the life request's message")
    g.tap_text("Send")
    g.settle()
    check("Sent" in g.texts(), "the Sent toast: %r" % g.texts())


def show_title_again(g):
    """A minute later the title screen checks the requests again when it shows."""
    g.advance(61000)
    g.ok(cmd="tap", image="images/btn_leaderboards_410x93.png")
    g.settle(2)
    g.ok(cmd="tap", image="images/back_107x96.png")
    g.settle(2)
    check(g.scene()["scene"] == "scene_title", "the title screen: %r" % g.scene())


def main():
    if len(sys.argv) < 2:
        print("usage: test_friends_lives.py PATH_TO_QUIBBLY", file=sys.stderr)
        return 2
    binary = sys.argv[1]
    root = tempfile.mkdtemp(prefix="quibbly-e2e-lives-")
    server = alice = bob = None
    try:
        server = Server(os.path.join(os.path.dirname(binary), "quibbly-server"), os.path.join(root, "server"))
        alice = Game(binary, os.path.join(root, "alice"), server.address, "Alice Tester")
        bob = Game(binary, os.path.join(root, "bob"), server.address, "Bob Tester")
        for g in (alice, bob):
            g.settle(3)
            check(g.scene()["scene"] == "scene_title", "the title screen after start-up")
        log_in(alice)
        log_in(bob)

        play_until_out_of_lives(bob)
        ask_for_a_life(bob, "Alice Tester")

        # Alice: the ask on her title screen; Send answers it with a life.
        show_title_again(alice)
        check(alice.scene()["popups"] == ["fb_apprequests_popup"], "Alice's requests popup: %r" % alice.scene())
        texts = alice.texts()
        for t in ("Bob Tester", "needs you to send", "a free life!", "Send"):
            check(t in texts, "%r in Alice's requests popup: %r" % (t, texts))
        alice.tap_text("Send")
        alice.settle()
        alice.advance(1100)
        alice.settle()
        check("Here is a free life! Enjoy!" in alice.texts(), "the gift dialog: %r" % alice.texts())
        alice.tap_text("Send")
        alice.settle()
        check("Send Life by Request" in alice.events() or "Send life by Request" in alice.events(),
              "the send event")

        # Bob: closing the lives popup at 0 lives returns to the title screen, whose check
        # finds the gift.
        bob.advance(61000)
        bob.ok(cmd="tap", image="images/x_selected_orange_110.png")
        bob.settle(2)
        check(bob.scene()["scene"] == "scene_title", "Bob back on the title screen: %r" % bob.scene())
        check(bob.scene()["popups"] == ["fb_apprequests_popup"], "Bob's requests popup: %r" % bob.scene())
        texts = bob.texts()
        for t in ("Alice Tester", "just sent you", "a free life!", "Accept"):
            check(t in texts, "%r in Bob's requests popup: %r" % (t, texts))
        check(bob.lives() == 0, "no lives before accepting")
        bob.tap_text("Accept")
        bob.settle(2)
        check(bob.lives() == 1, "one life after accepting, found %r" % bob.lives())
        check("Accept Life" in bob.events(), "the accept event")
        bob.ok(cmd="tap", image="images/x_selected_orange_110.png")
        bob.settle()

        # The accepted gift was deleted on the server: the next check lists nothing.
        show_title_again(bob)
        check(bob.scene()["popups"] == [], "nothing listed again: %r" % bob.scene())
        check(bob.lives() == 1, "still one life")
        fetches = [r for r in bob.requests() if "Games_GetAppRequests" in (r.get("body") or "")]
        check(len(fetches) >= 3, "the title screen checked at each showing: %d" % len(fetches))
        alice.quit()
        bob.quit()
        alice = bob = None
    except Failure as f:
        print("FAILED: %s" % f, file=sys.stderr)
        return 1
    finally:
        for g in (alice, bob):
            if g:
                g.kill()
        if server:
            server.stop()
        shutil.rmtree(root, ignore_errors=True)
    print("friends' lives: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
