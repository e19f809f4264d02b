#!/usr/bin/env python3
"""plumaris-localcloud beside slow and stalled clients, and with requests framed loosely: the header deadline, the
body's and the answer's pace, the memory budget for bodies and answers, and the framing rules of HTTP/1.1.

usage: test_limits.py PATH/TO/plumaris-localcloud
"""
import errno
import json
import re
import select
import socket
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
KEY = lc.KEY
MiB = 1024 * 1024
TABLE = (b"POST /rest/v1/asistencias HTTP/1.1\r\nHost: x\r\napikey: " + KEY.encode() +
         b"\r\nContent-Type: application/json\r\n")
VIDEOTECA = b"GET /storage/v1/object/public/videoteca/videoteca_completa.json HTTP/1.1\r\nHost: x\r\n\r\n"


def port_of(cloud):
    return int(cloud.url.rsplit(":", 1)[1])


def connect(cloud, receive_buffer=None):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if receive_buffer:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
    sock.settimeout(WAIT)
    sock.connect(("127.0.0.1", port_of(cloud)))
    return sock


def answer(sock):
    """One answer: (status, headers with lower-case names, body); status 0 when the connection ended first."""
    data = b""
    try:
        while b"\r\n\r\n" not in data:
            more = sock.recv(65536)
            if not more:
                return 0, {}, data
            data += more
        head, body = data.split(b"\r\n\r\n", 1)
        lines = head.decode("latin-1").split("\r\n")
        headers = {k.strip().lower(): v.strip() for k, v in (line.split(":", 1) for line in lines[1:])}
        status = int(lines[0].split()[1])
        if status == 100:
            return status, headers, body
        while len(body) < int(headers.get("content-length", 0)):
            more = sock.recv(65536)
            if not more:
                break
            body += more
        return status, headers, body
    except (ConnectionResetError, BrokenPipeError):
        return 0, {}, data


def read_whole(sock):
    """One answer's status and body, read into one buffer (an answer of many MiB)."""
    head = b""
    while b"\r\n\r\n" not in head:
        more = sock.recv(65536)
        if not more:
            return 0, b""
        head += more
    head, rest = head.split(b"\r\n\r\n", 1)
    length = int(re.search(rb"\r\ncontent-length: *(\d+)", head, re.I).group(1))
    body = bytearray(rest)
    while len(body) < length:
        more = sock.recv(1 << 20)
        if not more:
            break
        body += more
    return int(head.split()[1]), bytes(body)


def resident_kib(cloud):
    for line in Path(f"/proc/{cloud.proc.pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    raise RuntimeError("no VmRSS")


def closed(sock):
    # The server ended the connection: end of stream (or a reset) before any further byte.
    try:
        return sock.recv(1) == b""
    except ConnectionResetError:
        return True


def reset(sock):
    # The server reset the connection (within the bound).
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        if sock.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) == errno.ECONNRESET:
            return True
        time.sleep(0.05)
    return False


def served(cloud):
    # A new client asks until it is answered 200 (or the bound runs out); False when it never was.
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        with connect(cloud) as sock:
            sock.sendall(b"GET /auth/v1/health HTTP/1.1\r\nHost: x\r\n\r\n")
            if answer(sock)[0] == 200:
                return True
        time.sleep(0.05)
    return False


class Server:
    """A local cloud of its own, with the given options, stopped at the end of a `with`."""

    def __init__(self, *options, videoteca=None):
        self.tmp = tempfile.TemporaryDirectory()
        data = Path(self.tmp.name) / "cloud.json"
        if videoteca is not None:
            source = Path(self.tmp.name) / "videoteca.json"
            source.write_bytes(videoteca)
            subprocess.run([lc.SERVER, "--data", str(data), "--load-only", "--load-videoteca", str(source)],
                           check=True, capture_output=True, timeout=WAIT)
        self.cloud = lc.LocalCloud(data, *options)

    def __enter__(self):
        return self.cloud

    def __exit__(self, *exc):
        self.cloud.stop()
        self.tmp.cleanup()


# A 6 MB answer: more than the kernel's buffers of a connection take, so that a client which never reads holds
# its answer up in the server.
BIG = json.dumps([{"titulo": "Video %d" % i, "url": "https://videos.example.mx/%06d" % i, "nota": "x" * 200}
                  for i in range(24000)]).encode()


