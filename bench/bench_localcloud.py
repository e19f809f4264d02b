#!/usr/bin/env python3
"""The local cloud at school-year scale, over a real socket.

One teacher uploads a school year of attendance (5 groups x 35 students x 190 days = 33,250 rows) in pages of
1,000 rows, as upserts on `id` with the headers the app's client sends; then uploads the same year again; then
sends the whole year in one request, as the app's sync does for one record key. Meanwhile a second teacher reads
ten of their own rows again and again from another process. The server keeps its data file in a temporary folder
(every answer waits for the disk, as when the app runs against it).

Then, on a fresh server, busy readers beside writers: a teacher holds 30,000 rows and eight processes page through
them (1,000 rows a read, in id order) without pause, while another teacher sends one-row POSTs one after another;
then the first teacher uploads the year three times over in pages, which makes the server rewrite its data file
in the background, while the eight readers go on. Each phase prints the median and worst read and write: a write
waits only for the reads already running, so the worst write stays within the slowest read plus 100 ms.

Then 16 such readers beside four processes sending one-row POSTs and two clients signing in and refreshing their
sessions: a write waits neither for whole turns of readers nor for a sign-in's password check, so the median write
stays within the median read and the worst within the slowest read plus 100 ms. Then a teacher's ten-row reads
alone and beside another client signing in with a wrong password in a loop: the reader keeps at least half its reads.

Then, on a server of its own, one teacher refreshes their session 4,000 times in a row (the app refreshes once an
hour): a refresh after them costs what one of the first ones cost.

Then slow clients, each phase on a server of its own with the default limits: 256 clients that send a header one
line every 10 s, and how soon a new client is served beside them; 256 clients that ask for a 2 MB object and never
read it (and 32 for an 8 MB one, more than the kernel's buffers take), how long they hold the server's threads
and its memory at the peak; clients that stall one MiB short of the 50 MiB body cap, what each costs in memory
and how soon they are let go.

usage: bench_localcloud.py PATH/TO/plumaris-localcloud [--timeout SECONDS] [--readers N,...] [--stalled N]
                          [--slow-bound SECONDS] [--only-slow] [--only-mixed]
"""
import argparse
import contextlib
import datetime
import http.client
import json
import multiprocessing
import os
import re
import select
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import types
import uuid
from pathlib import Path

KEY = "bench-anon-key"
GROUPS, STUDENTS, DAYS, PAGE = 5, 35, 190, 1000
COLUMNS = ["id", "grupo_id", "alumno_id", "fecha", "estado", "orden", "user_id", "updated_at"]


def start_server(binary, data):
    proc = subprocess.Popen([binary, "--port", "0", "--anon-key", KEY, "--data", str(data), "--quiet"],
                            stdout=subprocess.PIPE, text=True)
    first = proc.stdout.readline()
    m = re.fullmatch(r"listening on http://127\.0\.0\.1:(\d+)\n", first)
    if not m:
        proc.kill()
        sys.exit("the local cloud did not start: " + first + proc.stdout.read())
    return proc, int(m.group(1))


class Client:
    """One kept-alive connection, as the app's network stack keeps one."""

    def __init__(self, port, timeout):
        self.conn = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)

    def call(self, method, path, body=None, token=None, headers=None):
        h = {"apikey": KEY, "Accept": "application/json"}
        if token:
            h["Authorization"] = "Bearer " + token
        if body is not None:
            h["Content-Type"] = "application/json;charset=UTF-8"
        h.update(headers or {})
        self.conn.request(method, path, body=body, headers=h)
        r = self.conn.getresponse()
        self.headers = r.headers
        return r.status, r.read()


def sign_up(client, name):
    email = f"{name}.{uuid.uuid4().hex[:8]}@escuela.example.mx"
    status, body = client.call("POST", "/auth/v1/signup", json.dumps({"email": email, "password": "clave-segura-1"}))
    if status != 200:
        sys.exit(f"sign-up refused: {status} {body[:200]!r}")
    s = json.loads(body)
    return s["access_token"], s["user"]["id"]


