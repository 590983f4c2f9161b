"""The real program on a virtual display, typed into with real key events,
for the checks and measurements of what survives a kill.

A Session starts Xvfb and openbox, copies the program into a folder of its own
(so that the settings file it writes stays there) and runs it with a private
HOME and XDG folders. Keys go through xdotool to the X server, as a
keyboard's would.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from virtual_display import NO_SPEECH_SERVER, end_all, start_display, start_sound  # noqa: E402

TOOLS = ("Xvfb", "openbox", "xdotool", "pulseaudio")


class MissingTool(Exception):
    pass


def missing_tool():
    for tool in TOOLS:
        if shutil.which(tool) is None:
            return tool
    return None


class Session:
    """Xvfb, openbox and the programs started, ended in reverse order."""

    def __init__(self, program, data):
        self.workdir = tempfile.mkdtemp(prefix="punctilla-recovery-")
        self.procs = []
        self.display = None
        self.sound = None
        self.folder = os.path.join(self.workdir, "program")
        shutil.copytree(data, self.folder)
        built = os.path.dirname(os.path.abspath(program))
        for name in ("punctilla", "libpunctilla_espeak.so", "libTTSLatGre.so"):
            source = program if name == "punctilla" else os.path.join(built, name)
            if not os.path.exists(source):
                continue
            try:
                os.link(source, os.path.join(self.folder, name))
            except OSError:
                shutil.copy2(source, os.path.join(self.folder, name))
        self.program = os.path.join(self.folder, "punctilla")
        self.home = os.path.join(self.workdir, "home")
        self.data_home = os.path.join(self.home, ".local", "share")
        self.recovery_folder = os.path.join(self.data_home, "punctilla")
        os.makedirs(self.data_home)
        os.makedirs(os.path.join(self.home, ".config"))

    # ------------------------------------------------------------ display

    def start_display(self):
        """The virtual display, and a sound server of its own: without one the
        program tells the user in a box that takes the keyboard (and the keys
        typed meanwhile), which is not what is looked at here."""
        self.display = start_display(self.procs)
        self.sound = start_sound(self.procs, os.path.join(self.workdir, "pulse"))
        if self.sound is None:
            raise MissingTool("pulseaudio")

    def env(self, **extra):
        env = dict(os.environ)
        env.update(DISPLAY=self.display or "", HOME=self.home, XDG_DATA_HOME=self.data_home,
                   XDG_CONFIG_HOME=os.path.join(self.home, ".config"), QT_QPA_PLATFORM="xcb",
                   LANG="it_IT.UTF-8")
        env.pop("XDG_DATA_DIRS", None)
        if self.sound:
            env.update(PULSE_SERVER=self.sound, SPEECHD_ADDRESS=NO_SPEECH_SERVER)
        env.update(extra)
        return env

    # ------------------------------------------------------------ the program

    def start(self, *args):
        """Starts the program and waits for its main window to be active."""
        p = subprocess.Popen([self.program, *args], env=self.env(), cwd=self.workdir,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True)
        self.procs.append(p)
        return p

    def windows(self, pid, name=None):
        """The X windows of a process that are shown (optionally by title)."""
        cmd = ["xdotool", "search", "--onlyvisible", "--pid", str(pid)]
        if name:
            cmd += ["--name", name]
        out = subprocess.run(cmd, env=self.env(), capture_output=True, text=True)
        return [w for w in out.stdout.split() if w]

    def title(self, window):
        out = subprocess.run(["xdotool", "getwindowname", window], env=self.env(), capture_output=True, text=True)
        return out.stdout.strip()

    def wait_for_window(self, proc, name, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if proc.poll() is not None:
                raise RuntimeError(f"the program ended with {proc.returncode}: "
                                   f"{proc.stderr.read().decode(errors='replace')[-2000:]}")
            found = self.windows(proc.pid, name)
            if found:
                return found[0]
            time.sleep(0.1)
        return None

    def main_window(self, proc, timeout=20):
        """The main window, shown and active, once the about panel is gone."""
        window = self.wait_for_window(proc, "  -  Punctilla", timeout)
        if window is None:
            raise RuntimeError("the main window did not appear")
        self.activate(window)
        return window

    def question(self, proc, timeout):
        """A message box of the program (its title is the program's name alone)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for w in self.windows(proc.pid):
                if self.title(w) == "Punctilla":
                    return w
            time.sleep(0.1)
        return None

    def activate(self, window):
        subprocess.run(["xdotool", "windowactivate", "--sync", window], env=self.env(), capture_output=True)

    def keys(self, *names):
        for name in names:
            subprocess.run(["xdotool", "key", "--clearmodifiers", name], env=self.env(), check=True)

    def type(self, text, delay_ms=5):
        subprocess.run(["xdotool", "type", "--delay", str(delay_ms), text], env=self.env(), check=True)

    # ------------------------------------------------------------ what was kept

    def recovery_files(self):
        if not os.path.isdir(self.recovery_folder):
            return []
        return sorted(os.path.join(self.recovery_folder, n) for n in os.listdir(self.recovery_folder)
                      if n.startswith("recovery-") and not n.endswith(".lock"))

    def close(self):
        end_all(self.procs)
        shutil.rmtree(self.workdir, ignore_errors=True)


def read_recovery(path):
    """A recovery file read as the program reads it (an independent reader):
    {'pid', 'saved', 'active', 'language', 'document', 'unicode', 'sixdot'}
    with each pane as (text, modified, caret); None when it is no whole file."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    header = b"Punctilla recovery 1\n"
    if not data.startswith(header):
        return None
    pos = len(header)
    record = {}

    def line():
        nonlocal pos
        end = data.index(b"\n", pos)
        words = data[pos:end].decode("ascii").split(" ")
        pos = end + 1
        return words

    def text(size):
        nonlocal pos
        raw = data[pos:pos + size]
        if len(raw) != size or data[pos + size:pos + size + 1] != b"\n":
            raise ValueError("cut short")
        pos += size + 1
        return raw.decode("utf-16-le", errors="surrogatepass")

    try:
        for key in ("pid", "saved", "active", "language"):
            words = line()
            assert words[0] == key
            record[key] = int(words[1])
        assert line()[0] == "stamp"
        words = line()
        record["document"] = text(int(words[1]))
        for key in ("unicode", "sixdot"):
            words = line()
            assert words[0] == key
            record[key] = (text(int(words[3])), words[1] == "1", int(words[2]))
        hashed = pos
        words = line()
        assert words[0] == "end" and pos == len(data)
        h = 14695981039346656037
        for b in data[:hashed]:
            h = ((h ^ b) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
        if struct.unpack("<q", struct.pack("<Q", h))[0] != int(words[1]):
            return None
    except (ValueError, AssertionError, IndexError):
        return None
    return record
