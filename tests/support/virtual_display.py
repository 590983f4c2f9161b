"""A virtual X display with a window manager, for the checks that run the
real program as a user meets it (without a window manager the window is never
activated and no focus event is sent), and the ending of what they started."""

import os
import shutil
import signal
import subprocess
import time

# speech-dispatcher's client pointed where no server is: the program speaks
# through espeak-ng, whatever runs on the machine.
NO_SPEECH_SERVER = "unix_socket:/nonexistent/punctilla-checks/speechd.sock"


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


def start_sound(procs, folder):
    """A PulseAudio server of its own with a null sink, its socket in
    `folder`, appended to `procs`: the program's speech is heard (it falls back
    to espeak-ng into it), so that no notice of a missing sound server comes
    up. Returns the address for PULSE_SERVER, or None without the server."""
    exe = shutil.which("pulseaudio")
    if not exe:
        return None
    os.makedirs(folder, exist_ok=True)
    socket = os.path.join(folder, "native")
    env = {k: v for k, v in os.environ.items() if not k.startswith("PULSE_")}
    env.update(XDG_RUNTIME_DIR=folder, HOME=folder)
    procs.append(subprocess.Popen(
        [exe, "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
         "-L", "module-null-sink sink_name=out",
         "-L", f"module-native-protocol-unix auth-anonymous=1 socket={socket}"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True))
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and not os.path.exists(socket):
        time.sleep(0.05)
    return f"unix:{socket}" if os.path.exists(socket) else None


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
