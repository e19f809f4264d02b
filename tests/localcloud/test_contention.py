#!/usr/bin/env python3
"""plumaris-localcloud under contention: a console nobody reads, and requests that check a password or copy
rows out while changes to them go on.

usage: test_contention.py PATH/TO/plumaris-localcloud
"""
import fcntl
import http.client
import json
import re
import resource
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import test_localcloud as lc  # noqa: E402

WAIT = lc.WAIT
TABLE = "/rest/v1/centros_trabajo"
F_SETPIPE_SZ = getattr(fcntl, "F_SETPIPE_SZ", 1031)


class Connection:
    """One kept-alive connection: thousands of requests in a few seconds."""

    def __init__(self, url, timeout):
        self.conn = http.client.HTTPConnection(url.split("//", 1)[1], timeout=timeout)

    def call(self, method, path, body=None, token=None, headers=None):
        h = {"apikey": lc.KEY}
        if token:
            h["Authorization"] = "Bearer " + token
        if body is not None:
            h["Content-Type"] = "application/json"
        h.update(headers or {})
        self.conn.request(method, path, body=None if body is None else json.dumps(body), headers=h)
        r = self.conn.getresponse()
        raw = r.read()
        return r.status, json.loads(raw) if raw else None


class UnreadConsoleTest(unittest.TestCase):
    """Standard output a pipe that is read for its first line and then no more, as the fixtures read it."""

    def test_lines_nobody_reads_stop_no_request(self):
        def limited():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (1024, 1024))

        cases = [
            # Each refused write says so on the console, while it holds the state's lock alone.
            ("refused writes on a full disk, --quiet", ["--quiet"], limited, 2500),
            ("a line per request", [], None, 3500),
        ]
        for name, options, preexec, count in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                data = Path(tmp) / "cloud.json"
                cloud = lc.LocalCloud(data)
                s = cloud.sign_up("consola")
                token, uid = s["access_token"], s["user"]["id"]
                kept = lc.centro(uid)
                self.assertEqual(cloud.call("POST", TABLE, [kept], token, lc.UPSERT).status, 201)
                cloud.stop()

                proc = subprocess.Popen([lc.SERVER, "--port", "0", "--anon-key", lc.KEY, "--data", str(data),
                                         *options], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        preexec_fn=preexec)
                try:
                    first = proc.stdout.readline().decode()
                    m = re.fullmatch(r"listening on (http://127\.0\.0\.1:\d+)\n", first)
                    self.assertTrue(m, first)
                    fcntl.fcntl(proc.stdout.fileno(), F_SETPIPE_SZ, 4096)  # the smallest pipe: full sooner
                    conn = Connection(m.group(1), 10)
                    rows = [lc.centro(uid) for _ in range(8)]  # a journal line past the file-size limit
                    for _ in range(count):
                        if preexec:
                            status, body = conn.call("POST", TABLE, rows, token, lc.UPSERT)
                            self.assertEqual((status, body["code"]), (503, "53100"))
                        else:
                            status, _ = conn.call("GET", TABLE + "?select=id", token=token)
                            self.assertEqual(status, 200)
                    # Requests that take the lock, shared or alone, on another connection.
                    other = Connection(m.group(1), 10)
                    status, got = other.call("GET", TABLE + "?select=id", token=token)
                    self.assertEqual((status, got), (200, [{"id": kept["id"]}]))
                    self.assertEqual(other.call("GET", "/auth/v1/user", token=token)[0], 200)
                    status, _ = other.call("PATCH", TABLE + "?id=eq." + kept["id"], {"nombre": "Esc. " * 300}, token)
                    self.assertEqual(status, 503 if preexec else 204)

                    # Once the console is read again, it says how many lines it dropped.
                    said = []
                    reader = threading.Thread(target=lambda: said.extend(proc.stdout), daemon=True)
                    reader.start()
                    deadline = time.monotonic() + WAIT
                    dropped = None
                    while dropped is None and time.monotonic() < deadline:
                        time.sleep(0.1)
                        text = b"".join(said).decode(errors="replace")
                        found = re.search(r"(\d+) console line\(s\) dropped", text)
                        dropped = int(found.group(1)) if found else None
                    self.assertIsNotNone(dropped, "no line said what was dropped")
                    self.assertGreater(dropped, 0)
                    # Lines said after it come through.
                    self.assertEqual(other.call("GET", TABLE + "?select=id", token=token)[0], 200)
                finally:
                    proc.terminate()
                    proc.wait(timeout=WAIT)
                    proc.stdout.close()


