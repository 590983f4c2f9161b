#!/usr/bin/env python3
"""How much typing a kill at a random moment loses.

    bench/recovery-kills.py --program build/punctilla --data data [--runs 30] [--seed 1]

Each run starts the real program on a virtual display (Xvfb, openbox), types
into it key by key with xdotool, logging when each key was sent, and ends it
at a random moment (0.5 to 15 s of typing) by SIGKILL, SIGTERM or SIGHUP.
The recovery file it leaves is then read: its text must be what was typed,
up to some key (never anything else), and no older than 5 s before the kill.
Prints one line per run and a summary: runs whose text was recovered within
5 s, lost runs, and how old the recovered text was.
"""

import argparse
import os
import random
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "recovery"))
import session as S  # noqa: E402

# Keys whose Greek letter is one character, typed one after the other.
KEYS = "abgdezhiklmnoprtu "
GREEK = "αβγδεζηικλμνοπρτυ "
SIGNALS = [signal.SIGKILL] * 3 + [signal.SIGTERM, signal.SIGHUP]


def one_run(s, rng):
    p = s.start()
    s.main_window(p)
    time.sleep(2.5)
    duration = rng.uniform(0.5, 15.0)
    sig = rng.choice(SIGNALS)
    sent = []  # time each key was sent
    typed = ""
    start = time.monotonic()
    i = 0
    while time.monotonic() - start < duration:
        key = KEYS[i % len(KEYS)]
        subprocess.run(["xdotool", "key", "space" if key == " " else key], env=s.env(), check=True)
        sent.append(time.monotonic())
        typed += GREEK[i % len(GREEK)]
        i += 1
    killed_at = time.monotonic()
    os.kill(p.pid, sig)
    p.wait()
    files = s.recovery_files()
    record = S.read_recovery(files[0]) if len(files) == 1 else None
    for name in os.listdir(s.recovery_folder) if os.path.isdir(s.recovery_folder) else []:
        os.unlink(os.path.join(s.recovery_folder, name))
    text = record["unicode"][0] if record else ""
    prefix_ok = typed.startswith(text)
    kept = len(text)
    # The text holds the first `kept` keys: it is as old as the moment the
    # next key was sent (or the kill, when it holds them all).
    age = 0.0 if kept >= len(sent) else killed_at - sent[kept]
    return {"signal": signal.Signals(sig).name, "typed": len(typed), "kept": kept, "age": age,
            "ok": prefix_ok and age <= 5.0, "prefix_ok": prefix_ok, "duration": duration}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--runs", type=int, default=30)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    tool = S.missing_tool()
    if tool:
        print(f"{tool} not found")
        return 2
    rng = random.Random(args.seed)
    s = S.Session(args.program, args.data)
    results = []
    try:
        s.start_display()
        for n in range(args.runs):
            r = one_run(s, rng)
            results.append(r)
            print(f"run {n + 1:2}: {r['signal']:7} after {r['duration']:5.1f} s: typed {r['typed']:4}, "
                  f"kept {r['kept']:4}, text {r['age']:4.1f} s old{'' if r['prefix_ok'] else ', WRONG TEXT'}"
                  f"{'' if r['ok'] else '  <- LOST'}", flush=True)
    finally:
        s.close()
    ages = [r["age"] for r in results]
    lost = [r for r in results if not r["ok"]]
    print(f"\n{len(results) - len(lost)} of {len(results)} kills recovered the text of 5 s before or later; "
          f"{len(lost)} lost")
    print(f"age of the recovered text: median {statistics.median(ages):.2f} s, max {max(ages):.2f} s")
    for name in ("SIGKILL", "SIGTERM", "SIGHUP"):
        of = [r for r in results if r["signal"] == name]
        if of:
            print(f"  {name}: {len(of)} runs, max age {max(r['age'] for r in of):.2f} s, "
                  f"keys lost at most {max(r['typed'] - r['kept'] for r in of)}")
    return 1 if lost else 0


if __name__ == "__main__":
    sys.exit(main())
