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

usage: bench_localcloud.py PATH/TO/plumaris-localcloud [--timeout SECONDS] [--readers N,...]
"""
import argparse
import datetime
import http.client
import json
import multiprocessing
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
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


def writers_beside_readers(args, readers_count):
    """One-row POSTs of one teacher while readers page through another's 30,000 rows without pause."""
    with tempfile.TemporaryDirectory() as tmp:
        proc, port = start_server(args.server, Path(tmp) / "cloud.json")
        try:
            client = Client(port, args.timeout)
            token_r, uid_r = sign_up(client, "lectora")
            token_w, uid_w = sign_up(client, "escritora")
            held = school_year(uid_r, "2027-07-09T18:00:00.000Z")[:30000]
            upload(client, token_r, [json.dumps(held[i:i + PAGE]).encode() for i in range(0, len(held), PAGE)])
            readers = start_readers(port, token_r, readers_count, len(held))
            time.sleep(1.0)  # every reader under way
            writes = []
            unanswered = 0
            start = time.monotonic()
            for n in range(30):
                row = {"id": f"w-{n}", "grupo_id": "grupo-w", "alumno_id": "alumno-w", "fecha": "2026-09-01",
                       "estado": "presente", "orden": n, "user_id": uid_w, "updated_at": "2026-09-01T08:00:00Z"}
                writer = Client(port, 60)
                t0 = time.monotonic()
                try:
                    status, answer = writer.call("POST", upsert_path("asistencias"), json.dumps([row]), token_w,
                                                 UPSERT)
                except OSError:  # no answer within 60 s
                    unanswered += 1
                    break
                if status != 201:
                    sys.exit(f"a write was refused: {status} {answer[:200]!r}")
                writes.append(time.monotonic() - t0)
                writer.conn.close()
                if time.monotonic() - start > 60:
                    break
            reads = [e - s for s, e in stop_readers(readers, args.timeout)]
            print(f"  {readers_count} readers of 1,000 of 30,000 rows beside one-row POSTs of another teacher:")
            print("    " + figures("reads ", reads))
            print("    " + figures("writes", writes) +
                  (f", {unanswered} without an answer within 60 s" if unanswered else ""))
            within = not unanswered and writes and max(writes) <= max(reads) + 0.1
            print("    the worst write is " + ("" if within else "NOT ") + "within the slowest read plus 100 ms")
        finally:
            proc.terminate()
            proc.wait(timeout=60)
            proc.stdout.close()


def year_beside_readers(args):
    """The year uploaded three times over in pages, with the rewrites of the data file it causes, beside readers."""
    with tempfile.TemporaryDirectory() as tmp:
        proc, port = start_server(args.server, Path(tmp) / "cloud.json")
        try:
            client = Client(port, args.timeout)
            token_r, uid_r = sign_up(client, "lectora")
            token_w, uid_w = sign_up(client, "anual")
            held = school_year(uid_r, "2027-07-09T18:00:00.000Z")[:30000]
            upload(client, token_r, [json.dumps(held[i:i + PAGE]).encode() for i in range(0, len(held), PAGE)])
            first_journal = journals_in(tmp)
            readers = start_readers(port, token_r, 8, len(held))
            time.sleep(1.0)
            writes = []
            unanswered = 0
            writer = Client(port, 60)
            for stamp in ("2027-07-09T18:00:00.000Z", "2027-07-10T18:00:00.000Z", "2027-07-11T18:00:00.000Z"):
                year = [dict(r, id="w-" + r["id"]) for r in school_year(uid_w, stamp)]
                for i in range(0, len(year), PAGE):
                    body = json.dumps(year[i:i + PAGE]).encode()
                    t0 = time.monotonic()
                    try:
                        status, answer = writer.call("POST", upsert_path("asistencias"), body, token_w, UPSERT)
                    except OSError:  # no answer within 60 s
                        unanswered += 1
                        break
                    if status != 201:
                        sys.exit(f"upload refused: {status} {answer[:300]!r}")
                    writes.append(time.monotonic() - t0)
                if unanswered:
                    break
            time.sleep(0.5)
            rewrites = journals_in(tmp) - first_journal
            reads = [e - s for s, e in stop_readers(readers, args.timeout)]
            print(f"  8 readers beside the year uploaded three times in pages of {PAGE:,} "
                  f"({rewrites} rewrite(s) of the data file):")
            print("    " + figures("reads ", reads))
            print("    " + figures("writes", writes) +
                  (f", {unanswered} without an answer within 60 s" if unanswered else ""))
            within = not unanswered and writes and max(writes) <= max(reads) + 0.1
            print("    the worst write is " + ("" if within else "NOT ") + "within the slowest read plus 100 ms")
        finally:
            proc.terminate()
            proc.wait(timeout=60)
            proc.stdout.close()


def upload(client, token, bodies):
    start = time.monotonic()
    for body in bodies:
        status, answer = client.call("POST", upsert_path("asistencias"), body, token, UPSERT)
        if status != 201:
            sys.exit(f"upload refused: {status} {answer[:300]!r}")
    return start, time.monotonic()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("server")
    parser.add_argument("--timeout", type=float, default=300, help="longest wait for one answer")
    parser.add_argument("--readers", default="8", help="reader counts of the phase of writers beside readers")
    args = parser.parse_args()
    school_year_phases(args)
    print("busy readers beside writers, data file on disk")
    for count in (int(n) for n in args.readers.split(",")):
        writers_beside_readers(args, count)
    year_beside_readers(args)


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


if __name__ == "__main__":
    main()