def school_year(uid, stamp):
    first = datetime.date(2026, 8, 31)
    rows = []
    for g in range(GROUPS):
        for s in range(STUDENTS):
            for d in range(DAYS):
                day = first + datetime.timedelta(days=d * 7 // 5)
                rows.append({"id": f"asis-{g}-{s}-{d}", "grupo_id": f"grupo-{g}", "alumno_id": f"alumno-{g}-{s}",
                             "fecha": day.isoformat(), "estado": "presente" if (s + d) % 9 else "falta",
                             "orden": len(rows), "user_id": uid, "updated_at": stamp})
    return rows


def upsert_path(table):
    # As the client sends a list: the union of its columns, the conflict target, and missing columns defaulted.
    columns = ",".join(f'"{c}"' for c in COLUMNS)
    return f"/rest/v1/{table}?columns={columns}&on_conflict=id"


UPSERT = {"Prefer": "return=minimal,resolution=merge-duplicates,missing=default"}


def reader(port, token, stop, out):
    client = Client(port, 120)
    seen = []
    while not stop.is_set():
        start = time.monotonic()
        status, body = client.call("GET", "/rest/v1/asistencias?select=*&order=id.asc&limit=10", token=token)
        end = time.monotonic()
        if status != 200 or len(json.loads(body)) != 10:
            out.put(("error", f"{status} {body[:200]!r}"))
            return
        seen.append((start, end))
    out.put(("reads", seen))


def page_reader(port, token, offsets, stop, out):
    """Pages through the teacher's rows without pause; each read is timed from its request to its last byte."""
    client = Client(port, 120)
    seen = []
    n = 0
    while not stop.is_set():
        path = f"/rest/v1/asistencias?select=*&order=id.asc&limit=1000&offset={offsets[n % len(offsets)]}"
        n += 1
        start = time.monotonic()
        try:
            status, body = client.call("GET", path, token=token)
        except OSError as e:
            out.put(("error", f"{e}"))
            return
        end = time.monotonic()
        if status != 200 or len(json.loads(body)) != 1000:
            out.put(("error", f"{status} {body[:200]!r}"))
            return
        seen.append((start, end))
    out.put(("reads", seen))


def start_readers(port, token, count, rows):
    stop = multiprocessing.Event()
    out = multiprocessing.Queue()
    offsets = list(range(0, rows - 1000 + 1, 1000))
    procs = [multiprocessing.Process(target=page_reader, args=(port, token, offsets[i:] + offsets[:i], stop, out))
             for i in range(count)]
    for p in procs:
        p.start()
    return stop, out, procs


def stop_readers(readers, timeout):
    stop, out, procs = readers
    stop.set()
    reads = []
    for _ in procs:
        kind, got = out.get(timeout=timeout)
        if kind == "error":
            sys.exit("a reader failed: " + got)
        reads += got
    for p in procs:
        p.join()
    return reads


def figures(label, durations):
    if not durations:
        return f"{label} none"
    ms = sorted(d * 1000 for d in durations)
    return f"{label} median {statistics.median(ms):8.1f} ms, worst {ms[-1]:8.1f} ms ({len(ms)})"


def journals_in(folder):
    numbers = [int(m.group(1)) for name in os.listdir(folder)
               if (m := re.fullmatch(r"cloud\.json\.journal-(\d+)", name))]
    return max(numbers, default=0)


@contextlib.contextmanager
def beside_readers(args, writer, count):
    """A server where one teacher holds 30,000 rows that `count` readers page through without pause, and another
    teacher, `writer`, is signed up to write beside them."""
    with tempfile.TemporaryDirectory() as tmp:
        proc, port = start_server(args.server, Path(tmp) / "cloud.json")
        try:
            client = Client(port, args.timeout)
            token_r, uid_r = sign_up(client, "lectora")
            token_w, uid_w = sign_up(client, writer)
            held = school_year(uid_r, "2027-07-09T18:00:00.000Z")[:30000]
            upload(client, token_r, [json.dumps(held[i:i + PAGE]).encode() for i in range(0, len(held), PAGE)])
            first_journal = journals_in(tmp)
            readers = start_readers(port, token_r, count, len(held))
            time.sleep(1.0)  # every reader under way
            yield types.SimpleNamespace(folder=tmp, port=port, token=token_w, uid=uid_w, readers=readers,
                                        first_journal=first_journal)
        finally:
            proc.terminate()
            proc.wait(timeout=60)
            proc.stdout.close()


def report_beside_readers(args, title, readers, writes, unanswered):
    reads = [e - s for s, e in stop_readers(readers, args.timeout)]
    print(title)
    print("    " + figures("reads ", reads))
    print("    " + figures("writes", writes) +
          (f", {unanswered} without an answer within 60 s" if unanswered else ""))
    within = not unanswered and writes and max(writes) <= max(reads) + 0.1
    print("    the worst write is " + ("" if within else "NOT ") + "within the slowest read plus 100 ms")


def writers_beside_readers(args, readers_count):
    """One-row POSTs of one teacher while readers page through another's 30,000 rows without pause."""
    with beside_readers(args, "escritora", readers_count) as s:
        writes = []
        unanswered = 0
        start = time.monotonic()
        for n in range(30):
            row = {"id": f"w-{n}", "grupo_id": "grupo-w", "alumno_id": "alumno-w", "fecha": "2026-09-01",
                   "estado": "presente", "orden": n, "user_id": s.uid, "updated_at": "2026-09-01T08:00:00Z"}
            writer = Client(s.port, 60)
            t0 = time.monotonic()
            try:
                status, answer = writer.call("POST", upsert_path("asistencias"), json.dumps([row]), s.token, UPSERT)
            except OSError:  # no answer within 60 s
                unanswered += 1
                break
            if status != 201:
                sys.exit(f"a write was refused: {status} {answer[:200]!r}")
            writes.append(time.monotonic() - t0)
            writer.conn.close()
            if time.monotonic() - start > 60:
                break
        report_beside_readers(args, f"  {readers_count} readers of 1,000 of 30,000 rows beside one-row POSTs of "
                              "another teacher:", s.readers, writes, unanswered)


def year_beside_readers(args):
    """The year uploaded three times over in pages, with the rewrites of the data file it causes, beside readers."""
    with beside_readers(args, "anual", 8) as s:
        writes = []
        unanswered = 0
        writer = Client(s.port, 60)
        for stamp in ("2027-07-09T18:00:00.000Z", "2027-07-10T18:00:00.000Z", "2027-07-11T18:00:00.000Z"):
            year = [dict(r, id="w-" + r["id"]) for r in school_year(s.uid, stamp)]
            for i in range(0, len(year), PAGE):
                body = json.dumps(year[i:i + PAGE]).encode()
                t0 = time.monotonic()
                try:
                    status, answer = writer.call("POST", upsert_path("asistencias"), body, s.token, UPSERT)
                except OSError:  # no answer within 60 s
                    unanswered += 1
                    break
                if status != 201:
                    sys.exit(f"upload refused: {status} {answer[:300]!r}")
                writes.append(time.monotonic() - t0)
            if unanswered:
                break
        time.sleep(0.5)
        rewrites = journals_in(s.folder) - s.first_journal
        report_beside_readers(args, f"  8 readers beside the year uploaded three times in pages of {PAGE:,} "
                              f"({rewrites} rewrite(s) of the data file):", s.readers, writes, unanswered)


def post_writer(port, token, uid, tag, stop, out):
    """One-row POSTs one after another, each timed from its request to its answer."""
    client = Client(port, 120)
    seen = []
    n = 0
    while not stop.is_set():
        row = {"id": f"w-{tag}-{n}", "grupo_id": "grupo-w", "alumno_id": "alumno-w", "fecha": "2026-09-01",
               "estado": "presente", "orden": n, "user_id": uid, "updated_at": "2026-09-01T08:00:00Z"}
        n += 1
        start = time.monotonic()
        try:
            status, body = client.call("POST", upsert_path("asistencias"), json.dumps([row]), token, UPSERT)
        except OSError as e:
            out.put(("error", f"{e}"))
            return
        if status != 201:
            out.put(("error", f"{status} {body[:200]!r}"))
            return
        seen.append(time.monotonic() - start)
    out.put(("writes", seen))


def signing_in(port, email, password, stop, out):
    """Signs in and refreshes the new session, again and again, as a teacher opening the app does."""
    client = Client(port, 120)
    sign_ins, refreshes = [], []
    while not stop.is_set():
        start = time.monotonic()
        status, body = client.call("POST", "/auth/v1/token?grant_type=password",
                                   json.dumps({"email": email, "password": password}))
        if status != 200:
            out.put(("error", f"sign-in: {status} {body[:200]!r}"))
            return
        sign_ins.append(time.monotonic() - start)
        start = time.monotonic()
        status, body = client.call("POST", "/auth/v1/token?grant_type=refresh_token",
                                   json.dumps({"refresh_token": json.loads(body)["refresh_token"]}))
        if status != 200:
            out.put(("error", f"refresh: {status} {body[:200]!r}"))
            return
        refreshes.append(time.monotonic() - start)
    out.put(("auth", (sign_ins, refreshes)))


def wrong_password(port, email, stop, out):
    client = Client(port, 120)
    tries = 0
    while not stop.is_set():
        status, body = client.call("POST", "/auth/v1/token?grant_type=password",
                                   json.dumps({"email": email, "password": "no-es-la-clave"}))
        if status != 400:
            out.put(("error", f"wrong password: {status} {body[:200]!r}"))
            return
        tries += 1
    out.put(("tries", tries))


def collect(stop, out, procs, timeout):
    stop.set()
    got = []
    for _ in procs:
        kind, value = out.get(timeout=timeout)
        if kind == "error":
            sys.exit("a client failed: " + value)
        got.append(value)
    for p in procs:
        p.join()
    return got


def writers_and_sign_ins_beside_readers(args, seconds=15):
    """16 readers paging without pause, 4 processes of one-row POSTs and 2 of sign-ins with their refreshes."""
    with beside_readers(args, "escritora", 16) as s:
        client = Client(s.port, args.timeout)
        accounts = []
        for n in range(2):
            email = f"entrada{n}.{uuid.uuid4().hex[:8]}@escuela.example.mx"
            status, body = client.call("POST", "/auth/v1/signup", json.dumps({"email": email, "password": "clave-1234"}))
            if status != 200:
                sys.exit(f"sign-up refused: {status} {body[:200]!r}")
            accounts.append(email)
        stop = multiprocessing.Event()
        out = multiprocessing.Queue()
        procs = [multiprocessing.Process(target=post_writer, args=(s.port, s.token, s.uid, n, stop, out))
                 for n in range(4)]
        procs += [multiprocessing.Process(target=signing_in, args=(s.port, email, "clave-1234", stop, out))
                  for email in accounts]
        for p in procs:
            p.start()
        time.sleep(seconds)
        writes, sign_ins, refreshes = [], [], []
        for value in collect(stop, out, procs, args.timeout):
            if isinstance(value, tuple):
                sign_ins += value[0]
                refreshes += value[1]
            else:
                writes += value
        reads = [end - begin for begin, end in stop_readers(s.readers, args.timeout)]
        print("  16 readers of 1,000 of 30,000 rows beside 4 writers of one-row POSTs and 2 clients signing in "
              "and refreshing:")
        print("    " + figures("reads    ", reads))
        print("    " + figures("writes   ", writes))
        print("    " + figures("sign-ins ", sign_ins))
        print("    " + figures("refreshes", refreshes))
        median_ok = writes and reads and statistics.median(writes) <= statistics.median(reads)
        print("    the median write is " + ("" if median_ok else "NOT ") + "within the median read")
        worst_ok = writes and reads and max(writes) <= max(reads) + 0.1
        print("    the worst write is " + ("" if worst_ok else "NOT ") + "within the slowest read plus 100 ms")


def reader_beside_wrong_passwords(args, seconds=6):
    """A teacher's ten-row reads, alone and then beside another client signing in with a wrong password."""
    with tempfile.TemporaryDirectory() as tmp:
        proc, port = start_server(args.server, Path(tmp) / "cloud.json")
        try:
            client = Client(port, args.timeout)
            token, uid = sign_up(client, "lectora")
            own = [dict(r, id="b-" + r["id"]) for r in school_year(uid, "2026-09-01T08:00:00Z")[:10]]
            status, _ = client.call("POST", upsert_path("asistencias"), json.dumps(own), token, UPSERT)
            assert status == 201, status
            email = f"olvido.{uuid.uuid4().hex[:8]}@escuela.example.mx"
            status, _ = client.call("POST", "/auth/v1/signup", json.dumps({"email": email, "password": "clave-1234"}))
            assert status == 200, status

            def reads_for(with_loop):
                stop = multiprocessing.Event()
                out = multiprocessing.Queue()
                procs = [multiprocessing.Process(target=reader, args=(port, token, stop, out))]
                if with_loop:
                    procs.append(multiprocessing.Process(target=wrong_password, args=(port, email, stop, out)))
                for p in procs:
                    p.start()
                time.sleep(seconds)
                got = collect(stop, out, procs, args.timeout)
                return next(len(v) for v in got if isinstance(v, list)), sum(v for v in got if isinstance(v, int))

            alone, _ = reads_for(False)
            beside, tries = reads_for(True)
        finally:
            proc.terminate()
            proc.wait(timeout=30)
            proc.stdout.close()
    print(f"  ten-row reads of one teacher in {seconds} s: alone {alone:,}; beside another client signing in with a "
          f"wrong password ({tries:,} tries) {beside:,}")
    print("    the reader beside the wrong passwords " + ("keeps" if beside * 2 >= alone else "does NOT keep") +
          " at least half its reads")


def upload(client, token, bodies):
    start = time.monotonic()
    for body in bodies:
        status, answer = client.call("POST", upsert_path("asistencias"), body, token, UPSERT)
        if status != 201:
            sys.exit(f"upload refused: {status} {answer[:300]!r}")
    return start, time.monotonic()


def memory_kib(proc, field):
    # VmRSS: resident now; VmHWM: the most it has been resident (KiB); Threads: how many run.
    for line in Path(f"/proc/{proc.pid}/status").read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1])
    return 0


