#!/usr/bin/python3
"""The notice of lost and returned speech, as a screen reader meets it.

The program runs on a virtual display with a window manager and a real
accessibility bus (as in a11y_check.py), first with no sound server at all:
the first key's echo cannot be heard, and the notice "Sintesi vocale non
disponibile..." must come as a window that is active with the keyboard on
one of its controls (a screen reader reads that; it says nothing of a box
shown behind the pane), with its text readable on the bus. Esc closes it and
the keyboard goes back to the pane. Then a sound server starts: the next
key is heard and "Sintesi vocale di nuovo disponibile." comes the same way.

Exit status: 0 passed, 1 failed, 77 a tool is missing (skipped).
"""

import argparse
import os
import shutil
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import a11y_check as bus  # noqa: E402  (skips when the bus tools are missing)
from a11y_check import pyatspi  # noqa: E402

LOST = "Sintesi vocale non disponibile: nessun server audio."
BACK = "Sintesi vocale di nuovo disponibile."


class Events:
    """Focus and window activation events, in order."""

    def __init__(self):
        self.events = []
        pyatspi.Registry.registerEventListener(self.on_event, "object:state-changed:focused", "window:activate")

    def on_event(self, e):
        try:
            source = e.source.path
        except Exception:
            source = None
        self.events.append((e.type, source, e.detail1))

    def mark(self):
        return len(self.events)

    def since(self, mark):
        return self.events[mark:]


def texts_in(acc):
    """Names, descriptions and texts of acc and its descendants."""
    found = []
    queue = [acc]
    while queue:
        a = queue.pop(0)
        try:
            found += [a.name or "", a.description or ""]
            try:
                t = a.queryText()
                found.append(t.getText(0, t.characterCount))
            except NotImplementedError:
                pass
            queue.extend(a[i] for i in range(a.childCount))
        except Exception:
            continue
    return found


def notice_window(app, text):
    """The program's window (other than the main one) that carries text."""
    for i in range(app.childCount):
        w = app[i]
        if w is not None and w.getRole() != pyatspi.ROLE_FRAME and any(text in t for t in texts_in(w)):
            return w
    return None


def check_notice(session, checks, events, app, pane, key, text, typed):
    m = events.mark()
    bus.keys(session, key)
    window = bus.wait_for(lambda: notice_window(app, text), 15)
    if not checks.check(window is not None, f"after {key!r} the notice {text!r} is on the bus"):
        return
    checks.check(window.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG),
                 f"the notice is a dialog or an alert ({window.getRoleName()})")
    checks.check(bool(bus.wait_for(lambda: bus.has_state(window, pyatspi.STATE_ACTIVE), 5)),
                 "the notice window is active")
    focused = bus.wait_for(lambda: bus.find(window, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                            and bus.has_state(a, pyatspi.STATE_FOCUSED)), 5)
    checks.check(focused is not None, f"the notice has the keyboard on its button ({focused.name if focused else None!r})")
    # The events come in their own time on a busy machine.
    activated = bus.wait_for(lambda: any(kind == "window:activate" and src == window.path
                                         for kind, src, _ in events.since(m)), 5)
    bus.pump(0.3)
    got = events.since(m)
    checks.check(bool(activated), "the notice sent window:activate")
    checks.check(focused is not None and any(kind == "object:state-changed:focused" and src == focused.path and d1 == 1
                                             for kind, src, d1 in got),
                 "the notice sent a focus event")
    checks.check(any(t == text for t in texts_in(window)), "the notice's text is readable as it is")

    bus.keys(session, "Escape")
    checks.check(bool(bus.wait_for(lambda: notice_window(app, text) is None
                                   or not bus.has_state(notice_window(app, text), pyatspi.STATE_SHOWING), 5)),
                 "Esc closes the notice")
    checks.check(bool(bus.wait_for(lambda: bus.has_state(pane, pyatspi.STATE_FOCUSED), 5)),
                 "after Esc the Unicode pane has the keyboard again")
    count = pane.queryText().characterCount
    checks.check(count == typed, f"the pane keeps what was typed ({count} characters, {typed} typed)")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True, help="the built program")
    ap.add_argument("--data", required=True, help="folder of the data files the program reads")
    args = ap.parse_args()

    def stop(signum, _frame):
        raise SystemExit(f"stopped by signal {signum}")
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGALRM, stop)
    signal.alarm(100)

    if not shutil.which("pulseaudio"):
        bus.skip("no pulseaudio server program")
    workdir = tempfile.mkdtemp(prefix="punctilla-notice-")
    session = bus.Session(workdir)
    checks = bus.Checks()
    try:
        program = bus.program_folder(workdir, args.program, args.data)
        os.makedirs(os.path.join(workdir, "config"))

        session.start_display()
        # No sound server yet where the program looks for one.
        app_proc = session.start([program], QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                                 QT_ACCESSIBILITY="1", NO_AT_BRIDGE="0", PULSE_SERVER=session.sound_address(),
                                 SPEECHD_ADDRESS=bus.NO_SPEECH_SERVER)
        events = Events()

        def the_app():
            if app_proc.poll() is not None:
                raise SystemExit(f"the program ended with {app_proc.returncode}")
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                a = desktop[i]
                if a is not None and a.get_process_id() == app_proc.pid:
                    return a
            return None

        app = bus.wait_for(the_app, 20)
        if not checks.check(app is not None, "the program is on the accessibility bus"):
            return 1
        pane = bus.wait_for(lambda: bus.find(app, bus.named("Braille 8 punti")), 10)
        if not checks.check(pane is not None, "Unicode pane on the bus"):
            return 1
        checks.check(bool(bus.wait_for(lambda: bus.has_state(pane, pyatspi.STATE_FOCUSED), 8)),
                     "at start the Unicode pane has the focus")
        bus.pump(0.5)

        check_notice(session, checks, events, app, pane, "a", LOST, 1)
        if not checks.check(session.start_sound() is not None, "a sound server starts"):
            return 1
        check_notice(session, checks, events, app, pane, "b", BACK, 2)
        return 1 if checks.failures else 0
    finally:
        session.close()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
