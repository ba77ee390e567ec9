#!/usr/bin/env python3
"""Makes the README's screenshots through the driver: the title screen, the play screen and
the out-of-lives popup, at the default window size, into this directory.

    python3 docs/screenshots.py build/release/quibbly
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


TOGGLES = {
    "images/checkmark_unselected_110.png": "check",
    "images/checkmark_selected_110.png": "check",
    "images/x_unselected_110.png": "cross",
    "images/x_selected_110.png": "cross",
}


def answer_row(cmd, lie_row):
    """Crosses row lie_row (1-based), checks the other two, and submits."""
    toggles = [i for i in cmd(cmd="images")["images"] if i["file"] in TOGGLES]
    for n, y in enumerate(sorted({round(i["y"]) for i in toggles}), 1):
        want = "cross" if n == lie_row else "check"
        row = [i for i in toggles if round(i["y"]) == y]
        if any(TOGGLES[i["file"]] == want and "_selected" in i["file"] for i in row):
            continue
        t = [i for i in row if TOGGLES[i["file"]] == want][0]
        cmd(cmd="tap", x=t["x"], y=t["y"])
    cmd(cmd="advance", ms=50)
    cmd(cmd="tap", text="Submit!")
    cmd(cmd="advance", ms=100)


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "release", "quibbly")
    documents = tempfile.mkdtemp(prefix="quibbly-shots-")
    proc = subprocess.Popen([binary, "--headless", "--driver", "--documents", documents,
                             "--command-server", "127.0.0.1:9", "--seed", "7",
                             # A fixed wall clock too: the celebrity and the question are the
                             # same at every run.
                             "--epoch", "1767225600"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)

    def cmd(**request):
        proc.stdin.write(json.dumps(request) + "\n")
        proc.stdin.flush()
        reply = json.loads(proc.stdout.readline())
        if not reply.get("ok"):
            raise SystemExit("driver: %r -> %r" % (request, reply))
        return reply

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
        answer_row(cmd, answer)
        cmd(cmd="advance", ms=1500)
        # A judged wrong answer is not ready again, so each question takes its two wrong
        # answers and then the right one.
        def lives():
            return cmd(cmd="state")["state"]["lives"]
        while lives() > 0:
            q = cmd(cmd="state")["state"]["currentQuestion"]
            for wrong in (q["answer"] % 3 + 1, (q["answer"] + 1) % 3 + 1):
                if lives() == 0:
                    break
                answer_row(cmd, wrong)
                cmd(cmd="advance", ms=600)
            if lives() > 0:
                answer_row(cmd, q["answer"])
                cmd(cmd="advance", ms=1500)
        answer_row(cmd, cmd(cmd="state")["state"]["currentQuestion"]["answer"])
        cmd(cmd="advance", ms=3000)
        cmd(cmd="screenshot", path=os.path.join(HERE, "out_of_lives.png"))
        cmd(cmd="quit")
        proc.wait(timeout=20)
    finally:
        shutil.rmtree(documents, ignore_errors=True)
    print("wrote title.png, play.png, out_of_lives.png in", HERE)


if __name__ == "__main__":
    main()
