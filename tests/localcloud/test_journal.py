#!/usr/bin/env python3
"""plumaris-localcloud's journal: damaged journals at start, a full disk at start, and what the server answers
while a change is written but not yet on disk (a preloaded library holds the server's flushes).

usage: test_journal.py PATH/TO/plumaris-localcloud PATH/TO/flush-gate-library
"""
import errno
import json
import os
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
GATE = None
TABLE = "/rest/v1/centros_trabajo"


class Server(lc.LocalCloud):
    """The fixture's server, with its console read apart: what it says before listening is kept in `said`."""

    def __init__(self, data, *extra, env=None, preexec_fn=None):
        self.data = data
        self.proc = subprocess.Popen([lc.SERVER, "--port", "0", "--anon-key", lc.KEY, "--data", str(data), "--quiet",
                                      *extra], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                     env=env, preexec_fn=preexec_fn)
        first = self.proc.stdout.readline()
        m = re.fullmatch(r"listening on (http://127\.0\.0\.1:\d+)\n", first)
        if not m:
            self.proc.kill()
            raise RuntimeError("unexpected first line: " + first + self.proc.stdout.read() + self.proc.stderr.read())
        self.url = m.group(1)
        self.said = []
        self.reader = threading.Thread(target=lambda: self.said.extend(self.proc.stderr), daemon=True)
        self.reader.start()

    def console(self):
        """What the server said on stderr, once it has stopped."""
        return "".join(self.said)

    def ended(self):
        self.reader.join(timeout=WAIT)
        self.proc.stderr.close()

    def kill(self):
        self.proc.kill()
        self.proc.wait(timeout=WAIT)
        self.proc.stdout.close()
        self.ended()

    def stop(self):
        super().stop()
        self.ended()


def start_fails(data, *extra):
    return subprocess.run([lc.SERVER, "--port", "0", "--anon-key", lc.KEY, "--data", str(data), "--quiet", *extra],
                          capture_output=True, text=True, timeout=WAIT)


def journals(folder):
    return sorted(folder.glob("cloud.json.journal-*"), key=lambda p: int(p.name.rsplit("-", 1)[1]))


