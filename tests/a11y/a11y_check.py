#!/usr/bin/python3
"""What a screen reader gets from the running program over the accessibility bus.

Runs the real program on a virtual X display with a window manager (without
one the window is never activated and no focus event is sent), inside the
session bus this script is started in (dbus-run-session), and listens with
pyatspi:

  * tree: the main window is a frame with a name, both panes are text objects
    named "Braille 8 punti" and "Braille 6 punti" with the Text interface;
  * focus: Ctrl+6 and Ctrl+8 move the focus to the pane they activate, with a
    focus event;
  * text-changed events: the whole Iliad opened through File > Apri, then a
    key in the Unicode pane, Ctrl+6, a key, Ctrl+8, a key; the characters
    inserted and deleted per pane are summed for each key. A key should send
    only what changed: at most --event-limit characters per pane. That check
    fails the run only with --strict-events (or PUNCTILLA_A11Y_STRICT_EVENTS=1);
    otherwise the figures are reported.

Exit status: 0 passed, 1 failed, 77 a tool is missing (skipped).
"""

import argparse
import os
import shutil
import signal
import sys
import tempfile
import time

from desktop_session import (NO_SPEECH_SERVER, Session, keys, log, program_folder, require_desktop_tools, skip,
                             type_text)

try:
    import pyatspi
    from gi.repository import GLib
except ImportError as e:  # the accessibility bindings are not installed
    skip(f"pyatspi not available ({e})")

require_desktop_tools()
if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
    skip("no session bus: run inside dbus-run-session")


# ---------------------------------------------------------------- bus

def pump(seconds):
    """Lets the bus deliver events for a while."""
    ctx = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while ctx.iteration(False):
            pass
        time.sleep(0.005)


def wait_for(predicate, timeout, step=0.05):
    end = time.monotonic() + timeout
    while True:
        try:
            value = predicate()
        except Exception:  # the object went away or is not there yet
            value = None
        if value:
            return value
        if time.monotonic() > end:
            return None
        pump(step)


def key_of(acc):
    return acc.path


def find(root, match, skip_roles=(pyatspi.ROLE_MENU_BAR, pyatspi.ROLE_MENU, pyatspi.ROLE_LIST)):
    """First descendant (breadth first) for which match(acc) holds."""
    queue = [root]
    while queue:
        acc = queue.pop(0)
        try:
            if match(acc):
                return acc
            if acc is not root and acc.getRole() in skip_roles:
                continue
            queue.extend(acc[i] for i in range(acc.childCount))
        except Exception:
            continue
    return None


def named(name, role=None):
    return lambda a: a.name == name and (role is None or a.getRole() == role)


def has_state(acc, state):
    return acc.getState().contains(state)