class SlowClientTest(unittest.TestCase):
    def test_slow_headers_lose_their_place_at_the_header_deadline(self):
        # 256 clients, as many as the server serves at once, each sending one more header line now and then
        # (well within the old 30 s per read): before the deadline, they kept every other client on 503.
        with Server("--header-timeout", "1") as cloud:
            slow = []
            for _ in range(256):
                sock = connect(cloud)
                sock.sendall(b"GET /auth/v1/health HTTP/1.1\r\nHost: x\r\n")
                slow.append(sock)
            stop = threading.Event()

            def trickle():
                while not stop.wait(0.3):
                    for sock in slow:
                        try:
                            sock.sendall(b"X-Lento: 1\r\n")
                        except OSError:
                            pass
            trickler = threading.Thread(target=trickle)
            trickler.start()
            try:
                self.assertTrue(served(cloud))
            finally:
                stop.set()
                trickler.join()
            try:
                self.assertEqual(answer(slow[0])[0], 408)
            finally:
                for sock in slow:
                    sock.close()

    def test_a_body_that_stalls_or_trickles_is_cut_off(self):
        # The pause rule ends a body that stops; the rate rule one that keeps sending a byte well inside the
        # pause. The old per-read timeout let a trickle hold its place for good.
        cases = [
            ("stops", TABLE + b"Content-Length: 1000\r\n\r\n[", None),
            ("trickles", TABLE + b"Content-Length: 1000\r\n\r\n[", b" "),
            ("trickles in chunks", TABLE + b"Transfer-Encoding: chunked\r\n\r\n", b"1\r\n \r\n"),
        ]
        with Server("--body-timeout", "1") as cloud:
            for label, start, drip in cases:
                with self.subTest(label), connect(cloud) as sock:
                    sock.sendall(start)
                    deadline = time.monotonic() + WAIT
                    try:
                        while not select.select([sock], [], [], 0.1)[0] and time.monotonic() < deadline:
                            if drip:
                                sock.sendall(drip)
                    except OSError:
                        pass  # cut off between two bytes
                    self.assertEqual(answer(sock)[0], 408)
                    self.assertTrue(closed(sock))
            self.assertTrue(served(cloud))

    def test_an_answer_not_read_is_dropped_at_the_send_timeout(self):
        # Every place taken by a client that asked for a big answer and reads none of it: the send timeout gives
        # the places back (the old server waited on them for good), and the connections are reset.
        with Server("--send-timeout", "1", "--max-connections", "4", videoteca=BIG) as cloud:
            readers = []
            for _ in range(4):
                sock = connect(cloud, receive_buffer=64 * 1024)
                sock.sendall(VIDEOTECA)
                readers.append(sock)
            try:
                self.assertTrue(all(reset(sock) for sock in readers))
                self.assertTrue(served(cloud))
            finally:
                for sock in readers:
                    sock.close()
            with connect(cloud) as sock:  # a client that reads gets the whole answer
                sock.sendall(VIDEOTECA)
                self.assertEqual(answer(sock)[2], BIG)