def served_after(port, bound, path="/auth/v1/health"):
    # A new client asks again and again: the seconds until it is answered 200 and the 503s before, or None.
    start = time.monotonic()
    refused = 0
    while time.monotonic() - start < bound:
        try:
            status, _ = Client(port, 10).call("GET", path)
        except OSError:
            status = 0
        if status == 200:
            return time.monotonic() - start, refused
        refused += 1
        time.sleep(0.1)
    return None, refused


def slow_header_phase(binary, bound):
    with tempfile.TemporaryDirectory() as tmp:
        proc, port = start_server(binary, Path(tmp) / "cloud.json")
        stop = threading.Event()
        socks = []
        try:
            for _ in range(256):
                sock = socket.create_connection(("127.0.0.1", port), timeout=10)
                sock.sendall(b"GET /auth/v1/health HTTP/1.1\r\nHost: x\r\n")
                socks.append(sock)

            def trickle():
                while not stop.wait(10):
                    for sock in socks:
                        try:
                            sock.sendall(b"X-Slow: 1\r\n")
                        except OSError:
                            pass
            threading.Thread(target=trickle, daemon=True).start()
            after, refused = served_after(port, bound)
            told = sum(1 for sock in socks if select.select([sock], [], [], 0)[0])
            when = f"after {after:.1f} s" if after is not None else f"not within {bound:.0f} s"
            print(f"  256 clients sending a header line every 10 s: a new client served {when} "
                  f"({refused} answers 503 before; {told} slow clients let go)")
        finally:
            stop.set()
            for sock in socks:
                sock.close()
            proc.terminate()
            proc.wait(timeout=30)
            proc.stdout.close()


