#!/usr/bin/python3
"""Speech commands as a user meets them: the real program on a virtual display
with a window manager, real X key events (xdotool: separate presses of Ctrl
and of the key, auto-repeat, the window's own event loop), its speech through
a stand-in speech-dispatcher that writes down what it is asked to say and
when, or through espeak-ng into a PulseAudio server of the check's own, and
the Greek voice heard on that server's null sink.

  * Ctrl+6 first thing after start is spoken, on both speech routes: with
    fresh settings, at the next start (the settings then keep the 6-dot pane
    active), right after the window appears (the version panel is still up)
    or after the panel is gone; and later switches are spoken too;
  * Ctrl+A ("TTSpeach") reads the selected Greek passage; Ctrl+A again stops
    it, however the hand presses it (Ctrl a moment before A, or both at
    once), and nothing starts it again; Ctrl+A held down reads it once.

Exit status: 0 passed, 1 failed, 77 a tool is missing (skipped).
"""

import argparse
import array
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import NO_SPEECH_SERVER, Session, log, program_folder, require_desktop_tools, skip  # noqa: E402

SIX_DOT = "Attivata finestra Braille 6 punti"
EIGHT_DOT = "Attivata finestra Braille 8 punti"
# Every text the stand-in server is given "is spoken" for this long, unless
# the program cancels it: a text cut by the next one is not heard whole.
SPEAKING_MS = 1500
RATE = 16000  # samples per second recorded from the sink


class Checks:
    def __init__(self):
        self.failures = 0

    def check(self, ok, what):
        log(("ok  " if ok else "FAIL") + "  " + what)
        if not ok:
            self.failures += 1
        return ok