class DamagedJournalTest(unittest.TestCase):
    """A journal left by a killed server, then damaged in each way a crash or a disk can leave it."""

    def written(self, tmp):
        """A teacher and six rows, one request each, in one journal beside a data file that lacks them."""
        data = Path(tmp) / "cloud.json"
        cloud = Server(data)
        s = cloud.sign_up("diario")
        token, uid = s["access_token"], s["user"]["id"]
        rows = [lc.centro(uid, zona=f"{n:03}") for n in range(6)]
        for row in rows:
            self.assertEqual(cloud.call("POST", TABLE, [row], token, lc.UPSERT).status, 201)
        cloud.kill()
        [journal] = journals(Path(tmp))
        lines = journal.read_bytes().splitlines(keepends=True)
        # The sign-up's lines come first; the last six are the rows, in order.
        first_row = len(lines) - 6
        self.assertIn(rows[0]["id"].encode(), lines[first_row])
        return data, journal, lines, first_row, token, [r["id"] for r in rows]

    def seen(self, data, token, *extra):
        cloud = Server(data, *extra)
        try:
            got = {r["id"] for r in cloud.call("GET", TABLE + "?select=id", token=token).json}
        finally:
            cloud.stop()
        return got, cloud.console()

    def test_torn_ends_are_dropped_and_said(self):
        cases = [
            # (what, lines of the damaged journal given the original ones and the first row's line, rows kept)
            ("a last line cut short", lambda ls, f: ls + [b'{"table":"centros_trabajo","rows":[[6,{"id"'], 6),
            ("a last line that does not read", lambda ls, f: ls + [b'{"table":"centros_tr\x00\x00\n'], 6),
            ("bytes that never got written, then more of them",
             lambda ls, f: ls + [b"\x00" * 40 + b"\n", b"\x00" * 17], 6),
        ]
        for what, damage, kept in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as tmp:
                data, journal, lines, first, token, rows = self.written(tmp)
                damaged = damage(lines, first)
                journal.write_bytes(b"".join(damaged))
                got, said = self.seen(data, token)
                self.assertEqual(got, set(rows[:kept]))
                self.assertIn(f"ignored the unfinished end of {journal} from line {len(lines) + 1}", said)

    def test_a_torn_end_with_later_journals_after_it(self):
        # A write that failed and could not be cut off: the server went on in a new journal.
        with tempfile.TemporaryDirectory() as tmp:
            data, journal, lines, first, token, rows = self.written(tmp)
            number = int(journal.name.rsplit("-", 1)[1])
            journal.write_bytes(b"".join(lines[:first + 3]) + b'{"table":"centros_trabajo","ro')
            (Path(tmp) / f"cloud.json.journal-{number + 1}").write_bytes(b"".join(lines[first + 3:]))
            got, said = self.seen(data, token)
            self.assertEqual(got, set(rows))
            self.assertIn(f"ignored the unfinished end of {journal} from line {first + 4}", said)

    def test_a_bad_line_before_complete_ones_stops_the_start_and_nothing_is_deleted(self):
        cases = [
            ("a line that does not read", lambda line: b'{"table":"centros_trab\n'),
            ("a line that does not fit", lambda line: b'{"table":"centros_trabajo","delete":[999]}\n'),
        ]
        for what, bad in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as tmp:
                data, journal, lines, first, token, rows = self.written(tmp)
                # Two later journals, as after two restarts that found a full disk.
                number = int(journal.name.rsplit("-", 1)[1])
                damaged = lines[:first + 2] + [bad(lines[first + 2])] + lines[first + 3:first + 4]
                journal.write_bytes(b"".join(damaged))
                later = Path(tmp) / f"cloud.json.journal-{number + 1}"
                later.write_bytes(b"".join(lines[first + 4:]))
                before = {p.name: p.read_bytes() for p in Path(tmp).iterdir() if p.name != "cloud.json.lock"}
                for attempt in range(2):  # the second start finds it as the first did
                    failed = start_fails(data)
                    self.assertEqual(failed.returncode, 2, failed.stdout)
                    self.assertIn(f"{journal}, line {first + 3}", failed.stderr)
                    self.assertIn("--set-aside-damaged-journal", failed.stderr)
                    self.assertEqual({p.name: p.read_bytes() for p in Path(tmp).iterdir()
                                      if p.name != "cloud.json.lock"}, before)
                # Asked to, the server starts without the lines from the bad one on, and keeps them aside.
                got, said = self.seen(data, token, "--set-aside-damaged-journal")
                self.assertEqual(got, set(rows[:2]))
                aside = Path(tmp) / f"cloud.json.damaged-journal-{number}"
                aside_later = Path(tmp) / f"cloud.json.damaged-journal-{number + 1}"
                self.assertEqual(aside.read_bytes(), b"".join(damaged))
                self.assertEqual(aside_later.read_bytes(), before[later.name])
                self.assertIn(f"set aside {journal} as {aside}", said)
                # Later starts leave them where they are.
                got, _ = self.seen(data, token)
                self.assertEqual(got, set(rows[:2]))
                self.assertTrue(aside.exists() and aside_later.exists())

    def test_a_journal_below_the_data_file_is_removed_only_when_it_holds_nothing_unapplied(self):
        with tempfile.TemporaryDirectory() as tmp:
            data, journal, lines, first, token, rows = self.written(tmp)
            number = int(journal.name.rsplit("-", 1)[1])
            got, _ = self.seen(data, token)  # the start-up rewrite takes the journal in and removes it
            self.assertEqual(got, set(rows))
            self.assertEqual(journals(Path(tmp)), [])
            # What an older server left: a journal it read only up to a bad line, and one it read whole.
            damaged = Path(tmp) / f"cloud.json.journal-{number}"
            damaged.write_bytes(b"".join(lines[:first + 1] + [b"{no\n"] + lines[first + 1:]))
            whole = Path(tmp) / f"cloud.json.journal-{number - 1}"
            whole.write_bytes(b"".join(lines[:first]))
            got, said = self.seen(data, token)
            self.assertEqual(got, set(rows))
            self.assertFalse(whole.exists())
            self.assertFalse(damaged.exists())
            aside = Path(tmp) / f"cloud.json.damaged-journal-{number}"
            self.assertEqual(aside.read_bytes(), b"".join(lines[:first + 1] + [b"{no\n"] + lines[first + 1:]))
            self.assertIn(f"set aside {damaged} as {aside}", said)

    def test_help_names_the_option(self):
        out = subprocess.run([lc.SERVER, "--help"], capture_output=True, text=True, timeout=WAIT).stdout
        self.assertIn("--set-aside-damaged-journal", out)