def tcp_memory_kib():
    # What every TCP socket of the machine holds in the kernel (other processes' too).
    for line in Path("/proc/net/sockstat").read_text().splitlines():
        if line.startswith("TCP:"):
            fields = line.split()
            return int(fields[fields.index("mem") + 1]) * 4
    return 0


def unread_answers_phase(binary, bound, size, count):
    with tempfile.TemporaryDirectory() as tmp:
        proc, port = start_server(binary, Path(tmp) / "cloud.json")
        socks = []
        stop = threading.Event()
        try:
            client = Client(port, 60)
            token, uid = sign_up(client, "lectora")
            path = f"/storage/v1/object/app_data/error_reports/{uid}/grande.bin"
            status, _ = client.call("POST", path, b"x" * size, token, {"Content-Type": "application/octet-stream"})
            assert status == 200, status
            del client
            before = memory_kib(proc, "VmRSS")
            threads = memory_kib(proc, "Threads")
            kernel = [tcp_memory_kib()]

            def sample():
                while not stop.wait(0.05):
                    kernel.append(tcp_memory_kib())
            threading.Thread(target=sample, daemon=True).start()
            ask = (f"GET {path} HTTP/1.1\r\nHost: x\r\napikey: {KEY}\r\nAuthorization: Bearer {token}\r\n\r\n").encode()
            for _ in range(count):
                sock = socket.create_connection(("127.0.0.1", port), timeout=10)
                sock.sendall(ask)
                socks.append(sock)
            start = time.monotonic()
            while memory_kib(proc, "Threads") < threads + count and time.monotonic() - start < 5:
                time.sleep(0.01)  # every request under way (a thread each)
            while memory_kib(proc, "Threads") > threads and time.monotonic() - start < bound:
                time.sleep(0.05)
            after = time.monotonic() - start
            time.sleep(1)
            stop.set()
            peak = memory_kib(proc, "VmHWM")
            rest = memory_kib(proc, "VmRSS")
            kernel_rest = tcp_memory_kib() - kernel[0]
            held = memory_kib(proc, "Threads") - threads
            when = f"let go after {after:.1f} s" if after < bound else f"{held} still held after {bound:.0f} s"
            print(f"  {count} clients not reading a {size / 1e6:.0f} MB answer: their threads {when}; server memory "
                  f"at the peak {peak / 1024:.0f} MiB (before them {before / 1024:.0f} MiB), the machine's TCP buffers "
                  f"at the peak +{(max(kernel) - kernel[0]) / 1024:.0f} MiB; a second later "
                  f"{rest / 1024:.0f} MiB and +{kernel_rest / 1024:.0f} MiB")
        finally:
            stop.set()
            for sock in socks:
                sock.close()
            proc.terminate()
            proc.wait(timeout=30)
            proc.stdout.close()