class Sink:
    """What the null sink plays, recorded from its monitor, on the clock of time.monotonic()."""

    def __init__(self, session, address, path):
        self.path = path
        self.proc = subprocess.Popen(
            ["parec", "-d", "out.monitor", "--raw", "--format=s16le", f"--rate={RATE}", "--channels=1",
             "--latency-msec=10", path], env=session.env(PULSE_SERVER=address), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        session.procs.append(self.proc)
        deadline = time.monotonic() + 10
        while not os.path.exists(path) or os.path.getsize(path) < RATE:
            if time.monotonic() > deadline or self.proc.poll() is not None:
                raise RuntimeError("the sink's monitor cannot be recorded")
            time.sleep(0.02)
        # The monitor streams without a break (silence included): sample n
        # was played at about start + n / RATE.
        size = os.path.getsize(path)
        self.start = time.monotonic() - size / 2 / RATE

    def sounds(self, since, until=None):
        """The stretches with sound between since and until, merged across
        pauses shorter than 0.35 s: [(begin, end), ...]."""
        with open(self.path, "rb") as f:
            raw = f.read()
        samples = array.array("h", raw[: len(raw) // 2 * 2])
        window = RATE // 50
        first = max(0, int((since - self.start) * RATE))
        last = len(samples) if until is None else min(len(samples), int((until - self.start) * RATE))
        stretches = []
        begin = None
        for i in range(first, last - window + 1, window):
            loud = max(abs(x) for x in samples[i:i + window]) > 300
            t = self.start + i / RATE
            if loud and begin is None:
                begin = t
            elif not loud and begin is not None:
                stretches.append((begin, t))
                begin = None
        if begin is not None:
            stretches.append((begin, self.start + last / RATE))
        merged = []
        for b, e in stretches:
            if merged and b - merged[-1][1] < 0.35:
                merged[-1] = (merged[-1][0], e)
            else:
                merged.append((b, e))
        return merged

    def heard(self, since, until=None):
        """Seconds of sound between since and until."""
        return sum(e - b for b, e in self.sounds(since, until))

    def wait_for_sound(self, since, timeout):
        """When sound began after since; None when none came within timeout."""
        deadline = since + timeout
        while True:
            found = self.sounds(since)
            if found:
                return found[0][0]
            if time.monotonic() > deadline:
                return None
            time.sleep(0.05)

    def wait_for_silence(self, since, quiet, timeout):
        """When the sound after since ended, once quiet seconds passed with
        none; None when it went on past timeout."""
        deadline = since + timeout
        while time.monotonic() < deadline:
            found = self.sounds(since)
            end = found[-1][1] if found else since
            if time.monotonic() - end >= quiet:
                return end
            time.sleep(0.1)
        return None


class SpeechServer:
    """The stand-in speech-dispatcher; its trace tells what it was asked to say."""

    def __init__(self, session, program, workdir):
        self.socket = os.path.join(workdir, "speechd.sock")
        self.trace = os.path.join(workdir, "speechd-trace.txt")
        session.procs.append(subprocess.Popen(
            [program, self.socket, "--end-after", str(SPEAKING_MS), "--trace", self.trace],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True))
        deadline = time.monotonic() + 10
        while not os.path.exists(self.socket):
            if time.monotonic() > deadline:
                raise RuntimeError("the stand-in speech server did not start")
            time.sleep(0.02)
        self.address = "unix_socket:" + self.socket

    def texts(self, since):
        """The texts given since then: [(time, text, "ended" | "cancelled" | "speaking")]."""
        if not os.path.exists(self.trace):
            return []
        texts, fate = [], {}
        with open(self.trace, encoding="utf-8", errors="replace") as f:
            for line in f:
                ms, _, rest = line.rstrip("\n").partition(" ")
                if not ms.isdigit():
                    continue  # the next line of a text of several lines
                kind, _, what = rest.partition(" ")
                t = int(ms) / 1000
                if kind == "QUEUED" and t >= since:
                    number, _, text = what.partition(" ")
                    texts.append((t, text, number))
                elif kind == "ENDED":
                    fate.setdefault(what, "ended")
                elif kind == "CANCELED":
                    fate.setdefault(what, "cancelled")
        return [(t, text, fate.get(number, "speaking")) for t, text, number in texts]


class Program:
    """One run of the program: started, its window waited for, closed."""

    def __init__(self, session, path, **env):
        self.session = session
        self.proc = session.start([path], QT_QPA_PLATFORM="xcb", **env)
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(self.proc.pid)],
                               env=session.env(), capture_output=True, text=True, timeout=30)
        if not found.stdout.strip():
            raise RuntimeError("the program's window did not appear")
        self.shown = time.monotonic()

    def keys(self, *names):
        subprocess.run(["xdotool", "key", "--clearmodifiers", *names], env=self.session.env(), check=True)

    def press(self, *steps):
        """xdotool keydown/keyup steps, a number being a pause in seconds."""
        for step in steps:
            if isinstance(step, (int, float)):
                time.sleep(step)
            else:
                subprocess.run(["xdotool", *step.split()], env=self.session.env(), check=True)

    def close(self):
        """Ctrl+Alt+X ("Esci"), which writes the settings, as the user ends a session."""
        self.keys("ctrl+alt+x")
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.kill()

    def kill(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGTERM)
            self.proc.wait(timeout=10)


def spoken_whole(route, server, sink, text, since):
    """Whether text was heard to its end after since: given to the speech
    server and not cancelled, or heard on the sink for as long as it takes."""
    if route == "speech-dispatcher":
        deadline = since + 2 + SPEAKING_MS / 1000
        while time.monotonic() < deadline:
            got = [fate for _, said, fate in server.texts(since) if said == text]
            if got and got[0] != "speaking":
                break
            time.sleep(0.05)
        got = server.texts(since)
        fates = [fate for _, said, fate in got if said == text]
        return bool(fates) and fates[0] == "ended", [said + " (" + fate + ")" for _, said, fate in got]
    # espeak-ng says either text in about 2 s; a cut one is much shorter.
    began = sink.wait_for_sound(since, 2)
    end = sink.wait_for_silence(began, 0.6, 8) if began is not None else None
    heard = sink.heard(since, end) if end is not None else 0
    return heard >= 1.4, [f"{heard:.2f} s of sound"]


def check_first_switch(checks, session, program, server, sink, settings_file):
    """Ctrl+6 as the first key of a run, on both routes, as a user starts the
    program day after day: the settings left by a run keep the pane that was
    active at its end."""
    runs = [
        # route, settings, pause after the window appears (seconds)
        ("speech-dispatcher", "fresh", 0.0),
        ("speech-dispatcher", "left by the last run", 0.0),
        ("speech-dispatcher", "left by the last run", 2.5),
        ("espeak-ng", "fresh", 0.0),
        ("espeak-ng", "left by the last run", 0.0),
        ("espeak-ng", "left by the last run", 2.5),
    ]
    for route, settings, pause in runs:
        if settings == "fresh" and os.path.exists(settings_file):
            os.remove(settings_file)
        address = server.address if route == "speech-dispatcher" else NO_SPEECH_SERVER
        run = Program(session, program, PULSE_SERVER=session.sound_address(), SPEECHD_ADDRESS=address)
        when = "right after the window appears" if pause == 0 else f"{pause} s after the window appears"
        name = f"{route}, {settings} settings, Ctrl+6 {when}"
        time.sleep(pause)
        pressed = time.monotonic()
        run.keys("ctrl+6")
        ok, what = spoken_whole(route, server, sink, SIX_DOT, pressed)
        checks.check(ok, f"{name}: {SIX_DOT!r} is spoken whole ({', '.join(what) or 'nothing'})")
        if pause:
            # Later switches, both ways.
            for key, text in (("ctrl+8", EIGHT_DOT), ("ctrl+6", SIX_DOT)):
                pressed = time.monotonic()
                run.keys(key)
                ok, what = spoken_whole(route, server, sink, text, pressed)
                checks.check(ok, f"{name}, then {key}: {text!r} is spoken whole ({', '.join(what) or 'nothing'})")
        run.close()


def check_reading(checks, session, program, server, sink):
    """Ctrl+A reads the selection with the Greek voice; Ctrl+A again stops it.
    The Italian speech goes to the stand-in server, so that the sink carries
    the Greek voice alone."""
    run = Program(session, program, PULSE_SERVER=session.sound_address(), SPEECHD_ADDRESS=server.address)
    time.sleep(2.5)  # the version panel is gone
    # Beta Code keys type Greek: a line of about five seconds of reading.
    subprocess.run(["xdotool", "type", "--delay", "20", "mhnin aeide qea phlhiadew axilhos oulomenhn"],
                   env=session.env(), check=True)
    time.sleep(0.5)

    def select_line():
        run.keys("End", "shift+Home")
        time.sleep(0.5)

    def ctrl_a_together():
        run.keys("ctrl+a")

    def ctrl_a_by_hand():
        run.press("keydown Control_L", 0.15, "keydown a", 0.05, "keyup a", 0.05, "keyup Control_L")

    try:
        select_line()
        pressed = time.monotonic()
        ctrl_a_together()
        began = sink.wait_for_sound(pressed, 5)
        end = sink.wait_for_silence(began, 1.0, 30) if began is not None else None
        if not checks.check(began is not None and end is not None, "Ctrl+A reads the selected passage"):
            return
        length = end - began
        checks.check(length > 2.5, f"the passage is read whole, {length:.1f} s")

        for name, second in (("Ctrl and A at once", ctrl_a_together), ("Ctrl a moment before A", ctrl_a_by_hand)):
            select_line()
            pressed = time.monotonic()
            ctrl_a_together()
            began = sink.wait_for_sound(pressed, 5)
            if not checks.check(began is not None, f"{name}: the reading is heard"):
                continue
            time.sleep(max(0.0, began + 1.0 - time.monotonic()))
            stopped = time.monotonic()
            second()
            # The sound playing is cut at once; nothing follows it.
            time.sleep(length + 1.5)
            after = sink.heard(stopped + 0.4)
            checks.check(after < 0.1, f"{name}: Ctrl+A again stops the reading "
                                      f"({after:.1f} s of reading heard after it, of {length:.1f} s)")

        # Held down, Ctrl+A repeats: the passage is still read once, whole.
        select_line()
        pressed = time.monotonic()
        run.press("keydown Control_L", "keydown a", 1.5, "keyup a", "keyup Control_L")
        began = sink.wait_for_sound(pressed, 5)
        end = sink.wait_for_silence(began, 1.0, 30) if began is not None else None
        held = (end - began) if end is not None else 0
        checks.check(abs(held - length) < 0.8,
                     f"Ctrl+A held down for 1.5 s reads the passage once ({held:.1f} s, whole: {length:.1f} s)")
    finally:
        run.kill()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True, help="the built program")
    ap.add_argument("--data", required=True, help="folder of the data files the program reads")
    ap.add_argument("--speech-server", required=True, help="the stand-in speech server (stand_in_speechd)")
    args = ap.parse_args()

    def stop(signum, _frame):
        raise SystemExit(f"stopped by signal {signum}")
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGALRM, stop)
    signal.alarm(190)

    require_desktop_tools()
    for tool in ("pulseaudio", "parec"):
        if not shutil.which(tool):
            skip(f"{tool} not found")
    workdir = tempfile.mkdtemp(prefix="punctilla-speech-keys-")
    session = Session(workdir)
    checks = Checks()
    try:
        program = program_folder(workdir, args.program, args.data)
        os.makedirs(os.path.join(workdir, "config"))
        session.start_display()
        address = session.start_sound()
        if address is None:
            skip("the PulseAudio server did not start")
        sink = Sink(session, address, os.path.join(workdir, "sink.raw"))
        server = SpeechServer(session, args.speech_server, workdir)
        check_reading(checks, session, program, server, sink)
        # That run was ended with its text unsaved: the text it kept would be
        # offered back at the next start, before any key.
        shutil.rmtree(os.path.join(workdir, "data"), ignore_errors=True)
        check_first_switch(checks, session, program, server, sink,
                           os.path.join(os.path.dirname(program), "punctilla.ini"))
        return 1 if checks.failures else 0
    finally:
        session.close()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