class MemoryBudgetTest(unittest.TestCase):
    @staticmethod
    def ask(cloud, length):
        # A body announced and not sent: the server's word on it before a byte of it is read.
        sock = connect(cloud)
        sock.sendall(TABLE + b"Expect: 100-continue\r\nContent-Length: %d\r\n\r\n" % length)
        return sock, answer(sock)[0]

    def admitted(self, cloud, length):
        # Asks until the body is taken: what closed connections held is given back on the server's own time.
        deadline = time.monotonic() + WAIT
        while True:
            sock, status = self.ask(cloud, length)
            if status == 100 or time.monotonic() > deadline:
                self.assertEqual(status, 100)
                return sock
            sock.close()
            time.sleep(0.05)

    def test_bodies_and_answers_share_one_budget(self):
        # The bodies this test holds unsent, and the answer it does not read, must stay held for as long as a
        # loaded machine takes over the steps between: far longer deadlines than the defaults.
        with Server("--memory-budget", "8", "--body-timeout", "600", "--send-timeout", "600", videoteca=BIG) as cloud:
            # An answer being sent counts: held by a client that does not read it, then given back.
            with connect(cloud, receive_buffer=64 * 1024) as reader:
                reader.sendall(VIDEOTECA)
                while not select.select([reader], [], [], 0)[0]:
                    time.sleep(0.01)  # its answer is on its way
                big, status = self.ask(cloud, 2 * MiB)
                with big:
                    self.assertEqual(status, 503)
                    self.assertTrue(closed(big))
            self.admitted(cloud, 2 * MiB).close()

            # 6 MiB held by one body: 1 MiB more fits, 4 MiB does not, and a request without a body is answered.
            with self.admitted(cloud, 6 * MiB):
                self.assertEqual(cloud.call("GET", "/auth/v1/health").status, 200)
                with self.admitted(cloud, 1 * MiB) as small:
                    small.sendall(b"[" + b" " * (MiB - 2) + b"]")
                    self.assertEqual(answer(small)[0], 201)
                big, status = self.ask(cloud, 4 * MiB)
                with big:
                    self.assertEqual(status, 503)

            # Alone, a body at the cap is taken whatever the budget; beside it, nothing more is.
            with self.admitted(cloud, 50 * MiB):
                other, status = self.ask(cloud, 1 * MiB)
                with other:
                    self.assertEqual(status, 503)

    def test_slow_readers_of_one_object_share_its_bytes(self):
        # Six clients reading one big object slowly each held a copy of it, past the budget, and from then on
        # every request was answered 503, those without a body too. They share one now, and a replace leaves the
        # downloads under way with the bytes they began with.
        # Small enough that the upload's journal line does not set off a rewrite of the data file, whose memory
        # would blur the figure.
        size = 8 * MiB
        old = b"0123456789abcdef" * (size // 16)
        with Server("--memory-budget", "32", "--body-timeout", "600", "--send-timeout", "600") as cloud:
            owner, other = cloud.sign_up("lectora"), cloud.sign_up("vecina")
            path = f"/storage/v1/object/app_data/error_reports/{owner['user']['id']}/grande.bin"
            binary = {"Content-Type": "application/octet-stream"}
            self.assertEqual(cloud.call("POST", path, token=owner["access_token"], raw=old, headers=binary).status, 200)
            self.assertEqual(cloud.call("GET", path, token=owner["access_token"]).raw.encode(), old)
            before = resident_kib(cloud)
            ask = (f"GET {path} HTTP/1.1\r\nHost: x\r\napikey: {KEY}\r\n"
                   f"Authorization: Bearer {owner['access_token']}\r\n\r\n").encode()
            readers = []
            try:
                for _ in range(6):
                    sock = connect(cloud, receive_buffer=64 * 1024)
                    sock.sendall(ask)
                    readers.append(sock)
                for sock in readers:
                    select.select([sock], [], [], WAIT)  # its answer is on its way
                held = resident_kib(cloud) - before
                new = b"replaced\n"
                others = [
                    ("the health check", "GET", "/auth/v1/health", None, None),
                    ("another teacher's rows", "GET", "/rest/v1/centros_trabajo?select=id", other["access_token"], None),
                    ("another teacher's new row", "POST", "/rest/v1/centros_trabajo", other["access_token"],
                     json.dumps([lc.centro(other["user"]["id"])]).encode()),
                    ("a replace of the object", "PUT", path, owner["access_token"], new),
                ]
                for label, method, target, token, raw in others:
                    with self.subTest(label):
                        h = {"Content-Type": "application/json"} if method == "POST" else binary
                        status = cloud.call(method, target, token=token, raw=raw, headers=h).status
                        self.assertIn(status, (200, 201))
                self.assertEqual(cloud.call("GET", path, token=owner["access_token"]).raw.encode(), new)
                for sock in readers:
                    self.assertEqual(read_whole(sock), (200, old))
                # One copy for all of them (and what the kernel and the allocator keep), not six.
                self.assertLess(held, 3 * size // 1024)
            finally:
                for sock in readers:
                    sock.close()


class FramingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server()
        cls.cloud = cls.server.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.server.__exit__()

    def test_loose_framing_is_refused(self):
        # The two bytes after a chunk's data are CRLF, and a body has one length (RFC 9112, 7.1 and 6.3).
        # The body "[]" is an empty list, taken whole as 201.
        cases = [
            ("chunk followed by other bytes", b"Transfer-Encoding: chunked\r\n\r\n2\r\n[]XY0\r\n\r\n", 400),
            ("chunk followed by a bare LF", b"Transfer-Encoding: chunked\r\n\r\n2\r\n[]\n0\r\n\r\n", 400),
            ("two lengths on two lines", b"Content-Length: 2\r\nContent-Length: 3\r\n\r\n[]", 400),
            ("two lengths in one list", b"Content-Length: 2, 3\r\n\r\n[] ", 400),
            ("one length given twice", b"Content-Length: 2\r\nContent-Length: 2\r\n\r\n[]", 201),
            ("one length listed twice", b"Content-Length: 2, 2\r\n\r\n[]", 201),
            ("chunked twice", b"Transfer-Encoding: chunked, chunked\r\n\r\n2\r\n[]\r\n0\r\n\r\n", 400),
            ("chunked not last", b"Transfer-Encoding: chunked, gzip\r\n\r\n2\r\n[]\r\n0\r\n\r\n", 400),
            ("a coding the server does not undo", b"Transfer-Encoding: gzip, chunked\r\n\r\n2\r\n[]\r\n0\r\n\r\n",
             501),
            ("chunks well framed", b"Transfer-Encoding: chunked\r\n\r\n1\r\n[\r\n1;ext=1\r\n]\r\n0\r\n\r\n", 201),
            # A header's name is a token, its value one line (RFC 9112, 5.1 and 5.2; RFC 9110, 5.5).
            ("a space before a header's colon", b"Content-Length : 2\r\n\r\n[]", 400),
            ("a tab before a header's colon", b"Content-Length\t: 2\r\n\r\n[]", 400),
            ("a header folded onto the line before", b"X-Nota: a\r\n X-Otra: b\r\nContent-Length: 2\r\n\r\n[]", 400),
            ("a bare LF in a header's value", b"X-Nota: a\nX-Otra: b\r\nContent-Length: 2\r\n\r\n[]", 400),
            ("a bare CR in a header's value", b"X-Nota: a\rX-Otra: b\r\nContent-Length: 2\r\n\r\n[]", 400),
            ("a NUL in a header's value", b"X-Nota: a\0b\r\nContent-Length: 2\r\n\r\n[]", 400),
            ("a tab inside a header's value", b"X-Nota: a\tb\r\nContent-Length: 2\r\n\r\n[]", 201),
        ]
        for label, rest, expected in cases:
            with self.subTest(label), connect(self.cloud) as sock:
                sock.sendall(TABLE + rest)
                status, headers, _ = answer(sock)
                self.assertEqual(status, expected)
                if expected >= 400:
                    self.assertEqual(headers.get("connection"), "close")
                    self.assertTrue(closed(sock))

    def test_a_body_is_asked_for_however_it_is_framed(self):
        # A client that says it waits to be asked for its body sends none before the 100 (curl waits a second,
        # other clients their whole timeout): chunked bodies were never asked for.
        cases = [
            ("by its length", b"Content-Length: 2\r\n", b"[]"),
            ("in chunks", b"Transfer-Encoding: chunked\r\n", b"2\r\n[]\r\n0\r\n\r\n"),
        ]
        for label, framing, body in cases:
            with self.subTest(label), connect(self.cloud) as sock:
                sock.sendall(TABLE + b"Expect: 100-continue\r\n" + framing + b"\r\n")
                self.assertEqual(answer(sock)[0], 100)
                sock.sendall(body)
                self.assertEqual(answer(sock)[0], 201)

    def test_both_framings_are_answered_by_the_chunks_then_closed(self):
        # By the Content-Length, the body would be "1\r\n[" and the rest a second request: the chunks frame it
        # (an empty list, 201), and the connection ends there, so nothing after it is taken as a request.
        smuggled = b"GET /auth/v1/health HTTP/1.1\r\nHost: x\r\n\r\n"
        with connect(self.cloud) as sock:
            sock.sendall(TABLE + b"Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n"
                         b"1\r\n[\r\n1\r\n]\r\n0\r\n\r\n" + smuggled)
            status, headers, _ = answer(sock)
            self.assertEqual((status, headers.get("connection")), (201, "close"))
            self.assertTrue(closed(sock))
        self.assertTrue(served(self.cloud))


if __name__ == "__main__":
    lc.SERVER = sys.argv.pop(1)
    unittest.main(verbosity=2)