def stalled_bodies_phase(binary, count, bound):
    cap = 50 * 1024 * 1024
    with tempfile.TemporaryDirectory() as tmp:
        proc, port = start_server(binary, Path(tmp) / "cloud.json")
        socks = []
        try:
            before = memory_kib(proc, "VmRSS")
            head = (f"POST /rest/v1/asistencias HTTP/1.1\r\nHost: x\r\napikey: {KEY}\r\n"
                    f"Content-Type: application/json\r\nContent-Length: {cap}\r\n\r\n").encode()
            block = b" " * (1024 * 1024)
            refused = 0
            for _ in range(count):
                sock = socket.create_connection(("127.0.0.1", port), timeout=10)
                sock.sendall(head)
                sent = 0
                try:
                    while sent < cap - len(block):  # one mebibyte short of the cap, then nothing more
                        if select.select([sock], [], [], 0)[0]:
                            break  # answered before the body was read
                        sock.sendall(block)
                        sent += len(block)
                except OSError:
                    pass
                if select.select([sock], [], [], 0.2)[0]:
                    refused += 1
                    sock.close()
                else:
                    socks.append(sock)
            time.sleep(1)
            held = memory_kib(proc, "VmRSS") - before
            start = time.monotonic()
            ended = 0
            for sock in socks:
                left = bound - (time.monotonic() - start)
                if left > 0 and select.select([sock], [], [], left)[0]:
                    ended += 1
            let_go = time.monotonic() - start
            each = held / 1024 / len(socks) if socks else 0
            ends = (f"all let go within {let_go + 1:.0f} s" if ended == len(socks)
                    else f"{len(socks) - ended} still held after {bound + 1:.0f} s")
            print(f"  {count} clients stalled one MiB short of the body cap: {len(socks)} held, {refused} answered "
                  f"before their body; server memory +{held / 1024:.0f} MiB ({each:.0f} MiB each held); {ends}")
        finally:
            for sock in socks:
                sock.close()
            proc.terminate()
            proc.wait(timeout=30)
            proc.stdout.close()


