#!/usr/bin/env python3
"""Two players give each other a life through one real quibbly-server on 127.0.0.1.

Starts quibbly-server (beside the game binary, argv[1]) on a free loopback port with a fresh
data directory, and three games through the driver, each with its own documents directory,
logged in to the server's sandbox network under their own names. Bob plays until he is out of
lives and asks Alice, Carol and the sandbox friend Wren (and nobody else) for a life in one
request from the out-of-lives popup (the friend picker, then the requests dialog); the server
lists the ask for each of the two players under its own request id; each finds it in the
life-requests popup on her title screen and sends a life; Wren answers by the server's clock
(no delay here); the server has deleted each ask and lists the three gifts for Bob; Bob finds
them on his title screen, accepts them and has three lives; the gifts are gone from the
server, so a later check lists nothing.

The steps live in lives_between_friends() so that the two-player test plays them too. Standard library only. Exit code 0 when every check passes, 77 (skipped) when this
build has no quibbly-server.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import CLOSE_BUTTON, LIFE_GIFT, check, run_with_players  # noqa: E402


def show_title_again(g):
    """A minute later (the requests check is throttled to once a minute) the title screen
    checks the requests again when it shows: to the leaderboard list and back."""
    g.advance(61000)
    g.tap_image("images/btn_leaderboards_410x93.png")
    g.settle(2)
    g.tap_image("images/back_107x96.png")
    g.settle(2)
    check(g.scene_name() == "scene_title", "%s: the title screen: %r" % (g.name, g.scene()))


def only_request(server, player, sender_id, data, what):
    listed = server.app_requests(player.fb())
    check([(r["from"]["id"], r["data"]) for r in listed] == [(sender_id, data)],
          "%s: the server lists %s for %s: %r" % (player.name, what, player.name, listed))
    return listed[0]


def send_life_from_requests_popup(giver, asker_name):
    """The giver's requests popup lists the ask: Send, then 1000 ms later the gift dialog."""
    check(giver.popups() == ["fb_apprequests_popup"], "%s's requests popup: %r" % (giver.name, giver.scene()))
    texts = giver.texts_under("fb_apprequests_popup")
    for t in (asker_name, "needs you to send", "a free life!", "Send"):
        check(t in texts, "%r in %s's requests popup: %r" % (t, giver.name, texts))
    giver.tap_text("Send")
    giver.settle()
    giver.advance(1100)
    giver.settle()
    texts = giver.texts()
    check(LIFE_GIFT in texts and any(asker_name in t for t in texts), "the gift dialog to %s: %r" % (asker_name, texts))
    giver.tap_text("Send")
    giver.settle()
    check("Send life by Request" in giver.events(), "the send event: %r" % giver.events())
    # The popup stays open after a press; its close button closes it.
    giver.tap_image(CLOSE_BUTTON)
    check(giver.popups() == [], "%s's requests popup closed: %r" % (giver.name, giver.scene()))


def accept_lives(g, giver_names):
    """The requests popup on g's screen lists a gift from each giver: each Accept adds a life."""
    check(g.popups()[-1] == "fb_apprequests_popup", "%s's requests popup: %r" % (g.name, g.scene()))
    texts = g.texts_under("fb_apprequests_popup")
    for t in list(giver_names) + ["just sent you", "a free life!", "Accept"]:
        check(t in texts, "%r in %s's requests popup: %r" % (t, g.name, texts))
    check(texts.count("just sent you") == len(giver_names), "one gift a giver: %r" % texts)
    before = g.lives()
    for n in range(1, len(giver_names) + 1):
        g.tap_text("Accept")  # the topmost Accept left: a pressed row loses its button
        g.settle(2)
        check(g.lives() == before + n, "%s: a life for each accepted gift: %r then %r" % (g.name, before, g.lives()))
    check(g.events().count("Accept Life") >= len(giver_names), "the accept events")
    g.tap_image(CLOSE_BUTTON)
    g.settle()


def lives_between_friends(server, givers, asker, sandbox_friends=()):
    """The asker, on the play screen, runs out of lives and asks the givers and the named
    sandbox friends (and nobody else) for a life in one request; each giver sends one from the
    requests popup, each sandbox friend answers by the server's clock; the asker accepts every
    gift on the title screen."""
    asker_id = asker.fb()["fb_id"]
    friends = server.command(asker.fb(), "Games_GetFriends", game="quibbly")["friends"]
    sandbox_ids = [f["id"] for f in friends if f["name"] in sandbox_friends]
    check(len(sandbox_ids) == len(sandbox_friends), "the sandbox friends %r among the friends" % (sandbox_friends,))
    giver_ids = sorted([g.fb()["fb_id"] for g in givers] + sandbox_ids)
    if asker.scene_name() != "scene_game":
        asker.open_celebrities()
    asker.run_out_of_lives()
    to = asker.ask_friends_for_a_life([g.name for g in givers] + list(sandbox_friends))
    check(sorted(to) == giver_ids, "the ask went to %r alone: %r" % (giver_ids, to))
    asks = [only_request(server, g, asker_id, "request.life", "the ask") for g in givers]
    check(len({r["id"] for r in asks}) == len(givers), "one request id a recipient: %r" % asks)

    for giver, ask in zip(givers, asks):
        show_title_again(giver)
        send_life_from_requests_popup(giver, asker.name)
        check(server.app_requests(giver.fb()) == [], "the answered ask %s is deleted on the server" % ask["id"])
    gifts = server.app_requests(asker.fb())
    check(sorted((r["from"]["id"], r["data"]) for r in gifts) == [(i, "send.life") for i in giver_ids],
          "the server lists a gift from each giver for %s: %r" % (asker.name, gifts))

    # Closing the lives popup at 0 lives returns to the title screen, whose check finds the gifts.
    asker.advance(61000)
    asker.tap_image(CLOSE_BUTTON)
    asker.settle(2)
    check(asker.scene_name() == "scene_title", "%s back on the title screen: %r" % (asker.name, asker.scene()))
    check(asker.lives() == 0, "no lives before accepting")
    accept_lives(asker, [g.name for g in givers] + list(sandbox_friends))
    check(asker.lives() == len(giver_ids), "%s has a life from each giver" % asker.name)
    check(server.app_requests(asker.fb()) == [], "the accepted gifts are deleted on the server")


def play(server, alice, bob, carol):
    for g in (alice, bob, carol):
        g.log_in()
    lives_between_friends(server, [alice, carol], bob, ["Wren Applebury"])

    # Nothing is listed again: the next showing of the title screen opens no popup.
    show_title_again(bob)
    check(bob.popups() == [], "nothing listed again: %r" % bob.scene())
    check(bob.lives() == 3, "still three lives")
    check(len(bob.commands_sent("Games_GetAppRequests")) >= 3, "the title screen checked at each showing")


def main():
    # A sandbox friend answers an ask at once (the embedded world's friends take two minutes).
    return run_with_players("friends' lives", ["Alice Tester", "Bob Tester", "Carol Tester"], play,
                            {"sandbox": {"lifeGiftDelaySeconds": 0, "inviteDelaySeconds": 3600,
                                         "playDelaySeconds": 3600}})


if __name__ == "__main__":
    sys.exit(main())
