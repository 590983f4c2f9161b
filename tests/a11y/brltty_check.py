#!/usr/bin/python3
"""What a braille display shows and types, through a real BRLTTY.

Runs the real program on a virtual X display with a window manager and a
private accessibility bus (see a11y_check.py), and a real BRLTTY started here
with its virtual braille driver (vr, on a socket of its own in a temporary
folder), its AT-SPI screen driver (a2), no BrlAPI server, and the shipped
text table (data/screenreader/it-it-comp6-grc.ttb). This script is the
display: it reads the cells BRLTTY sends and sends cells as if typed on the
display's keys.

  * shown: lines of Iliad 1 opened as a document; for each line of the
    Unicode pane and of the 6-dot pane, the cells the display receives equal
    the cells the text table gives each character (the design's one cell a
    character); with the liblouis table as BRLTTY's contraction table
    ("louis:" it-it-comp6-grc.utb) and contracted braille on, the Unicode
    pane's lines show the cells liblouis gives them (several a character);
  * typed: with "Imposta Barra braille" on, the 6-dot text's cells of those
    lines typed on the display (PASSDOTS) give back the 6-dot pane's lines,
    and, typed into the Unicode pane, the Greek lines themselves.

Exit status: 0 passed, 1 failed, 77 a tool is missing (skipped).
"""

import argparse
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "data"))
import a11y_check as ac  # noqa: E402  (skips when pyatspi, Xvfb, openbox or xdotool is missing)
import tabfiles as tf  # noqa: E402

pyatspi = ac.pyatspi
log = ac.log

DRIVER_FOLDERS = ["/lib/brltty", "/usr/lib/brltty", "/usr/lib/x86_64-linux-gnu/brltty", "/usr/local/lib/brltty"]


def brltty_drivers():
    """The folder with BRLTTY's virtual braille driver and AT-SPI screen driver."""
    for folder in DRIVER_FOLDERS:
        if all(os.path.exists(os.path.join(folder, f)) for f in ("libbrlttybvr.so", "libbrlttyxa2.so")):
            return folder
    return None