def file_size_limited(limit):
    """A start whose rewrite of the data file fails, so that it goes on in a new journal beside the old ones."""
    def limited():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return limited


class JournalGapTest(unittest.TestCase):
    """Journals written after others that were cut or lost: entries name rows by their place, so a later
    journal must never be applied onto rows it was not written for."""

    def written(self, tmp, torn=False):
        """Three schools, the first deleted, in one journal; two later starts that could not rewrite the data
        file each patch one school in a journal of their own."""
        data = Path(tmp) / "cloud.json"
        cloud = Server(data)
        s = cloud.sign_up("hueco")
        token, uid = s["access_token"], s["user"]["id"]
        rows = [lc.centro(uid, nombre=f"Escuela {n}", zona="001") for n in range(3)]
        for row in rows:
            self.assertEqual(cloud.call("POST", TABLE, [row], token, lc.UPSERT).status, 201)
        self.assertEqual(cloud.call("DELETE", TABLE + f"?id=eq.{rows[0]['id']}", token=token).status, 204)
        cloud.kill()
        if torn:  # a write a kill cut short, never answered
            with open(journals(Path(tmp))[0], "ab") as f:
                f.write(b'{"table":"centros_trabajo","ro')
        for id, change in ((rows[2]["id"], {"nombre": "Escuela 2 parcheada"}), (rows[1]["id"], {"zona": "099"})):
            cloud = Server(data, preexec_fn=file_size_limited(1024))
            self.assertEqual(cloud.call("PATCH", TABLE + f"?id=eq.{id}", change, token).status, 204)
            cloud.kill()
            self.assertIn("cannot rewrite", cloud.console())
        files = journals(Path(tmp))
        self.assertEqual(len(files), 3)
        names = {r["id"]: n for n, r in enumerate(rows)}
        return data, files, token, names

    def seen(self, data, token, *extra):
        cloud = Server(data, *extra)
        try:
            got = cloud.call("GET", TABLE + "?select=id,nombre,zona&order=nombre", token=token).json
        finally:
            cloud.stop()
        return got, cloud.console()

    def test_a_gap_stops_the_start_and_can_be_set_aside(self):
        def cut_last_line(path, keep=0):
            lines = path.read_bytes().splitlines(keepends=True)
            path.write_bytes(b"".join(lines[:-1]) + lines[-1][:keep])

        before_patches = [(0, "Escuela 0", "001"), (1, "Escuela 1", "001"), (2, "Escuela 2", "001")]
        after_first = [(1, "Escuela 1", "001"), (2, "Escuela 2", "001")]
        cases = [
            # (what, damage to the three journals, the first journal of the gap, the journal it continues,
            #  the schools once the journals from the gap on are set aside)
            ("the first journal cut at a line end", lambda a, b, c: cut_last_line(a), 1, 0, before_patches),
            ("the first journal cut mid-line", lambda a, b, c: cut_last_line(a, 20), 1, 0, before_patches),
            ("the middle journal missing", lambda a, b, c: b.unlink(), 2, 1, after_first),
            ("the middle journal cut to its first line", lambda a, b, c: cut_last_line(b), 2, 1, after_first),
        ]
        for what, damage, gap, continued, kept in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as tmp:
                data, files, token, names = self.written(tmp)
                damage(*files)
                before = {p.name: p.read_bytes() for p in Path(tmp).iterdir() if p.name != "cloud.json.lock"}
                for attempt in range(2):  # the second start finds it as the first did
                    failed = start_fails(data)
                    self.assertEqual(failed.returncode, 2, failed.stdout)
                    self.assertIn(f"{files[gap]} continues {files[continued]}", failed.stderr)
                    self.assertIn("--set-aside-damaged-journal", failed.stderr)
                    self.assertNotIn("never answered", failed.stderr)
                    self.assertEqual({p.name: p.read_bytes() for p in Path(tmp).iterdir()
                                      if p.name != "cloud.json.lock"}, before)
                got, said = self.seen(data, token, "--set-aside-damaged-journal")
                self.assertEqual([(names[r["id"]], r["nombre"], r["zona"]) for r in got], kept)
                for later in files[gap:]:
                    number = later.name.rsplit("-", 1)[1]
                    aside = Path(tmp) / f"cloud.json.damaged-journal-{number}"
                    self.assertEqual(aside.read_bytes(), before[later.name])
                    self.assertIn(f"set aside {later} as {aside}", said)
                got, _ = self.seen(data, token)
                self.assertEqual([(names[r["id"]], r["nombre"], r["zona"]) for r in got], kept)

    def test_what_is_not_a_gap_replays(self):
        def older_server(data, files):
            # What a server before the journals' first lines wrote: the same changes, without the marks.
            stored = json.loads(data.read_text())
            stored.pop("holds", None)
            data.write_text(json.dumps(stored))
            for path in files:
                lines = path.read_bytes().splitlines(keepends=True)
                path.write_bytes(b"".join(line for line in lines if not line.startswith(b'{"continues":')))

        cases = [
            # (what, torn end of the first journal, change to the files, said at start)
            ("a torn end the next start left out", True, None, "ignored the unfinished end of"),
            ("journals and a data file of an older server", False, older_server, None),
        ]
        for what, torn, change, said_at_start in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as tmp:
                data, files, token, names = self.written(tmp, torn)
                if change:
                    change(data, files)
                got, said = self.seen(data, token)
                self.assertEqual([(names[r["id"]], r["nombre"], r["zona"]) for r in got],
                                 [(1, "Escuela 1", "099"), (2, "Escuela 2 parcheada", "001")])
                if said_at_start:
                    self.assertIn(f"{said_at_start} {files[0]}", said)
                self.assertEqual(journals(Path(tmp)), [])  # taken into the data file at start


