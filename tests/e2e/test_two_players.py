#!/usr/bin/env python3
"""Two new players on one machine, from start to finish, through one real quibbly-server.

Starts quibbly-server (beside the game binary, argv[1]) on a free loopback port with a fresh
data directory, and two games through the driver with their own documents directories:
1. both log in to the sandbox network under different names;
2. A makes a quiz of two templates (the server holds A's facts as saved);
3. B plays A's quiz from the friends menu, one answer wrong and one right (the server holds
   B's results on A's board);
4. A opens the leaderboards: the list shows A's board with one friend competing, and A's
   board shows B with B's score "50%  1/2" and a heart to send B a life;
5. B plays celebrities until out of lives and asks A for a life; A sends it from the requests
   popup; B accepts it and has one more life (the server lists and deletes each request);
6. A's board asks A to invite more friends: "Yes", the friend picker and the invitation
   (which the server keeps but lists to nobody); A sends B a life from the heart on A's
   board; B accepts that one too and has one more.

The sandbox friends' delays are an hour, so nothing of theirs reaches the boards or the
requests while the test runs; the server lists up to two gifts a day from one sender (one
answers the ask, one comes from the board), where the default is one. Standard library only.
Exit code 0 when every check passes, 77 (skipped) when this build has no quibbly-server.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import BACK_BUTTON, CLOSE_BUTTON, LIFE_GIFT, check, run_with_players  # noqa: E402
from test_friends_lives import accept_lives, lives_between_friends, only_request, show_title_again  # noqa: E402
from test_friends_quizzes import make_quiz, play_friends, play_quiz_of  # noqa: E402

HEART = "images/pimsel_heart_mail_110x89.png"


def open_own_board(a, b, invite=False):
    """A: the title screen's Leaderboards, the list, A's own board; B's row on it. The board
    asks A to invite more friends: "Later", or with `invite` "Yes", the friend picker and
    the invitation."""
    a.tap_image("images/btn_leaderboards_410x93.png")
    a.until("the leaderboard list", lambda: a.scene_name() == "scene_leaderboard_menu")
    texts = a.texts()
    first = a.name.split()[0]
    check("Choose a leaderboard:" in texts, "the list's heading: %r" % texts)
    at = texts.index("Who knows %s the best?" % first) if "Who knows %s the best?" % first in texts else -1
    check(at > 0 and texts[at - 1] == a.name and texts[at + 1] == "1 friends competing",
          "A's board in the list with one player: %r" % texts)
    a.tap_text("Who knows %s the best?" % first)
    a.until("A's board", lambda: a.scene_name() == "scene_leaderboard")
    # Few have played A's quizzes: the invitation to invite more; Later keeps the board.
    texts = a.texts()
    check("Only 1 of your friends has played your quizzes so far. Would you like to invite more friends?" in texts,
          "the invitation on A's own board: %r" % texts)
    if invite:
        a.tap_text("Yes")
        a.until("the friend picker", lambda: "fb_askfriends_popup" in a.popups())
        check(b.name in a.picker_names(), "B in the picker: %r" % a.picker_names())
        a.tap_text("Invite Via Facebook")
        a.until("the invitation", lambda: a.shows("Send"))
        check(a.shows("How well do you know me? Play quizzes I made about myself!"), "the board's invitation")
        sent = len(a.requests())
        a.tap_text("Send")
        a.settle()
        posted = [r for r in a.requests()[sent:] if r["url"].endswith("/sandbox/apprequests")]
        check(len(posted) == 1 and b.fb()["fb_id"] in posted[0]["body"], "the invitation sent to B: %r" % posted)
        check(a.scene_name() == "scene_leaderboard" and a.popups() == [], "back on the board: %r" % a.scene())
    else:
        a.tap_text("Later")
    texts = a.texts()
    check("%s Leaderboard" % a.name in texts, "the board's heading: %r" % texts)
    at = texts.index(b.name) if b.name in texts else -1
    check(at >= 0 and texts[at + 1] == "50%  1/2", "B on A's board with B's score: %r" % texts)
    hearts = [i for i in a.images() if i["file"] == HEART]
    check(len(hearts) == 1, "one heart, on B's row (none for A): %r" % hearts)
    return hearts[0]


def send_life_from_board(a, b, heart):
    """A's heart on B's row: it grows and shrinks, then the requests dialog; Send."""
    a.tap_at(heart["x"], heart["y"])
    a.advance(100)
    grown = [i for i in a.images() if i["file"] == HEART]
    check(grown and grown[0]["width"] > heart["width"] * 1.05, "the heart grows under the finger: %r" % grown)
    check(LIFE_GIFT not in a.texts(), "no dialog before the heart has shrunk back")
    a.advance(200)
    # The dialog opens once the session has been checked with the network ("Connecting to
    # Facebook..." until then), which a loaded machine may not have answered yet.
    a.until("the gift dialog", lambda: LIFE_GIFT in a.texts())
    texts = a.texts()
    check(any(b.name in t for t in texts), "the gift dialog to B: %r" % texts)
    sent = len(a.requests())
    a.tap_text("Send")
    a.settle()
    check("Send Life from Leaderboard" in a.events(), "the board's send event")
    posted = [r for r in a.requests()[sent:] if r["url"].endswith("/sandbox/apprequests")]
    check(len(posted) == 1 and "data=send.life" in posted[0]["body"], "the gift sent: %r" % posted)


def play(server, a, b):
    # 1. Two accounts; each is the other's friend, playing.
    a.log_in()
    b.log_in()
    a_id, b_id = a.fb()["fb_id"], b.fb()["fb_id"]
    check(a_id != b_id, "two accounts")
    friends = server.command(a.fb(), "Games_GetFriends", game="quibbly")
    check(any(f["id"] == b_id and f["installed"] for f in friends["friends"]), "B among A's playing friends")

    # 2. and 3. A's quiz, played by B.
    saved = make_quiz(server, a, b)
    a.tap_image(CLOSE_BUTTON)  # the friends menu
    check(a.popups() == [], "A's title screen: %r" % a.scene())
    play_friends(b)
    play_quiz_of(server, b, a, saved)

    # 4. A's board, after the 120 s in which A's leaderboards from the login are reused.
    a.advance(121000)
    open_own_board(a, b)
    a.tap_image(BACK_BUTTON)
    a.until("the list", lambda: a.scene_name() == "scene_leaderboard_menu")
    a.tap_image(BACK_BUTTON)
    a.until("the title screen", lambda: a.scene_name() == "scene_title")

    # 5. Out of lives, B asks A; A sends a life from the requests popup; B accepts.
    b.tap_image(BACK_BUTTON)  # from the friends' quizzes to the title screen and its menu
    b.until("the title screen", lambda: b.scene_name() == "scene_title")
    if "popup_friends_menu" in b.popups():
        b.tap_image(CLOSE_BUTTON)
    lives_between_friends(server, [a], b)

    # 6. An invitation from A's board (kept by the server, listed to nobody: it is no ask for
    # a life); a life from the heart on A's board; B accepts it on the title screen.
    heart = open_own_board(a, b, invite=True)
    check(server.app_requests(b.fb()) == [], "the invitation is not listed for B")
    send_life_from_board(a, b, heart)
    only_request(server, b, a_id, "send.life", "the board's gift")
    lives = b.lives()
    show_title_again(b)
    accept_lives(b, [a.name])
    check(b.lives() == lives + 1, "B has one more life: %r then %r" % (lives, b.lives()))
    check(server.app_requests(b.fb()) == [], "the board's gift is deleted on the server")
    check(server.app_requests(a.fb()) == [], "nothing waits for A")


def main():
    # The sandbox friends keep still (an hour's delays) and two gifts a day may come from one
    # sender: one answers the ask, one comes from the board.
    settings = {"sandbox": {"lifeGiftDelaySeconds": 3600, "inviteDelaySeconds": 3600, "playDelaySeconds": 3600},
                "appRequests": {"perDay": 2}}
    return run_with_players("two players", ["Alice Tester", "Bob Tester"], play, settings)


if __name__ == "__main__":
    sys.exit(main())