class VirtualDisplay:
    """The display end of BRLTTY's vr driver: "Braille" lines in, commands out."""

    def __init__(self, path, columns):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.buffer = b""
        self.cells = None      # the last window, as dot strings
        self.visual = None     # its text
        self.send("cells %d" % columns)

    def send(self, line):
        self.sock.sendall(line.encode() + b"\n")

    def poll(self, seconds):
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.sock], [], [], left)
            if not ready:
                return
            data = self.sock.recv(65536)
            if not data:
                raise SystemExit("BRLTTY closed the display's connection")
            self.buffer += data
            while b"\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\n", 1)
                self.take(line.decode("utf-8", "replace").rstrip("\r"))

    def take(self, line):
        m = re.match(r'^(Braille|Visual) "(.*)"$', line)
        if not m:
            return
        if m.group(1) == "Braille":
            self.cells = [c.strip() or "0" for c in m.group(2).split("|")]
        else:
            self.visual = m.group(2).replace('\\"', '"').replace("\\\\", "\\")

    def wait_for(self, predicate, timeout=5.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.cells is not None and self.visual is not None and predicate():
                return True
            self.poll(0.05)
        return False

    def showing(self, text):
        """Waits until the window shows `text` (and blanks after it)."""
        return self.wait_for(lambda: self.visual.rstrip(" \u2800") == text.rstrip(" \u2800"))

    def line_cells(self, length):
        return self.cells[:length]


def expected_cells(table, line):
    return [table.cell.get(ch, "?") for ch in line]


def unicode_lines(corpus, count):
    """The first lines of the text, and further lines that hold capitals with
    marks, iota subscripts, diaeresis, the question mark, the ano teleia."""
    with open(corpus, encoding="utf-8") as f:
        lines = [l for l in f.read().split("\n") if l.strip()]
    chosen = lines[:count]
    for wanted in ("\u1f2d", "\u1ff3", "\u03ca", ";", "\u00b7", "\u1fe5", "\u1f0c"):
        line = next((l for l in lines if wanted in l), None)
        if line and line not in chosen:
            chosen.append(line)
    return chosen


def typable(line):
    """A line the conversion gives back exactly: no brackets, no smooth
    breathing inside a word (crasis), which the 6-dot text leaves unwritten."""
    bare = "\u1f00\u1f10\u1f20\u1f30\u1f40\u1f50\u1f60"
    return "[" not in line and "]" not in line and not re.search("\\w[%s]" % bare, line)


def pane_text(pane):
    t = pane.queryText()
    return t.getText(0, t.characterCount)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True, help="the built program")
    ap.add_argument("--data", required=True, help="folder of the data files the program reads")
    ap.add_argument("--corpus", required=True, help="a Greek text in UTF-8 (Iliad 1)")
    ap.add_argument("--lines", type=int, default=40, help="how many of its first lines to read")
    ap.add_argument("--typed-lines", type=int, default=3, help="how many of them to type on the display")
    args = ap.parse_args()

    for tool in ("brltty", "lou_translate"):
        if not shutil.which(tool):
            ac.skip(f"{tool} not found (Debian packages brltty, liblouis-bin)")
    drivers = brltty_drivers()
    if not drivers:
        ac.skip("BRLTTY's vr braille driver or a2 screen driver not found (Debian packages brltty, brltty-x11)")

    def stop(signum, _frame):
        raise SystemExit(f"stopped by signal {signum}")
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGALRM, stop)
    signal.alarm(280)

    workdir = tempfile.mkdtemp(prefix="punctilla-brltty-")
    session = ac.Session(workdir)
    checks = ac.Checks()
    table_path = os.path.abspath(os.path.join(args.data, "screenreader", "it-it-comp6-grc.ttb"))
    table = tf.TextTable(table_path)
    try:
        program = ac.program_folder(workdir, args.program, args.data)
        os.makedirs(os.path.join(workdir, "config"))
        lines = unicode_lines(args.corpus, args.lines)
        document = os.path.join(workdir, "iliade.8xt")
        with open(document, "wb") as f:
            f.write(b"\xff\xfe" + "\r\n".join(lines).encode("utf-16-le"))

        session.start_display()
        # The program's speech is heard (without a sound server a box that
        # takes the keyboard would tell the user, and the display would read it).
        sound = session.start_sound()
        if sound is None:
            ac.skip("no pulseaudio server program (Debian package pulseaudio)")
        # The accessibility registry, started on demand, synthesizes the keys
        # BRLTTY types: it needs the display.
        subprocess.run(["dbus-update-activation-environment", "DISPLAY=" + session.display], check=True)
        app_proc = session.start([program, document], QT_QPA_PLATFORM="xcb",
                                 QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", NO_AT_BRIDGE="0",
                                 PULSE_SERVER=sound, SPEECHD_ADDRESS=ac.NO_SPEECH_SERVER)

        def the_app():
            if app_proc.poll() is not None:
                raise SystemExit(f"the program ended with {app_proc.returncode}")
            desktop = pyatspi.Registry.getDesktop(0)
            return next((desktop[i] for i in range(desktop.childCount)
                         if desktop[i] is not None and desktop[i].get_process_id() == app_proc.pid), None)

        app = ac.wait_for(the_app, 20)
        if not checks.check(app is not None, "the program is on the accessibility bus"):
            return 1
        unicode_pane = ac.wait_for(lambda: ac.find(app, ac.named("Braille 8 punti")), 10)
        six_dot_pane = ac.wait_for(lambda: ac.find(app, ac.named("Braille 6 punti")), 10)
        if not checks.check(unicode_pane is not None and six_dot_pane is not None, "both panes are on the bus"):
            return 1
        ac.wait_for(lambda: ac.has_state(unicode_pane, pyatspi.STATE_FOCUSED), 10)
        ac.wait_for(lambda: pane_text(unicode_pane).count("\n") >= len(lines) - 1, 10)

        # BRLTTY: the display on a private socket, no BrlAPI, nothing read
        # from or written to the system's configuration.
        sock = os.path.join(workdir, "vr.socket")
        prefs = os.path.join(workdir, "brltty.prefs")
        open(prefs, "w").close()
        utb = os.path.abspath(os.path.join(args.data, "screenreader", "it-it-comp6-grc.utb"))
        session.start(["brltty", "-n", "-q", "-N", "-Z", "-f", "/dev/null", "-F", prefs,
                       "-W", workdir, "-U", workdir, "-P", os.path.join(workdir, "brltty.pid"),
                       "-D", drivers, "-b", "vr", "-d", "server:" + sock, "-x", "a2", "-s", "no",
                       "-t", table_path, "-c", "louis:" + utb, "-L", os.path.join(workdir, "brltty.log"),
                       "-o", "show-screen-cursor=no,skip-identical-lines=no,skip-blank-braille-windows=no,"
                             "expand-current-word=no"])
        if not ac.wait_for(lambda: os.path.exists(sock), 10):
            checks.check(False, "BRLTTY listens on the display's socket")
            return 1
        width = max(len(l) for l in lines) + 8
        display = VirtualDisplay(sock, max(width, 120))

        def read_lines(what, texts, expected_of, contracted=False):
            """Reads the pane line by line from the top, the caret moved down
            a line at a time (the display follows it); counts the cells that
            differ. In contracted braille the display's text is the cells."""
            ac.keys(session, "ctrl+Home")
            wrong_cells = wrong_lines = 0
            for i, text in enumerate(texts):
                if i:
                    ac.keys(session, "Down")
                want = expected_of(text)
                shown = "".join(tf.braille_of_cells(c) for c in want) if contracted else text
                if not display.showing(shown.rstrip(" \u2800") if contracted else shown):
                    checks.check(False, f"{what}, line {i + 1}: the display shows it ({display.visual!r})")
                    return
                got = display.line_cells(len(want))
                bad = sum(a != b for a, b in zip(got, want)) + abs(len(got) - len(want))
                if bad:
                    wrong_lines += 1
                    wrong_cells += bad
                    if wrong_lines <= 3:
                        log(f"      {what}, line {i + 1}: {text!r}\n        got  {got}\n        want {want}")
            checks.check(wrong_cells == 0, f"{what}: {len(texts)} lines, {sum(map(len, texts))} characters, "
                                           f"{wrong_cells} cells wrong in {wrong_lines} lines")

        # ---- shown: the Unicode pane, then the 6-dot pane, one cell a character
        read_lines("Unicode pane through the text table", lines, lambda t: expected_cells(table, t))
        ac.keys(session, "ctrl+6")
        ac.wait_for(lambda: ac.has_state(six_dot_pane, pyatspi.STATE_FOCUSED), 5)
        six_dot = [l for l in pane_text(six_dot_pane).split("\n")][:len(lines)]
        read_lines("6-dot pane through the text table", six_dot, lambda t: expected_cells(table, t))

        # ---- shown: the Unicode pane in contracted braille, liblouis's cells
        ac.keys(session, "ctrl+8")
        ac.wait_for(lambda: ac.has_state(unicode_pane, pyatspi.STATE_FOCUSED), 5)
        display.send("CONTRACTED on")
        louis = dict(zip(lines, tf.with_supplement(lines)))
        read_lines("Unicode pane through the liblouis table (contracted braille)",
                   lines, lambda t: [c for c in louis[t].split("-")], contracted=True)
        display.send("CONTRACTED off")

        # ---- typed: the 6-dot lines' cells on the display's keys
        # Lines to type: among those the conversion gives back, the ones
        # that hold the most of the notation's signs not yet chosen.
        pairs = [(uni, six) for uni, six in zip(lines, six_dot) if typable(uni)]
        chosen = []
        signs = set("$)h\u00b4\\\u02dc*:\u00df\u2019\u00b7;,.")
        while pairs and len(chosen) < args.typed_lines:
            best = max(pairs, key=lambda p: len(signs & set(p[1])))
            pairs.remove(best)
            chosen.append(best)
            signs -= set(best[1])
        greek = [uni for uni, _ in chosen]
        typed = [six for _, six in chosen]
        ac.keys(session, "ctrl+k")
        for pane, name, want in ((six_dot_pane, "6-dot pane", typed), (unicode_pane, "Unicode pane", greek)):
            ac.keys(session, "ctrl+6" if pane is six_dot_pane else "ctrl+8")
            ac.wait_for(lambda: ac.has_state(pane, pyatspi.STATE_FOCUSED), 5)
            ac.keys(session, "ctrl+alt+t", "BackSpace")
            ac.wait_for(lambda: pane_text(pane) == "", 5)
            right = 0
            for n, (line, result) in enumerate(zip(typed, want)):
                for ch in line:
                    # One key at a time, as fingers type: the next goes when
                    # the pane has taken it (a capital sign alone in the
                    # Unicode pane changes nothing: then after a while).
                    # BRLTTY types a character the keyboard map lacks through
                    # the accessibility registry, on a key mapped to it for a
                    # moment: on a loaded machine the program may read that key
                    # after it is mapped again, and the character never comes.
                    # In the 6-dot pane every character shows, so one that did
                    # not is typed again, once (a key the program drops itself
                    # is dropped again).
                    before = pane_text(pane)
                    if ch == " ":
                        command = "PASSCHAR 32"
                    else:
                        # the cell of the character, as the text table shows it
                        # (ß is typed as 234: the program makes it final)
                        command = "PASSDOTS %d" % sum(1 << (int(d) - 1) for d in table.cell[ch])
                    for _ in range(2 if pane is six_dot_pane else 1):
                        display.send(command)
                        if ac.wait_for(lambda: pane_text(pane) != before,
                                       3.0 if pane is six_dot_pane else 1.2, step=0.02):
                            break
                    display.poll(0.05)
                # Enter ends the line (and its last word: a final sigma)
                display.send("KEY_ENTER")
                ac.wait_for(lambda: pane_text(pane).count("\n") > n, 5)
                # the line as the pane holds it once its keys are in
                ok = ac.wait_for(lambda: pane_text(pane).split("\n")[n] == result, 5)
                if ok:
                    right += 1
                elif right == n:
                    log(f"      {name}, line {n + 1}:\n        got  {pane_text(pane).split(chr(10))[n]!r}\n"
                        f"        want {result!r}")
            # (the pane's last empty line after the final Enter is no line)
            whole = pane_text(pane).rstrip("\n") == "\n".join(want)
            if not whole:
                log(f"      the {name} holds {pane_text(pane)!r}; the other pane "
                    f"{pane_text(unicode_pane if pane is six_dot_pane else six_dot_pane)!r}")
            checks.check(right == len(want) and whole,
                         f"typed on the display into the {name}: {right} of {len(want)} lines right")
        return 1 if checks.failures else 0
    finally:
        session.close()
        if os.environ.get("PUNCTILLA_BRLTTY_DEBUG"):
            log(app_proc.stderr.read().decode(errors="replace")[-6000:])
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
