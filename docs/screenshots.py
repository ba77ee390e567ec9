#!/usr/bin/env python3
"""Makes the README's screenshots through the driver, at the default window size, into this
directory: the title screen, the play screen and the out-of-lives popup; then, with two
players on one quibbly-server, the friends menu, the quiz-making screen, a friend's question,
the leaderboard list, a board and the requests popup.

    python3 docs/screenshots.py build/release/quibbly
"""
import json
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from e2e_support import BACK_BUTTON, CLOSE_BUTTON, Game, Server, server_binary  # noqa: E402
from test_friends_quizzes import play_friends  # noqa: E402

# The same wall clock and random seed at every run: the same celebrity, question and choices.
FIXED = ("--seed", "7", "--epoch", "1767225600")


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "release", "quibbly")
    documents = tempfile.mkdtemp(prefix="quibbly-shots-")
    game = Game(binary, documents, "--command-server", "127.0.0.1:9", *FIXED)
    cmd = game.ok
    try:
        cmd(cmd="wait_network", max_ms=2000)
        cmd(cmd="advance", ms=500)
        cmd(cmd="screenshot", path=os.path.join(HERE, "title.png"))
        cmd(cmd="tap", image="images/btn_celebrities_516x117.png")
        cmd(cmd="wait_network", max_ms=2000)
        cmd(cmd="advance", ms=2500)
        cmd(cmd="tap", text="Ok, Let's Play!")
        cmd(cmd="advance", ms=500)
        # Two rows marked, as a player in the middle of a question.
        answer = cmd(cmd="state")["state"]["currentQuestion"]["answer"]
        toggles = [i for i in cmd(cmd="images")["images"]
                   if i["file"] in ("images/checkmark_unselected_110.png", "images/x_unselected_110.png")]
        rows = sorted({round(i["y"]) for i in toggles})
        for n, y in enumerate(rows[:2], 1):
            want = "images/x_unselected_110.png" if n == answer else "images/checkmark_unselected_110.png"
            t = [i for i in toggles if round(i["y"]) == y and i["file"] == want][0]
            cmd(cmd="tap", x=t["x"], y=t["y"])
        cmd(cmd="advance", ms=300)
        cmd(cmd="screenshot", path=os.path.join(HERE, "play.png"))
        # The lie identified; then wrong answers down to no lives, and a correct answer: the
        # lives popup opens over the next question.
        game.answer(answer)
        cmd(cmd="advance", ms=1500)
        # A judged wrong answer is not ready again, so each question takes its two wrong
        # answers and then the right one.
        while game.lives() > 0:
            q = game.question()
            for wrong in (q["answer"] % 3 + 1, (q["answer"] + 1) % 3 + 1):
                if game.lives() == 0:
                    break
                game.answer(wrong)
                cmd(cmd="advance", ms=600)
            if game.lives() > 0:
                game.answer(q["answer"])
                cmd(cmd="advance", ms=1500)
        game.answer(game.question()["answer"])
        cmd(cmd="advance", ms=3000)
        cmd(cmd="screenshot", path=os.path.join(HERE, "out_of_lives.png"))
        game.quit()
    finally:
        game.kill()
        shutil.rmtree(documents, ignore_errors=True)
    print("wrote title.png, play.png, out_of_lives.png in", HERE)
    friends(binary)


