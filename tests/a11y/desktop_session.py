"""The program on a desktop of its own, for the checks that drive it as a user does.

A virtual X display (Xvfb) with a window manager (openbox: without one the
window is never activated and no focus event is sent), a PulseAudio server of
the session's own with a null sink, and the programs started in it; real key
events with xdotool. Used by a11y_check.py (with the accessibility bus),
sound_notice_check.py and speech_keys_check.py.
"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from virtual_display import NO_SPEECH_SERVER, end_all, start_display, start_sound  # noqa: E402,F401

SKIP = 77


def log(*args):
    print(*args, flush=True)


def skip(reason):
    log("SKIP:", reason)
    sys.exit(SKIP)


class Session:
    """Xvfb, openbox and the program, ended in reverse order on exit."""

    def __init__(self, workdir):
        self.workdir = workdir
        self.procs = []
        self.display = None

    def start_display(self):
        self.display = start_display(self.procs)

    def start_sound(self):
        """A PulseAudio server of the session's own with a null sink, so that
        the program is heard (its speech falls back to espeak-ng into it);
        returns the address for PULSE_SERVER, or None without the server."""
        return start_sound(self.procs, os.path.join(self.workdir, "pulse"))

    def sound_address(self):
        """Where start_sound's server is (or will be) reached."""
        return "unix:" + os.path.join(self.workdir, "pulse", "native")

    def env(self, **extra):
        env = dict(os.environ)
        # The user's own settings and data are never read nor written.
        env.update(DISPLAY=self.display, XDG_CONFIG_HOME=os.path.join(self.workdir, "config"),
                   XDG_DATA_HOME=os.path.join(self.workdir, "data"))
        env.update(extra)
        return env

    def start(self, argv, **extra):
        p = subprocess.Popen(argv, env=self.env(**extra), cwd=self.workdir, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, start_new_session=True)
        self.procs.append(p)
        return p

    def close(self):
        end_all(self.procs)


def keys(session, *names):
    for name in names:
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], env=session.env(), check=True)


def type_text(session, text):
    subprocess.run(["xdotool", "type", "--delay", "5", text], env=session.env(), check=True)


def require_desktop_tools():
    """Skips the check when the virtual display, window manager or key tool is missing."""
    for tool in ("Xvfb", "openbox", "xdotool"):
        if not shutil.which(tool):
            skip(f"{tool} not found")


def program_folder(workdir, program, data):
    """A copy of the program's folder (its data files, the program and the two
    libraries it loads from its own folder only) in workdir, so that the
    settings file it writes stays there; returns the program's path."""
    folder = os.path.join(workdir, "program")
    shutil.copytree(data, folder)
    built = os.path.dirname(os.path.abspath(program))
    for name in ("punctilla", "libpunctilla_espeak.so", "libTTSLatGre.so"):
        source = program if name == "punctilla" else os.path.join(built, name)
        try:
            os.link(source, os.path.join(folder, name))
        except OSError:
            shutil.copy2(source, os.path.join(folder, name))
    return os.path.join(folder, "punctilla")