class NonFiniteNumberTest(unittest.TestCase):
    def test_nan_and_infinities_survive_the_journal_and_the_data_file(self):
        with tempfile.TemporaryDirectory() as tmp:
            data = Path(tmp) / "cloud.json"
            cloud = Server(data)
            s = cloud.sign_up("infinita")
            token, uid = s["access_token"], s["user"]["id"]
            # (sent, read back) in the double column, and the same text in a text column, which stays text.
            cases = [("NaN", "NaN"), ("Infinity", "Infinity"), ("-Infinity", "-Infinity"), ("-inf", "-Infinity"),
                     (8.5, 8.5)]
            rows = [{"id": f"cal-{n}", "evidencia_id": "ev", "alumno_id": "al", "valor": sent, "observacion": str(sent),
                     "user_id": uid} for n, (sent, _) in enumerate(cases)]
            self.assertEqual(cloud.call("POST", "/rest/v1/calificaciones", rows, token, lc.UPSERT).status, 201)
            want = [{"id": f"cal-{n}", "valor": back, "observacion": str(sent)} for n, (sent, back) in enumerate(cases)]
            query = "/rest/v1/calificaciones?select=id,valor,observacion&order=id"
            try:
                for restart in ("kill", "stop"):  # the journal replayed, then the data file the start wrote
                    self.assertEqual(cloud.call("GET", query, token=token).json, want, restart)
                    if restart == "kill":
                        cloud.kill()
                    else:
                        cloud.stop()
                    cloud = Server(data)
                self.assertEqual(cloud.call("GET", query, token=token).json, want)
                # Still numbers to filters and orders: NaN above every number, as in the database.
                got = cloud.call("GET", "/rest/v1/calificaciones?select=id&valor=gt.100&order=valor.desc",
                                 token=token).json
                self.assertEqual([r["id"] for r in got], ["cal-0", "cal-1"])
            finally:
                cloud.stop()


