#!/usr/bin/env python3
"""The real program under real signals, real named pipes and a second window.

    check_recovery.py --program build/punctilla --data data

Typed into with real key events on a virtual display, the program is ended
by SIGTERM, SIGHUP and SIGKILL; each time the next start must find the text
and offer it back, and the text it puts back is saved to a file and
compared. A window that lives keeps its text to itself. A named pipe given
as the document or in the place of the settings file must not stop the
program. Exit status 77 (skipped) when Xvfb, openbox, xdotool or pulseaudio
is missing.
"""

import argparse
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import session as S  # noqa: E402

# Beta Code keys and the Greek letters they type.
TYPED = "mhnin aeide"
GREEK = "μηνιν αειδε"
MORE = " qea"
MORE_GREEK = " θεα"
DELAY_S = 2.0  # the program keeps the text within this after a change


class Checks:
    def __init__(self):
        self.failed = 0

    def check(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        if not ok:
            self.failed += 1
        return ok


def type_into_new_window(s, *args):
    p = s.start(*args)
    s.main_window(p)
    time.sleep(2.5)  # the about panel goes
    s.type(TYPED)
    return p


def ended_by(p, sig, timeout=10):
    try:
        p.wait(timeout=timeout)
    except Exception:
        return False
    return p.returncode == -sig


def recover_and_save(s, c, expected, what):
    """Starts the program, answers Yes to the recovery question and saves the
    recovered text with "Salva col nome" into a file; True when the file
    holds `expected`."""
    left = s.recovery_files()
    p = s.start()
    box = s.question(p, timeout=20)
    if not c.check(box is not None, f"{what}: the next start offers the text back"):
        return p
    s.activate(box)
    s.keys("Return")  # Yes, the default answer
    s.main_window(p)
    # The old file goes once the new window keeps the text itself.
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and any(os.path.exists(f) for f in left):
        time.sleep(0.1)
    c.check(not any(os.path.exists(f) for f in left), f"{what}: the left file is gone after recovery")
    saved = os.path.join(s.workdir, f"recuperato-{p.pid}.8xt")
    s.keys("shift+F12")  # Salva: no file yet, so Salva col nome
    dialog = s.wait_for_window(p, "", timeout=10)
    time.sleep(1.0)
    s.type(saved)
    s.keys("Return")
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and not os.path.exists(saved):
        time.sleep(0.1)
    text = None
    if os.path.exists(saved):
        time.sleep(0.3)
        with open(saved, "rb") as f:
            text = f.read().decode("utf-16")
    c.check(text == expected, f"{what}: the recovered text is the typed one ({text!r})")
    del dialog
    return p


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--data", required=True)
    args = ap.parse_args()
    tool = S.missing_tool()
    if tool:
        print(f"SKIP: {tool} not found")
        return 77

    def stop(signum, _frame):
        raise SystemExit(f"stopped by signal {signum}")
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGALRM, stop)
    signal.alarm(280)

    c = Checks()
    s = S.Session(args.program, args.data)
    try:
        try:
            s.start_display()
        except S.MissingTool as e:
            print(f"SKIP: {e} not found")
            return 77

        # ---- SIGTERM, SIGHUP: the text is kept before the process ends, at
        # once: the word typed last, less than the delay before the signal,
        # is there too.
        for sig in (signal.SIGTERM, signal.SIGHUP):
            name = signal.Signals(sig).name
            p = type_into_new_window(s)
            time.sleep(DELAY_S + 1.0)
            s.type(MORE)
            time.sleep(DELAY_S / 2)
            os.kill(p.pid, sig)
            c.check(ended_by(p, sig), f"{name}: the program ends as by the signal")
            files = s.recovery_files()
            record = S.read_recovery(files[0]) if len(files) == 1 else None
            c.check(record is not None and record["unicode"][0] == GREEK + MORE_GREEK and record["unicode"][1],
                    f"{name}: the word typed {DELAY_S / 2} s before is kept ({record and record['unicode']})")
            q = recover_and_save(s, c, GREEK + MORE_GREEK, name)
            os.kill(q.pid, signal.SIGTERM)
            ended_by(q, signal.SIGTERM)
            for f in s.recovery_files():
                os.unlink(f)

        # ---- SIGKILL: what was typed more than the delay before is there.
        p = type_into_new_window(s)
        time.sleep(DELAY_S + 1.5)
        os.kill(p.pid, signal.SIGKILL)
        c.check(ended_by(p, signal.SIGKILL), "SIGKILL: the program is gone")
        files = s.recovery_files()
        record = S.read_recovery(files[0]) if len(files) == 1 else None
        c.check(record is not None and record["unicode"][0] == GREEK,
                f"SIGKILL: the text typed {DELAY_S + 1.5} s before is kept")
        q = recover_and_save(s, c, GREEK, "SIGKILL")

        # ---- Two windows: the live one's text is not offered to the other.
        live_files = s.recovery_files()
        c.check(len(live_files) == 1, "the recovering window keeps the text under its own name")
        live_bytes = open(live_files[0], "rb").read() if live_files else b""
        other = s.start()
        s.main_window(other)
        c.check(s.question(other, timeout=4) is None, "a second window does not offer a live window's text")
        c.check(live_files and open(live_files[0], "rb").read() == live_bytes,
                "the live window's file is left as it was")
        os.kill(other.pid, signal.SIGTERM)
        c.check(ended_by(other, signal.SIGTERM), "the second window, with nothing typed, ends on SIGTERM")
        c.check(s.recovery_files() == live_files, "and leaves no file of its own")
        os.kill(q.pid, signal.SIGKILL)
        q.wait()
        third = s.start()
        c.check(s.question(third, timeout=20) is not None, "once that window is killed, its text is offered")
        os.killpg(third.pid, signal.SIGKILL)
        third.wait()
        for f in os.listdir(s.recovery_folder):
            os.unlink(os.path.join(s.recovery_folder, f))

        # ---- Named pipes: the program never waits on one.
        pipe = os.path.join(s.workdir, "canto.8xt")
        os.mkfifo(pipe)
        p = s.start(pipe)
        window = s.wait_for_window(p, "  -  Punctilla", timeout=20)
        box = s.question(p, timeout=10)
        c.check(window is not None and box is not None and p.poll() is None,
                "a named pipe named on the command line is refused with a message, the window up")
        os.killpg(p.pid, signal.SIGKILL)
        p.wait()
        settings = os.path.join(s.folder, "punctilla.ini")
        if os.path.exists(settings):
            os.unlink(settings)
        os.mkfifo(settings)
        p = s.start()
        window = s.wait_for_window(p, "Punctilla", timeout=20)
        c.check(window is not None and p.poll() is None, "a named pipe as the settings file does not stop the start")
        os.killpg(p.pid, signal.SIGKILL)
        p.wait()
        c.check(os.path.exists(settings) and not os.path.isfile(settings), "and is left as it was")
    finally:
        s.close()
    print(f"{c.failed} failed" if c.failed else "all passed")
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main())
