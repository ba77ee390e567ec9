#!/usr/bin/env python3
"""Quizzes about friends, end to end: two players on one real quibbly-server on 127.0.0.1.

Starts quibbly-server (beside the game binary, argv[1]) on a free loopback port with a fresh
data directory. Player A logs in through the sandbox network, opens the friends menu and
saves facts for two templates; the server then gives B exactly those facts about A. Player B
logs in, answers a template of their own, invites friends, opens "Play Friends" and plays
until a question about A comes up, which shows A's name, A's picture and three of A's
statements; B answers it wrong once, then right. The server then holds B's results about A:
one correct answer and one incorrect one on A's board.

The steps live in functions that the two-player leaderboards test plays too. Standard library
only. Exit code 0 when every check passes, 77 (skipped) when this build has no quibbly-server.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import Failure, check, run_with_players  # noqa: E402


def make_quiz(server, maker, player, templates=2):
    """The maker saves `templates` templates; the server gives the player those facts about
    the maker, no more and no fewer. Returns the statements saved as (text, truth)."""
    saved = maker.make_quiz(templates)
    check(len(saved) >= 2 * templates, "%s saved the shown choices: %r" % (maker.name, saved))
    reply = server.command(player.fb(), "Games_QuibblyGetFacts")
    check(reply.get("status") == 0, "the friends' facts: %r" % reply)
    maker_id = maker.fb()["fb_id"]
    check(any(f.get("fid") == maker_id and f.get("type") == 2 for f in reply["friends"]),
          "%s among %s's quiz friends: %r" % (maker.name, player.name, reply["friends"]))
    held = sorted((f["Fact"], f["Truth"]) for f in reply["friend_facts"] if f["UID"] == maker_id)
    check(held == sorted(saved), "the server holds %s's facts as saved: %r, saved %r" % (maker.name, held, saved))
    return saved


def play_friends(player):
    """From the title screen: a template of the player's own and an invitation (the menu's
    third step opens after both), then "Play Friends" opens the play screen in friend mode."""
    player.make_quiz(1)
    player.invite_friends()
    player.tap_text("Play Friends")
    player.until("the play screen", lambda: player.scene_name() == "scene_game", steps=100)
    player.advance(2500)
    if "popup_instructions_playing" in player.popups():
        player.tap_text("Ok, Let's Play!")


def play_quiz_of(server, player, maker, saved):
    """In friend mode, answers other friends' questions right until one about the maker comes
    up; answers that one wrong, then right. Checks the screen and the maker's board on the
    server: the player with one correct and one incorrect answer."""
    maker_id = maker.fb()["fb_id"]
    statements = {text for text, _ in saved}
    for _ in range(40):
        q = player.question()
        check(q["type"] == 2, "%s: a friend's question: %r" % (player.name, q))
        if q["personId"] == maker_id:
            break
        player.answer(q["answer"])
        # The next question comes after 1000 ms (2000 ms with a streak bonus); its statements
        # fade in over the next 2 s.
        player.advance(2100 + 2500)
    else:
        raise Failure("no question about %s came up" % maker.name)
    player.settle(2)  # the picture's download
    texts = player.texts()
    check(maker.name in texts, "%s's name on the question: %r" % (maker.name, texts))
    shown = [q["lie"]["lieText"]] + q["truths"]
    check(set(shown) <= statements, "the statements are %s's: %r" % (maker.name, shown))
    # A statement wraps over lines of its card: the lines joined give it back.
    joined = " ".join(texts)
    check(all(s in joined for s in shown), "the statements on screen: %r" % texts)
    pictures = [i for i in player.images() if i["file"].startswith("fb") and i["width"] >= 100]
    check(pictures, "%s's picture on the question: %r" % (maker.name, player.images()))

    player.answer(q["answer"] % 3 + 1)
    player.advance(600)
    check(player.question()["numTimesGuessedWrong"] == 1, "the wrong answer counted")
    player.answer(q["answer"])
    player.settle()
    player.advance(1100)
    player.until("the reports delivered", lambda: player.ok(cmd="wait_network", max_ms=5000)["pending"] == 0)
    reports = [r for r in player.commands_sent("Games_QuibblyReportResults") if "playees=%s" % maker_id in r["body"]]
    check(len(reports) == 2, "two reports about %s: %r" % (maker.name, reports))
    entries = server.board(maker.fb(), maker_id)
    check(entries is not None, "%s's board on the server" % maker.name)
    mine = [e for e in entries if e["UID_Player"] == player.fb()["fb_id"]]
    check(len(mine) == 1 and mine[0]["NumCorrect"] == 1 and mine[0]["NumIncorrect"] == 1,
          "%s on %s's board with one right and one wrong: %r" % (player.name, maker.name, entries))


def play(server, a, b):
    a.log_in()
    b.log_in()
    saved = make_quiz(server, a, b)
    play_friends(b)
    play_quiz_of(server, b, a, saved)


def main():
    return run_with_players("friends' quizzes", ["Alice Tester", "Bob Tester"], play)


if __name__ == "__main__":
    sys.exit(main())