class Recorder:
    """Text-changed and focus events, in the order they came."""

    def __init__(self):
        self.events = []
        pyatspi.Registry.registerEventListener(
            self.on_event, "object:text-changed", "object:state-changed:focused", "object:text-caret-moved")

    def on_event(self, e):
        try:
            source = key_of(e.source)
        except Exception:
            source = None
        text = e.any_data if isinstance(e.any_data, str) else ""
        self.events.append((time.monotonic(), e.type, source, e.detail1, e.detail2, text[:40]))

    def mark(self):
        return len(self.events)

    def since(self, mark):
        return self.events[mark:]

    def settle(self, quiet=0.8, timeout=20):
        """Waits until no event came for `quiet` seconds."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            last = len(self.events)
            pump(quiet)
            if len(self.events) == last:
                return True
        return False


# ---------------------------------------------------------------- checks

class Checks:
    def __init__(self, strict=False):
        self.failures = []
        self.strict = strict

    def report(self, ok, what):
        """A known fault: reported, failing the run only in strict mode."""
        if self.strict:
            return self.check(ok, what)
        log(("ok    " if ok else "NOTE  ") + what + " [report only]")
        return ok

    def check(self, ok, what):
        log(("ok    " if ok else "FAIL  ") + what)
        if not ok:
            self.failures.append(what)
        return ok


def text_sums(events, panes):
    """Characters inserted and deleted per pane name: {name: [inserted, deleted, events]}."""
    sums = {name: [0, 0, 0] for name in panes}
    by_key = {k: name for name, k in panes.items()}
    first = last = None
    for t, kind, source, _start, length, _ in events:
        if not kind.startswith("object:text-changed"):
            continue
        name = by_key.get(source)
        if name is None:
            continue
        first = t if first is None else first
        last = t
        s = sums[name]
        if kind.endswith(":insert"):
            s[0] += length
        elif kind.endswith(":delete"):
            s[1] += length
        s[2] += 1
    return sums, first, last


def caret_moves(events, key):
    return [e for e in events if e[1] == "object:text-caret-moved" and e[2] == key]


def focused_item(acc):
    return any(has_state(acc[i], pyatspi.STATE_FOCUSED) for i in range(min(acc.childCount, 3)))


def focus_gained(events, key):
    return any(kind == "object:state-changed:focused" and src == key and d1 == 1
               for _, kind, src, d1, _d2, _ in events)


def write_unicode_document(corpus, path):
    """The corpus as a Unicode document: UTF-16 LE with BOM, CR LF line breaks."""
    with open(corpus, encoding="utf-8") as f:
        text = f.read()
    text = text.replace("\r\n", "\n").replace("\n", "\r\n")
    with open(path, "wb") as f:
        f.write(b"\xff\xfe" + text.encode("utf-16-le"))
    return text.replace("\r\n", "\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True, help="the built program")
    ap.add_argument("--data", required=True, help="folder of the data files the program reads")
    ap.add_argument("--corpus", help="a long UTF-8 Greek text to open (the whole Iliad)")
    ap.add_argument("--event-limit", type=int,
                    default=int(os.environ.get("PUNCTILLA_A11Y_EVENT_LIMIT", "500")),
                    help="most characters of text-changed events one key may send per pane")
    ap.add_argument("--strict-events", action="store_true",
                    default=os.environ.get("PUNCTILLA_A11Y_STRICT_EVENTS", "") not in ("", "0"),
                    help="fail when a key sends more than --event-limit characters")
    ap.add_argument("--verbose", action="store_true", help="list every text-changed event of the keys measured")
    ap.add_argument("--strict", action="store_true",
                    default=os.environ.get("PUNCTILLA_A11Y_STRICT", "") not in ("", "0"),
                    help="fail on every report-only check (the flood included)")
    args = ap.parse_args()
    args.strict_events = args.strict_events or args.strict

    # Ending by a signal or by the time limit still ends the processes started here.
    def stop(signum, _frame):
        raise SystemExit(f"stopped by signal {signum}")
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGALRM, stop)
    signal.alarm(100)

    workdir = tempfile.mkdtemp(prefix="punctilla-a11y-")
    session = Session(workdir)
    checks = Checks(args.strict)
    try:
        # The program in a folder of its own, so that the settings file it
        # writes stays there.
        program = program_folder(workdir, args.program, args.data)
        os.makedirs(os.path.join(workdir, "config"))

        session.start_display()
        # The program's speech is heard: without a sound server it would tell
        # the user in a box that takes the keyboard (checked by
        # sound_notice_check.py), which is not what is looked at here.
        sound = session.start_sound()
        if sound is None:
            skip("no pulseaudio server program")
        started = time.monotonic()
        app_proc = session.start([program], QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                                 QT_ACCESSIBILITY="1", NO_AT_BRIDGE="0", PULSE_SERVER=sound,
                                 SPEECHD_ADDRESS=NO_SPEECH_SERVER)
        recorder = Recorder()

        def the_app():
            if app_proc.poll() is not None:
                raise SystemExit(f"the program ended with {app_proc.returncode}: "
                                 f"{app_proc.stderr.read().decode(errors='replace')[-2000:]}")
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                a = desktop[i]
                if a is not None and a.get_process_id() == app_proc.pid:
                    return a
            return None

        app = wait_for(the_app, 20)
        if not checks.check(app is not None, "the program is on the accessibility bus"):
            return 1
        frame = wait_for(lambda: find(app, lambda a: a.getRole() == pyatspi.ROLE_FRAME), 10)
        checks.check(frame is not None and bool(frame.name),
                     f"main window: a frame with a name ({frame.name if frame else None!r})")
        log(f"      start to frame on the bus: {time.monotonic() - started:.2f} s")

        unicode_pane = wait_for(lambda: find(app, named("Braille 8 punti")), 10)
        checks.check(unicode_pane is not None and unicode_pane.getRole() == pyatspi.ROLE_TEXT,
                     "Unicode pane: text object \"Braille 8 punti\"")
        if unicode_pane is None:
            return 1
        checks.check(unicode_pane.queryText() is not None and unicode_pane.queryEditableText() is not None,
                     "Unicode pane: Text and EditableText interfaces")

        # The about panel goes after its timer; the active pane has the focus then.
        focused = wait_for(lambda: has_state(unicode_pane, pyatspi.STATE_FOCUSED), 8)
        checks.check(bool(focused), "at start the Unicode pane has the focus")
        pump(0.5)

        m = recorder.mark()
        keys(session, "ctrl+6")
        six_dot_pane = wait_for(lambda: find(app, named("Braille 6 punti")), 5)
        checks.check(six_dot_pane is not None and six_dot_pane.getRole() == pyatspi.ROLE_TEXT,
                     "6-dot pane: text object \"Braille 6 punti\"")
        if six_dot_pane is None:
            return 1
        checks.check(bool(wait_for(lambda: has_state(six_dot_pane, pyatspi.STATE_FOCUSED), 5)),
                     "Ctrl+6: the 6-dot pane has the focus")
        pump(0.3)
        checks.check(focus_gained(recorder.since(m), key_of(six_dot_pane)),
                     "Ctrl+6: focus event from the 6-dot pane")
        checks.check(has_state(six_dot_pane, pyatspi.STATE_EDITABLE)
                     and not has_state(unicode_pane, pyatspi.STATE_EDITABLE),
                     "Ctrl+6: the 6-dot pane is editable, the Unicode pane is not")

        m = recorder.mark()
        keys(session, "ctrl+8")
        checks.check(bool(wait_for(lambda: has_state(unicode_pane, pyatspi.STATE_FOCUSED), 5)),
                     "Ctrl+8: the Unicode pane has the focus")
        pump(0.3)
        checks.check(focus_gained(recorder.since(m), key_of(unicode_pane)),
                     "Ctrl+8: focus event from the Unicode pane")
        checks.check(has_state(unicode_pane, pyatspi.STATE_EDITABLE),
                     "Ctrl+8: the Unicode pane is editable")

        # One key in an empty document: its letter reaches the bus as an insertion.
        m = recorder.mark()
        keys(session, "a")
        recorder.settle(quiet=0.5, timeout=5)
        sums, _, _ = text_sums(recorder.since(m), {"u": key_of(unicode_pane), "s": key_of(six_dot_pane)})
        checks.check(sums["u"][0] >= 1 and unicode_pane.queryText().characterCount >= 1,
                     "a key in the Unicode pane sends its insertion")
        checks.report(not caret_moves(recorder.since(m), key_of(six_dot_pane)),
                      "a key in the Unicode pane sends no caret event from the hidden 6-dot pane")

        # Backspace: the deleted letter reaches the bus as itself, not as a blank.
        m = recorder.mark()
        keys(session, "BackSpace")
        recorder.settle(quiet=0.5, timeout=5)
        deleted = [text for _, kind, src, _s, _l, text in recorder.since(m)
                   if kind == "object:text-changed:delete" and src == key_of(unicode_pane)]
        checks.check(bool(deleted), "Backspace sends a deletion")
        checks.report(bool(deleted) and deleted[0].strip() != "",
                      f"the deletion carries the deleted text ({deleted[0] if deleted else None!r})")

        # F9 opens the character list: its selected item is announced.
        m = recorder.mark()
        keys(session, "F9")
        char_list = wait_for(lambda: find(app, named("Elenco caratteri", pyatspi.ROLE_LIST), skip_roles=()), 5)
        if checks.check(char_list is not None and bool(wait_for(lambda: has_state(char_list, pyatspi.STATE_FOCUSED)
                                                                      or focused_item(char_list), 5)),
                        "F9 focuses the character list"):
            pump(0.3)
            if args.verbose:
                for t, kind, src, d1, d2, _ in recorder.since(m):
                    if kind.startswith("object:state"):
                        log(f"        {kind} {d1} {src}")
                log(f"        list {key_of(char_list)} item0 {key_of(char_list[0])} {char_list[0].name!r} "
                    f"{[str(x).split()[1] for x in char_list[0].getState().getStates()]}")
            items = {key_of(char_list[i]) for i in range(min(char_list.childCount, 3))}
            # The screen reader speaks the last object that gained the focus.
            gained = [src for _, kind, src, d1, _d2, _ in recorder.since(m)
                      if kind == "object:state-changed:focused" and d1 == 1]
            checks.report(bool(gained) and gained[-1] in items,
                          "F9: the list's selected item is the last object to gain the focus")
            keys(session, "F9")
            wait_for(lambda: has_state(unicode_pane, pyatspi.STATE_FOCUSED), 5)

        if not args.corpus or not os.path.exists(args.corpus):
            log("      no corpus: text-changed events on a long text not measured")
        else:
            measure_flood(session, recorder, checks, app, unicode_pane, six_dot_pane, args)
        return 1 if checks.failures else 0
    finally:
        session.close()
        shutil.rmtree(workdir, ignore_errors=True)


def measure_flood(session, recorder, checks, app, unicode_pane, six_dot_pane, args):
    docs = os.path.join(session.workdir, "docs")
    os.makedirs(docs)
    path = os.path.join(docs, "iliade.8xt")
    text = write_unicode_document(args.corpus, path)
    panes = {"Braille 8 punti": key_of(unicode_pane), "Braille 6 punti": key_of(six_dot_pane)}

    # File > Apri (Ctrl+F12); the pane was changed, so the save question
    # comes first: "No". Then the file's full name in the dialog.
    def active_window(*roles):
        return lambda: next((a for a in (app[i] for i in range(app.childCount))
                             if a.getRole() in roles and has_state(a, pyatspi.STATE_ACTIVE)), None)

    recorder.settle(quiet=0.3, timeout=5)
    keys(session, "ctrl+F12")
    question = wait_for(active_window(pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG, pyatspi.ROLE_FILE_CHOOSER), 10)
    if question is not None and question.getRole() == pyatspi.ROLE_ALERT:
        no = find(question, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name.replace("&", "") == "No")
        if checks.check(no is not None, "the save question has a \"No\" button"):
            no.queryAction().doAction(0)
    dialog = wait_for(active_window(pyatspi.ROLE_DIALOG, pyatspi.ROLE_FILE_CHOOSER), 10)
    if not checks.check(dialog is not None, "Ctrl+F12 opens the open dialog"):
        return
    pump(0.3)
    m = recorder.mark()
    opened_at = time.monotonic()
    type_text(session, path)
    keys(session, "Return")
    loaded = wait_for(lambda: unicode_pane.queryText().characterCount >= len(text) - 1000, 30)
    recorder.settle(quiet=1.0, timeout=30)
    checks.check(bool(loaded), f"the Iliad is open ({unicode_pane.queryText().characterCount} characters)")
    if not loaded:
        return
    log(f"      open: dialog to quiet bus {time.monotonic() - opened_at - 1.0:.2f} s")
    frame = find(app, lambda a: a.getRole() == pyatspi.ROLE_FRAME)
    checks.report("iliade.8xt" in frame.name, f"the main window's name carries the document's name ({frame.name!r})")

    steps = [("a key in the Unicode pane", ["a"]), ("Ctrl+6", ["ctrl+6"]), ("a key in the 6-dot pane", ["a"]),
             ("Ctrl+8", ["ctrl+8"]), ("a key in the Unicode pane", ["b"]),
             ("another key in the Unicode pane", ["g"])]
    worst = 0
    for what, names in steps:
        m = recorder.mark()
        sent = time.monotonic()
        keys(session, *names)
        recorder.settle(quiet=1.0, timeout=30)
        sums, first, last = text_sums(recorder.since(m), panes)
        late = f"{last - sent:.2f} s" if last else "-"
        carets = {name: len(caret_moves(recorder.since(m), k)) for name, k in panes.items()}
        log(f"      {what:32} " + "; ".join(
            f"{name}: +{s[0]} -{s[1]} in {s[2]} events, {carets[name]} caret" for name, s in sums.items())
            + f"; last event after {late}")
        if args.verbose:
            by_key = {k: name for name, k in panes.items()}
            for t, kind, source, start, length, _ in recorder.since(m):
                if kind.startswith("object:text-changed") and source in by_key:
                    log(f"        {t - sent:6.2f} s  {by_key[source]}  {kind.rsplit(':', 1)[1]} at {start}, {length}")
        if names[0].startswith("ctrl"):
            continue
        worst = max([worst] + [s[0] + s[1] for s in sums.values()])

    within = worst <= args.event_limit
    what = f"every key sends at most {args.event_limit} characters of text-changed events per pane (worst {worst})"
    if args.strict_events:
        checks.check(within, what)
    else:
        log(("ok    " if within else "NOTE  ") + what + " [report only]")


if __name__ == "__main__":
    sys.exit(main())