class RacesTest(unittest.TestCase):
    """What a request checks or copies with the lock let go stays true of what it answers."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.cloud = lc.LocalCloud(Path(self.tmp.name) / "cloud.json")

    def tearDown(self):
        self.cloud.stop()
        self.tmp.cleanup()

    def test_a_sign_in_never_outlives_the_password_it_checked(self):
        s = self.cloud.sign_up("clave")
        email, token = s["user"]["email"], s["access_token"]
        passwords = ["clave-segura-1"] + [f"clave-nueva-{n}" for n in range(4)]
        changed_at = {}  # password index -> when the change to the next one was answered
        failures = []

        def sign_ins(guess):
            conn = Connection(self.cloud.url, WAIT)
            while len(changed_at) < len(passwords) - 1 and not failures:
                asked = time.monotonic()
                status, body = conn.call("POST", "/auth/v1/token?grant_type=password",
                                         {"email": email, "password": passwords[guess]})
                if status == 200:
                    # The password was good at some moment of the request: not after it was replaced.
                    if guess in changed_at and changed_at[guess] < asked:
                        failures.append(f"signed in with password {guess} after it was changed")
                elif (status, body["error_code"]) != (400, "invalid_credentials"):
                    failures.append(f"{status} {body}")

        threads = [threading.Thread(target=sign_ins, args=(n,)) for n in range(len(passwords)) for _ in range(2)]
        for t in threads:
            t.start()
        conn = Connection(self.cloud.url, WAIT)
        for n in range(1, len(passwords)):
            time.sleep(0.2)
            status, body = conn.call("PUT", "/auth/v1/user", {"password": passwords[n]}, token)
            self.assertEqual(status, 200, body)
            changed_at[n - 1] = time.monotonic()
        for t in threads:
            t.join(timeout=WAIT)
        self.assertEqual(failures, [])
        status, _ = conn.call("POST", "/auth/v1/token?grant_type=password", {"email": email, "password": passwords[-1]})
        self.assertEqual(status, 200)
        status, body = conn.call("PUT", "/auth/v1/user", {"password": passwords[-1]}, token)
        self.assertEqual((status, body["error_code"]), (422, "same_password"))

    def test_rows_read_while_they_change_come_whole(self):
        s = self.cloud.sign_up("filas")
        token, uid = s["access_token"], s["user"]["id"]
        # Each row's two columns are written together: an answer with them apart holds a torn row.
        rows = [lc.centro(uid, zona=f"{n:03}", comunidad=f"{n:03}") for n in range(300)]
        conn = Connection(self.cloud.url, WAIT)
        self.assertEqual(conn.call("POST", TABLE, rows, token, lc.UPSERT)[0], 201)
        stop = threading.Event()
        failures = []

        def read():
            reader = Connection(self.cloud.url, WAIT)
            while not stop.is_set():
                status, got = reader.call("GET", TABLE + "?select=id,zona,comunidad&order=zona.asc", token=token)
                if status != 200 or any(r["zona"] != r["comunidad"] for r in got):
                    failures.append((status, got))
                    return

        readers = [threading.Thread(target=read) for _ in range(3)]
        for t in readers:
            t.start()
        for n in range(60):
            changed = [dict(r, zona=f"{n}-{i}", comunidad=f"{n}-{i}") for i, r in enumerate(rows)]
            self.assertEqual(conn.call("POST", TABLE, changed, token, lc.UPSERT)[0], 201)
            if n % 10 == 9:  # rows taken out and put back move the others in the table
                self.assertEqual(conn.call("DELETE", TABLE + "?id=eq." + rows[n]["id"], token=token)[0], 204)
                self.assertEqual(conn.call("POST", TABLE, [rows[n]], token, lc.UPSERT)[0], 201)
        stop.set()
        for t in readers:
            t.join(timeout=WAIT)
        self.assertEqual(failures[:1], [])


if __name__ == "__main__":
    lc.SERVER = sys.argv.pop(1)
    unittest.main(verbosity=2)
