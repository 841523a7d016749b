#!/usr/bin/python3
"""qv71-cipher's ways out, at a terminal (a pseudo-terminal this script holds)
and on a pipe: every way out leaves the terminal echoing, stops without asking
again, and says on its error output why it stops.

Usage: cipher_tty.py <path of qv71-cipher>
"""
import fcntl
import os
import select
import subprocess
import sys
import tempfile
import termios
import time

CIPHER = os.path.abspath(sys.argv[1])
FAILS = []


def fail(case, why, output=b""):
    FAILS.append("%s: %s\n--- output ---\n%s" % (case, why, output.decode("utf-8", "replace")))


def read_until(master, proc, want, seconds):
    """Reads the terminal until want shows (or the program ends); all read."""
    out = b""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if want is not None and want in out:
            break
        ready, _, _ = select.select([master], [], [], 0.05)
        if ready:
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
        elif proc.poll() is not None and want is not None:
            break
    return out


def at_terminal(case, keys):
    """Runs qv71-cipher on a terminal of its own and types keys (a list, each
    sent after the next prompt). Returns (exit code, output, echo on after)."""
    master, slave = os.openpty()
    with tempfile.TemporaryDirectory() as cwd:
        proc = subprocess.Popen([CIPHER], stdin=slave, stdout=slave, stderr=slave, cwd=cwd,
                                start_new_session=True,
                                preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        out = b""
        for i, key in enumerate(keys):
            end = time.monotonic() + 10
            while out.count(b"Password") <= i and proc.poll() is None and time.monotonic() < end:
                out += read_until(master, proc, None, 0.1)
            if proc.poll() is not None:
                break
            # The prompt is shown; the key goes to the line it reads.
            time.sleep(0.2)
            os.write(master, key)
            out += read_until(master, proc, None, 0.3)
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            fail(case, "still waiting for input", out + read_until(master, proc, None, 0.2))
        out += read_until(master, proc, None, 0.3)
        echo = bool(termios.tcgetattr(slave)[3] & termios.ECHO)
    os.close(master)
    os.close(slave)
    return proc.returncode, out, echo


def main():
    # At the first prompt, Ctrl-C, Ctrl-D or an empty password: the program
    # stops at once (status 1 where given, else any but 0), asks nothing more,
    # says why, and leaves the terminal echoing.
    for case, keys, status, reason in [
        ("Ctrl-C", [b"\x03"], None, b"qv71-cipher: interrupted"),
        ("Ctrl-D", [b"\x04"], 1, b"qv71-cipher: no password: end of input"),
        ("empty", [b"\r"], 1, b"qv71-cipher: the password is empty"),
    ]:
        rc, out, echo = at_terminal(case, keys)
        if not echo:
            fail(case, "the terminal was left without echo", out)
        if rc == 0 if status is None else rc != status:
            fail(case, "ended with %s, not %s" % (rc, "an error" if status is None else status), out)
        if b"Password again" in out:
            fail(case, "asked again", out)
        if reason not in out:
            fail(case, "no word why it stops", out)

    # Ctrl-C at the second prompt.
    rc, out, echo = at_terminal("Ctrl-C again", [b"1234\r", b"\x03"])
    if not echo or rc == 0 or b"qv71-cipher: interrupted" not in out:
        fail("Ctrl-C again", "echo %s, status %s" % (echo, rc), out)

    # A password typed twice: its settings-file form, the terminal echoing.
    rc, out, echo = at_terminal("typed", [b"1234\r", b"1234\r"])
    if rc != 0 or not echo:
        fail("typed", "status %s, echo %s" % (rc, echo), out)

    # Nothing on a pipe: status 1 and a reason.
    with tempfile.TemporaryDirectory() as cwd:
        p = subprocess.run([CIPHER], stdin=subprocess.DEVNULL, capture_output=True, cwd=cwd, timeout=20)
    if p.returncode != 1 or b"qv71-cipher: no password: end of input" not in p.stderr:
        fail("empty pipe", "status %s" % p.returncode, p.stderr)

    if FAILS:
        for f in FAILS:
            print("FAIL " + f, file=sys.stderr)
        sys.exit(1)
    print("qv71-cipher: every way out as expected")


if __name__ == "__main__":
    main()