def timed_refreshes(client, token, count):
    times = []
    for _ in range(count):
        start = time.monotonic()
        status, body = client.call("POST", "/auth/v1/token?grant_type=refresh_token",
                                   json.dumps({"refresh_token": token}))
        times.append(time.monotonic() - start)
        if status != 200:
            sys.exit(f"refresh refused: {status} {body[:200]!r}")
        token = json.loads(body)["refresh_token"]
    return token, sorted(times)


def refresh_after_many(server, timeout, many=4000, sample=200):
    with tempfile.TemporaryDirectory() as tmp:
        proc, port = start_server(server, Path(tmp) / "cloud.json")
        try:
            client = Client(port, timeout)
            email = f"sesion.{uuid.uuid4().hex[:8]}@escuela.example.mx"
            status, body = client.call("POST", "/auth/v1/signup", json.dumps({"email": email, "password": "clave-segura-1"}))
            if status != 200:
                sys.exit(f"sign-up refused: {status} {body[:200]!r}")
            token, first = timed_refreshes(client, json.loads(body)["refresh_token"], sample)
            token, _ = timed_refreshes(client, token, many - sample)
            _, after = timed_refreshes(client, token, sample)
        finally:
            proc.terminate()
            proc.wait(timeout=30)
            proc.stdout.close()

    def ms(times, q):
        return times[min(len(times) - 1, int(q * len(times)))] * 1000

    print(f"  refresh of one teacher's session: the first {sample}: median {ms(first, 0.5):.2f} ms, "
          f"worst {ms(first, 1):.2f} ms; after {many:,} refreshes: median {ms(after, 0.5):.2f} ms, "
          f"worst {ms(after, 1):.2f} ms")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("server")
    parser.add_argument("--timeout", type=float, default=300, help="longest wait for one answer")
    parser.add_argument("--readers", default="8", help="reader counts of the phase of writers beside readers")
    parser.add_argument("--stalled", type=int, default=32, help="clients stalled short of the body cap")
    parser.add_argument("--slow-bound", type=float, default=60, help="longest wait in each slow-client phase")
    parser.add_argument("--only-slow", action="store_true", help="the slow-client phases alone")
    parser.add_argument("--only-mixed", action="store_true",
                        help="the phases of writers and sign-ins beside readers alone")
    args = parser.parse_args()
    if args.only_slow:
        return slow_clients(args)
    if args.only_mixed:
        writers_and_sign_ins_beside_readers(args)
        return reader_beside_wrong_passwords(args)
    school_year_phases(args)
    print("busy readers beside writers, data file on disk")
    for count in (int(n) for n in args.readers.split(",")):
        writers_beside_readers(args, count)
    year_beside_readers(args)
    writers_and_sign_ins_beside_readers(args)
    reader_beside_wrong_passwords(args)
    refresh_after_many(args.server, args.timeout)
    slow_clients(args)