class BackgroundRewriteTest(unittest.TestCase):
    def test_the_rewrite_made_from_the_files_holds_every_answered_row(self):
        # Past 16 MiB of journal the data file is rewritten from the data file and the journals themselves,
        # while pages go on; killed after that, the server has the last answered version of every row.
        with tempfile.TemporaryDirectory() as tmp:
            data = Path(tmp) / "cloud.json"
            cloud = Server(data)
            s = cloud.sign_up("anual")
            token, uid = s["access_token"], s["user"]["id"]
            ids = [f"asis-{n}" for n in range(20000)]
            last = {}
            nan = {"id": "cal-nan", "evidencia_id": "ev", "alumno_id": "al", "valor": "NaN", "user_id": uid}
            self.assertEqual(cloud.call("POST", "/rest/v1/calificaciones", [nan], token, lc.UPSERT).status, 201)
            try:
                start = json.loads(data.read_text())["journal"]
                for turn in range(12):
                    for first in range(0, len(ids), 4000):
                        page = [{"id": i, "grupo_id": "g", "alumno_id": i, "fecha": "2026-09-01",
                                 "estado": f"pase-{turn}", "user_id": uid} for i in ids[first:first + 4000]]
                        r = cloud.call("POST", "/rest/v1/asistencias?on_conflict=id", page, token,
                                       {"Prefer": "resolution=merge-duplicates"})
                        self.assertEqual(r.status, 201, r.raw)
                        last.update({x["id"]: x["estado"] for x in page})
                    if turn >= 3 and json.loads(data.read_text())["journal"] > start:
                        break
                self.assertGreater(json.loads(data.read_text())["journal"], start, "no rewrite happened")
                gone = ids[:10]
                self.assertEqual(cloud.call("DELETE", f"/rest/v1/asistencias?id=in.({','.join(gone)})",
                                            token=token).status, 204)
                for i in gone:
                    del last[i]
            finally:
                cloud.kill()
            cloud = Server(data)
            try:
                stored = {}
                for offset in range(0, len(ids), 1000):
                    page = cloud.call("GET", f"/rest/v1/asistencias?select=id,estado&order=id&offset={offset}",
                                      token=token)
                    stored.update({r["id"]: r["estado"] for r in page.json})
                self.assertEqual(stored, last)
                self.assertEqual(cloud.call("GET", "/rest/v1/calificaciones?select=valor", token=token).json,
                                 [{"valor": "NaN"}])
            finally:
                cloud.stop()


class FullDiskAtStartTest(unittest.TestCase):
    """A server whose data file is whole starts on a full disk: it serves, and refuses changes until there is
    room. On a small tmpfs where mounting works, else under a file-size limit."""

    def prepare(self, data):
        cloud = Server(data)
        s = cloud.sign_up("llena")
        token, uid = s["access_token"], s["user"]["id"]
        rows = [lc.centro(uid, zona=f"{n:03}") for n in range(3)]
        self.assertEqual(cloud.call("POST", TABLE, rows, token, lc.UPSERT).status, 201)
        cloud.stop()
        return token, uid, {r["id"] for r in rows}

    def check_serving(self, cloud, token, uid, rows):
        got = cloud.call("GET", TABLE + "?select=id", token=token)
        self.assertEqual((got.status, {r["id"] for r in got.json}), (200, rows))
        # Rows enough for a journal line past the file-size limit too.
        refused = cloud.call("POST", TABLE, [lc.centro(uid) for _ in range(8)], token, lc.UPSERT)
        self.assertEqual((refused.status, refused.json["code"]), (503, "53100"))
        got = cloud.call("GET", TABLE + "?select=id", token=token)
        self.assertEqual({r["id"] for r in got.json}, rows)

    def test_on_a_full_tmpfs(self):
        with tempfile.TemporaryDirectory() as tmp:
            mount = Path(tmp) / "disco"
            mount.mkdir()
            done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2m", "tmpfs", str(mount)],
                                  capture_output=True, text=True)
            if done.returncode != 0:
                self.skipTest("no tmpfs can be mounted here (" + done.stderr.strip() +
                              "); the file-size limit test covers the full disk")
            try:
                data = mount / "cloud.json"
                token, uid, rows = self.prepare(data)
                filler = mount / "relleno"
                with open(filler, "wb", buffering=0) as f:
                    try:
                        while True:
                            f.write(b"\0" * 65536)
                    except OSError as e:
                        self.assertEqual(e.errno, errno.ENOSPC)
                    # What the last writes could still squeeze in.
                    try:
                        while True:
                            f.write(b"\0" * 512)
                    except OSError:
                        pass
                cloud = Server(data)
                try:
                    self.check_serving(cloud, token, uid, rows)
                    filler.unlink()
                    added = lc.centro(uid)
                    self.assertEqual(cloud.call("POST", TABLE, [added], token, lc.UPSERT).status, 201)
                    rows.add(added["id"])
                finally:
                    cloud.kill()
                self.assertIn("cannot rewrite", cloud.console())
                cloud = Server(data)
                try:
                    got = cloud.call("GET", TABLE + "?select=id", token=token)
                    self.assertEqual({r["id"] for r in got.json}, rows)
                finally:
                    cloud.stop()
            finally:
                subprocess.run(["umount", str(mount)], capture_output=True)

    def test_under_a_file_size_limit(self):
        with tempfile.TemporaryDirectory() as tmp:
            data = Path(tmp) / "cloud.json"
            token, uid, rows = self.prepare(data)
            size = data.stat().st_size
            self.assertGreater(size, 2048)
            cloud = Server(data, preexec_fn=file_size_limited(1024))
            try:
                self.check_serving(cloud, token, uid, rows)
            finally:
                cloud.kill()
            self.assertIn("cannot rewrite", cloud.console())
            self.assertEqual(data.stat().st_size, size)


