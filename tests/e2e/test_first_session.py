#!/usr/bin/env python3
"""A new player's first session, through the driver, on the simulated Android device.

Starts the game binary (argv[1]) headless with a fresh documents directory and a command
server that refuses connections, and plays as a new player would: the title screen, the
celebrities, "How to Play", a correct answer, a wrong one, the streak bonus after three
first-try answers, lives down to 0, the out-of-lives popup on the next question, a purchase
of lives, the back key to the title screen and its exit dialog. Then a second launch over the
same documents comes back to the same question with the same lives.

Standard library only. Exit code 0 when every check passes.
"""
import json
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import Failure, Game, check, refused_port  # noqa: E402


def launch(binary, documents, port):
    """The simulated Android device, its command server refusing connections."""
    return Game(binary, documents, "--device", "android", "--command-server", "127.0.0.1:%d" % port)


def settle(g):
    """Delivers what the network has for us (refusals come at once) and runs a frame."""
    g.settle(ms=50, max_ms=2000)


def first_session(binary, documents, port):
    g = launch(binary, documents, port)
    # The check-in is refused: the title screen comes at once.
    settle(g)
    check(g.scene()["scene"] == "scene_title", "the title screen after start-up")
    check(g.lives() == 10, "a new player starts with 10 lives")

    g.ok(cmd="tap", image="images/btn_celebrities_516x117.png")
    settle(g)
    g.advance(2500)
    s = g.scene()
    check(s["scene"] == "scene_game", "Celebrities opens the play screen")
    check(s["popups"] == ["popup_instructions_playing"], "How to Play over the first question: %r" % s["popups"])
    check("How to Play" in g.texts(), "the How to Play title")
    g.tap_text("Ok, Let's Play!")
    check(g.scene()["popups"] == [], "the instructions closed")

    # A correct answer: the lie is identified and the next question comes after 1000 ms.
    # A short press acts 30 ms after it ends, so the answer is judged and saved in the last
    # frame of the advance: the driver answers only once that save is on disk.
    q = g.question()
    g.answer(q["answer"], submit_ms=30)
    with open(os.path.join(documents, "lie.txt"), encoding="utf-8") as f:
        check(json.load(f).get("numberCelebLiesIdentified") == 1,
              "lie.txt holds the identified lie as soon as the driver has answered")
    g.advance(70)
    check(g.state()["lie"]["numberCelebLiesIdentified"] == 1, "the lie was identified")
    check(any(i["file"] == "images/result_correct_384x384.png" for i in g.images()), "the correct picture")
    g.advance(1100)
    q2 = g.question()
    check(q2["lie"]["id"] != q["lie"]["id"], "a new question")

    # A wrong one: a life less, the same question stays.
    g.advance(500)
    g.answer(q2["answer"] % 3 + 1)
    check(g.lives() == 9, "a wrong answer costs a life")
    check(g.question()["lie"]["id"] == q2["lie"]["id"], "the question stays")
    check(g.question()["numTimesGuessedWrong"] == 1, "the wrong guess is counted")
    g.advance(300)
    g.answer(q2["answer"])  # right at the second try: no streak
    g.advance(1100)

    # Three first-try answers in a row: the streak bonus.
    for n in range(3):
        g.advance(500)
        g.answer(g.question()["answer"])
        if n < 2:
            g.advance(1100)
    check(any(i["file"] == "images/result_streakbonus_384x384.png" for i in g.images()), "the streak bonus picture")
    g.advance(1100)
    check(g.lives() == 9, "no bonus life before 1200 ms")
    g.advance(200)
    check(g.lives() == 10, "the bonus life 1200 ms after the third answer")
    g.advance(800)
    check(g.state()["lie"]["numberCelebLiesIdentified"] == 5, "five lies identified")

    # The wrong answer just judged is not ready again: submitting it once more costs nothing.
    g.advance(500)
    q3 = g.question()
    g.answer(q3["answer"] % 3 + 1)
    g.advance(600)
    before = g.lives()
    g.answer(q3["answer"] % 3 + 1)
    g.advance(100)
    check(g.lives() == before, "the same wrong answer never costs a second life")
    check("Not that one: mark a different lie" in g.texts(), "the player is told to mark another lie")

    # Lives down to 0: each question gives its two wrong answers, then the right one moves on;
    # the question on which the last life goes stays on screen.
    g.advance(2500)
    for _ in range(20):
        q3 = g.question()
        for wrong in (q3["answer"] % 3 + 1, (q3["answer"] + 1) % 3 + 1):
            if g.lives() == 0:
                break
            g.answer(wrong)
            g.advance(600)
        if g.lives() == 0:
            break
        g.answer(q3["answer"])
        g.advance(1100)
    check(g.lives() == 0, "no lives left")
    check(g.question()["lie"]["id"] == q3["lie"]["id"], "the question stays at 0 lives")
    check(g.scene()["popups"] == [], "running out does not interrupt the question")
    # A correct answer: the lives popup over the next question.
    g.answer(q3["answer"])
    g.advance(1100)
    check(g.scene()["popups"] == ["popup_ool"], "the lives popup over the next question")
    check("Out of lives!" in g.texts(), "Out of lives!")
    check("Ran out of lives" in g.events(), "the analytics event")

    # The simulated store's purchase sheet: Buy fills the lives and the player stays.
    g.tap_text("More Lives Now")
    check(any(t.startswith("Buy ") for t in g.texts()), "the purchase sheet: %r" % g.texts())
    g.tap_text("Buy")
    settle(g)
    g.advance(300)
    check(g.lives() == 10, "the purchase filled the lives")
    s = g.scene()
    check(s["scene"] == "scene_game" and s["popups"] == [], "the player stays on the play screen")
    q4 = g.question()

    # The back key: to the title screen, then the exit dialog; "No" keeps the game.
    g.ok(cmd="key", name="back", phase="down")
    g.ok(cmd="key", name="back", phase="up")
    g.advance(100)
    check(g.scene()["scene"] == "scene_title", "back to the title screen")
    check("Game Quit with Android Back Button" in g.events(), "the back-key event")
    g.ok(cmd="key", name="back", phase="down")
    g.ok(cmd="key", name="back", phase="up")
    g.advance(100)
    texts = g.texts()
    check("Exit Game" in texts and "Are you sure?" in texts, "the exit dialog")
    g.tap_text("No")
    check("Exit Game" not in g.texts(), "the exit dialog closed")
    check(g.scene()["scene"] == "scene_title", "still on the title screen")
    g.quit()
    return q4, 10