def school_year_phases(args):

    with tempfile.TemporaryDirectory() as tmp:
        proc, port = start_server(args.server, Path(tmp) / "cloud.json")
        try:
            client = Client(port, args.timeout)
            token_a, uid_a = sign_up(client, "anual")
            token_b, uid_b = sign_up(client, "vecina")
            own = [dict(r, id="b-" + r["id"], user_id=uid_b) for r in school_year(uid_b, "2026-09-01T08:00:00Z")[:10]]
            status, _ = client.call("POST", upsert_path("asistencias"), json.dumps(own), token_b, UPSERT)
            assert status == 201, status

            def pages(stamp):
                year = school_year(uid_a, stamp)
                return year, [json.dumps(year[i:i + PAGE]).encode() for i in range(0, len(year), PAGE)]

            year, first = pages("2027-07-09T18:00:00.000Z")
            _, again = pages("2027-07-10T18:00:00.000Z")
            whole = json.dumps(school_year(uid_a, "2027-07-11T18:00:00.000Z")).encode()

            stop = multiprocessing.Event()
            out = multiprocessing.Queue()
            watcher = multiprocessing.Process(target=reader, args=(port, token_b, stop, out))
            watcher.start()
            time.sleep(0.3)  # the reader is under way before the first page
            phases = [("upload of the year", upload(client, token_a, first)),
                      ("the same upload again", upload(client, token_a, again)),
                      ("the year in one request", upload(client, token_a, [whole]))]
            time.sleep(0.2)
            stop.set()
            kind, reads = out.get(timeout=args.timeout)
            watcher.join()
            if kind == "error":
                sys.exit("the other teacher's read failed: " + reads)

            client.call("GET", "/rest/v1/asistencias?select=id&limit=1", token=token_a, headers={"Prefer": "count=exact"})
            stored = client.headers["Content-Range"].split("/")[1]
            if stored != str(len(year)):
                sys.exit(f"the teacher holds {stored} rows after the uploads, not {len(year)}")
            print(f"local cloud, {len(year):,} attendance rows ({GROUPS} groups x {STUDENTS} students x {DAYS} days), "
                  f"pages of {PAGE:,}, upsert on id, data file on disk")
            for label, (start, end) in phases:
                during = [e - s for s, e in reads if s < end and e > start]
                slowest = max(during) * 1000 if during else float("nan")
                print(f"  {label:<24} {end - start:8.2f} s   slowest read of the other teacher meanwhile "
                      f"{slowest:8.1f} ms ({len(during)} reads)")
            all_reads = [e - s for s, e in reads]
            print(f"  reads of ten rows by the other teacher: {len(all_reads)}, slowest {max(all_reads) * 1000:.1f} ms")
        finally:
            proc.terminate()
            proc.wait(timeout=30)
            proc.stdout.close()


def slow_clients(args):
    print("local cloud beside slow clients, default limits")
    slow_header_phase(args.server, args.slow_bound)
    unread_answers_phase(args.server, args.slow_bound, 2_000_000, 256)
    unread_answers_phase(args.server, args.slow_bound, 8_000_000, 32)
    stalled_bodies_phase(args.server, args.stalled, args.slow_bound)


if __name__ == "__main__":
    main()
