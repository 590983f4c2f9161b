"""A virtual X display with a window manager, for the checks that run the
real program as a user meets it (without a window manager the window is never
activated and no focus event is sent), and the ending of what they started."""

import os
import signal
import subprocess
import time


def start_display(procs):
    """Starts Xvfb and openbox, appending both to `procs` (to be ended by the
    caller); returns the display's name, ":N"."""
    r, w = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"],
        pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(w)
    procs.append(xvfb)
    number = b""
    deadline = time.monotonic() + 10
    while not number.endswith(b"\n"):
        if time.monotonic() > deadline or xvfb.poll() is not None:
            raise RuntimeError("Xvfb did not start")
        chunk = os.read(r, 16)
        if not chunk:
            break
        number += chunk
    os.close(r)
    display = ":" + number.decode().strip()
    env = dict(os.environ, DISPLAY=display)
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, start_new_session=True)
    procs.append(wm)
    # The window manager has taken the screen once it answers for the root window.
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        out = subprocess.run(["xdotool", "getactivewindow"], env=env, capture_output=True)
        if b"_NET_ACTIVE_WINDOW" not in out.stderr:
            break
        time.sleep(0.1)
    return display


def end_all(procs):
    """Ends the processes (each started in a session of its own), the last
    started first: SIGTERM, then SIGKILL for those still there after 5 s."""
    for p in reversed(procs):
        if p.poll() is None:
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
    for p in reversed(procs):
        try:
            p.wait(timeout=5)
        except subprocess.TimeoutExpired:
            os.killpg(p.pid, signal.SIGKILL)
            p.wait()