def second_launch(binary, documents, port, question, lives):
    g = launch(binary, documents, port)
    settle(g)
    check(g.scene()["scene"] == "scene_title", "the title screen again")
    check(g.lives() == lives, "the same lives after a restart")
    check(g.state()["currentQuestion"] == question, "the saved question survives the restart")
    g.ok(cmd="tap", image="images/btn_celebrities_516x117.png")
    settle(g)
    g.advance(2500)
    check(g.scene()["scene"] == "scene_game", "the play screen")
    check(g.scene()["popups"] == [], "no instructions once a lie is identified")
    q = g.question()
    check(q["lie"]["id"] == question["lie"]["id"] and q["answer"] == question["answer"],
          "the same question in the same place")
    shown = " ".join(g.texts())
    check(question["lie"]["lieText"].split()[0] in shown, "its lie is on screen")
    g.quit()


def main():
    if len(sys.argv) < 2:
        print("usage: test_first_session.py PATH_TO_QUIBBLY", file=sys.stderr)
        return 2
    binary = sys.argv[1]
    documents = tempfile.mkdtemp(prefix="quibbly-e2e-")
    try:
        port = refused_port()
        question, lives = first_session(binary, documents, port)
        second_launch(binary, documents, port, question, lives)
    except Failure as f:
        print("FAILED: %s" % f, file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(documents, ignore_errors=True)
    print("first session: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