def friends(binary):
    """Ada and Bob on one quibbly-server: Ada's quiz, Bob playing it, Ada's leaderboards, and
    Bob's ask for a life in Ada's requests popup."""
    if not server_binary(binary):
        raise SystemExit("no quibbly-server beside " + binary)
    root = tempfile.mkdtemp(prefix="quibbly-shots-friends-")
    settings = os.path.join(root, "server_settings.json")
    with open(os.path.join(HERE, "..", "assets", "server_settings.json")) as f:
        s = json.load(f)
    # The sandbox friends keep still while the pictures are taken.
    s["sandbox"] = {"lifeGiftDelaySeconds": 3600, "inviteDelaySeconds": 3600, "playDelaySeconds": 3600}
    with open(settings, "w") as f:
        json.dump(s, f)
    server = Server(server_binary(binary), os.path.join(root, "server"), ["--settings", settings])
    ada = Game.player(binary, os.path.join(root, "ada"), server, "Ada", *FIXED)
    bob = Game.player(binary, os.path.join(root, "bob"), server, "Bob", *FIXED)
    try:
        ada.log_in()
        bob.log_in()
        ada.open_friends_menu()
        ada.advance(1000)
        ada.screenshot(os.path.join(HERE, "friends_menu.png"))
        ada.tap_text("Answer Questions")
        ada.until("the quiz-making screen", lambda: ada.scene_name() == "scene_template")
        if "popup_instructions_template" in ada.popups():
            ada.tap_text("Ok, Got It!")
        ada.advance(1000)
        rows = ada.template_rows()
        for n, row in enumerate(rows[:3]):
            ada.tap_at(*row["check" if n != 1 else "cross"], ms=100)
        ada.advance(500)
        ada.screenshot(os.path.join(HERE, "quiz_making.png"))
        ada.save_template(truths=2)
        ada.save_template(truths=2)
        ada.tap_image(BACK_BUTTON)
        ada.until("the title screen", lambda: ada.scene_name() == "scene_title")
        ada.tap_image(CLOSE_BUTTON)

        play_friends(bob)
        ada_id = ada.fb()["fb_id"]
        for _ in range(40):
            q = bob.question()
            if q["personId"] == ada_id:
                break
            bob.answer(q["answer"])
            bob.advance(2100 + 2500)  # the next question, its statements faded in
        bob.settle(2)
        bob.advance(1000)
        bob.screenshot(os.path.join(HERE, "friend_question.png"))
        bob.answer(q["answer"] % 3 + 1)
        bob.advance(600)
        bob.answer(q["answer"])
        bob.settle()
        bob.advance(1100)
        bob.settle()

        ada.advance(121000)  # past the 120 s in which the boards of the login are reused
        ada.tap_image("images/btn_leaderboards_410x93.png")
        ada.until("the leaderboard list", lambda: ada.scene_name() == "scene_leaderboard_menu")
        ada.settle(2)
        ada.advance(1000)
        ada.screenshot(os.path.join(HERE, "leaderboards.png"))
        ada.tap_text("Who knows Ada the best?")
        ada.until("Ada's board", lambda: ada.scene_name() == "scene_leaderboard")
        ada.tap_text("Later")
        ada.settle(2)
        ada.advance(1000)
        ada.screenshot(os.path.join(HERE, "board.png"))
        ada.tap_image(BACK_BUTTON)
        ada.until("the list", lambda: ada.scene_name() == "scene_leaderboard_menu")
        ada.tap_image(BACK_BUTTON)
        ada.until("the title screen", lambda: ada.scene_name() == "scene_title")

        bob.tap_image(BACK_BUTTON)
        bob.until("the title screen", lambda: bob.scene_name() == "scene_title")
        bob.tap_image(CLOSE_BUTTON)
        bob.open_celebrities()
        bob.run_out_of_lives()
        bob.ask_friends_for_a_life(["Ada"])
        ada.advance(61000)
        ada.tap_image("images/btn_leaderboards_410x93.png")
        ada.settle(2)
        ada.tap_image(BACK_BUTTON)
        ada.until("the requests popup", lambda: "fb_apprequests_popup" in ada.popups())
        ada.settle(2)
        ada.advance(1000)
        ada.screenshot(os.path.join(HERE, "requests.png"))
        ada.quit()
        bob.quit()
    finally:
        ada.kill()
        bob.kill()
        server.stop()
        shutil.rmtree(root, ignore_errors=True)
    print("wrote friends_menu.png, quiz_making.png, friend_question.png, leaderboards.png, board.png, requests.png in",
          HERE)


if __name__ == "__main__":
    main()