class UnflushedChangeTest(unittest.TestCase):
    """While a change is written but its flush is held, nobody who may see it hears of it."""

    def test_answers_wait_for_the_disk_up_to_what_they_saw(self):
        if not GATE:
            self.skipTest("no flush gate library given")
        with tempfile.TemporaryDirectory() as tmp:
            gate = Path(tmp) / "gate"
            gate.mkdir()
            env = dict(os.environ, LD_PRELOAD=GATE, LOCALCLOUD_FLUSH_GATE=str(gate))
            cloud = Server(Path(tmp) / "cloud.json", env=env)
            try:
                a = cloud.sign_up("escribe")
                b = cloud.sign_up("vecina")
                token_a, uid_a, token_b, uid_b = a["access_token"], a["user"]["id"], b["access_token"], b["user"]["id"]
                mine_b = lc.centro(uid_b)
                self.assertEqual(cloud.call("POST", TABLE, [mine_b], token_b, lc.UPSERT).status, 201)
                row = lc.centro(uid_a)
                (gate / "closed").touch()
                answers = {}

                def ask(name, *args, **kwargs):
                    def run():
                        answers[name] = cloud.call(*args, **kwargs)
                    t = threading.Thread(target=run)
                    t.start()
                    return t

                writer = ask("writer", "POST", TABLE, [row], token_a, lc.UPSERT)
                deadline = time.monotonic() + WAIT
                while not (gate / "held").exists() and time.monotonic() < deadline:
                    time.sleep(0.01)
                self.assertTrue((gate / "held").exists(), "the write never reached its flush")
                waiting = [
                    ask("own read", "GET", TABLE + "?select=id", token=token_a),
                    ask("same row, duplicates ignored", "POST", TABLE, [row], token_a,
                        {"Prefer": "resolution=ignore-duplicates"}),
                    ask("an update that changes nothing", "PATCH", TABLE + "?zona=eq.nadie", {"zona": "001"},
                        token_a),
                    # Another teacher's row under the same id: refused once the stored row is looked at.
                    ask("a refused write", "POST", TABLE, [dict(mine_b, user_id=uid_a)], token_a, lc.UPSERT),
                ]
                # Another teacher's read does not wait for that flush, though the flush holds its mutex.
                other = cloud.call("GET", TABLE + "?select=id", token=token_b)
                self.assertEqual((other.status, other.json), (200, [{"id": mine_b["id"]}]))
                for t in waiting + [writer]:
                    t.join(timeout=0.5)
                self.assertEqual(answers, {}, "answered before the change was on disk")
                (gate / "closed").unlink()
                for t in waiting + [writer]:
                    t.join(timeout=WAIT)
                self.assertEqual(answers["writer"].status, 201)
                self.assertEqual(answers["own read"].json, [{"id": row["id"]}])
                self.assertEqual(answers["same row, duplicates ignored"].status, 201)
                self.assertEqual(answers["an update that changes nothing"].status, 204)
                self.assertEqual(answers["a refused write"].status, 403)
            finally:
                if (gate / "closed").exists():
                    (gate / "closed").unlink()
                cloud.stop()


if __name__ == "__main__":
    lc.SERVER = sys.argv.pop(1)
    GATE = sys.argv.pop(1) if len(sys.argv) > 1 and not sys.argv[1].startswith("-") else None
    unittest.main(verbosity=2)
