#!/usr/bin/env python3
"""plumaris-localcloud over a real socket: the access rule and its 42501 refusal, answers in the service's
forms, paging past the row cap, PKCE, refresh rotation, the recovery mail, storage rules and persistence.

usage: test_localcloud.py PATH/TO/plumaris-localcloud
"""
import base64
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

# When a request, a socket or a process is given up: it only bounds a wait that ends as soon as the answer
# comes, so it is set for a machine loaded several times over.
WAIT = 60
import urllib.error
import urllib.parse
import urllib.request
import uuid
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SAMPLES = ROOT / "localcloud" / "samples"
SERVER = None
KEY = "test-anon-key"


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None


OPENER = urllib.request.build_opener(NoRedirect)


class Reply:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers
        self.raw = body
        try:
            self.json = json.loads(body) if body else None
        except ValueError:
            self.json = None


class LocalCloud:
    def __init__(self, data, *extra):
        self.data = data
        self.proc = subprocess.Popen([SERVER, "--port", "0", "--anon-key", KEY, "--data", str(data), "--quiet", *extra],
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        first = self.proc.stdout.readline()
        while first.startswith(("removed ", "ignored ")):  # what a killed server left, cleaned up first
            first = self.proc.stdout.readline()
        m = re.fullmatch(r"listening on (http://127\.0\.0\.1:\d+)\n", first)
        if not m:
            self.proc.kill()
            raise RuntimeError("unexpected first line: " + first + self.proc.stdout.read())
        self.url = m.group(1)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=WAIT)
        self.proc.stdout.close()

    def call(self, method, path, body=None, token=None, headers=None, raw=None, key=KEY):
        h = {"apikey": key} if key else {}
        if token:
            h["Authorization"] = "Bearer " + token
        data = raw
        if body is not None:
            data = json.dumps(body).encode()
            h["Content-Type"] = "application/json"
        h.update(headers or {})
        req = urllib.request.Request(self.url + path, data=data, method=method, headers=h)
        try:
            with OPENER.open(req, timeout=WAIT) as r:
                return Reply(r.status, r.headers, r.read().decode())
        except urllib.error.HTTPError as e:
            return Reply(e.code, e.headers, e.read().decode())

    def sign_up(self, name="docente"):
        email = f"{name}.{uuid.uuid4().hex[:8]}@escuela.example.mx"
        r = self.call("POST", "/auth/v1/signup", {"email": email, "password": "clave-segura-1"})
        assert r.status == 200, r.raw
        return r.json


def challenge_of(verifier):
    return base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).rstrip(b"=").decode()


def centro(owner, **changes):
    row = {"id": str(uuid.uuid4()), "nombre": "Esc. Sec. Tv. 12", "clave": None, "sector": None, "zona": "003",
           "comunidad": "Chetumal", "is_deleted": False, "user_id": owner, "updated_at": "2026-03-05T16:20:00.123Z"}
    row.update(changes)
    return row


UPSERT = {"Prefer": "resolution=merge-duplicates,return=representation"}


class LocalCloudTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        data = Path(cls.tmp.name) / "cloud.json"
        subprocess.run([SERVER, "--data", str(data), "--load-only",
                        "--load-calendar", str(SAMPLES / "calendario-quintana-roo-2026-2027.json"),
                        "--load-videoteca", str(SAMPLES / "videoteca_completa.json")], check=True,
                       capture_output=True)
        cls.cloud = LocalCloud(data, "--max-rows", "5")

    @classmethod
    def tearDownClass(cls):
        cls.cloud.stop()
        cls.tmp.cleanup()

    def test_api_key_is_required(self):
        self.assertEqual(self.cloud.call("GET", "/rest/v1/grupos", key=None).status, 401)
        wrong = self.cloud.call("GET", "/rest/v1/grupos", key="otra")
        self.assertEqual((wrong.status, wrong.json["message"]), (401, "Invalid API key"))

    def test_hostile_input_is_refused_without_a_crash(self):
        token = self.cloud.sign_up("hostil")["access_token"]
        deep = b"[" * 100000 + b"]" * 100000
        cases = [
            ("bearer token without two dots", "GET", "/rest/v1/grupos", None, {"Authorization": "Bearer a.b"}, 401),
            ("sign-up data nested 100,000 deep", "POST", "/auth/v1/signup",
             b'{"email":"x@y.mx","password":"clave-segura-1","data":' + deep + b"}", None, 400),
            ("user update nested 100,000 deep", "PUT", "/auth/v1/user", b'{"data":' + deep + b"}",
             {"Authorization": "Bearer " + token}, 400),
            ("row nested 100,000 deep", "POST", "/rest/v1/centros_trabajo", deep,
             {"Authorization": "Bearer " + token}, 400),
        ]
        for label, method, path, raw, headers, status in cases:
            with self.subTest(label):
                h = dict(headers or {})
                if raw is not None:
                    h["Content-Type"] = "application/json"
                self.assertEqual(self.cloud.call(method, path, headers=h, raw=raw).status, status)
        # A chunked body whose trailer never ends is cut off at the header cap: past 64 KiB the server
        # answers 431 or drops the connection, where it used to keep reading without end.
        import socket
        host, port = self.cloud.url.split("//")[1].split(":")
        with socket.create_connection((host, int(port)), timeout=WAIT) as sock:
            ended = False
            try:
                sock.sendall(b"POST /rest/v1/grupos HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nX-T: ")
                for _ in range(20):
                    sock.sendall(b"a" * 4096)
                answer = sock.recv(64)
                ended = answer == b"" or answer.startswith(b"HTTP/1.1 431")
            except (BrokenPipeError, ConnectionResetError):
                ended = True
            self.assertTrue(ended)
        # Still answering.
        self.assertEqual(self.cloud.call("GET", "/auth/v1/health").status, 200)

    def test_access_rule_and_refusals(self):
        a = self.cloud.sign_up("a")
        b = self.cloud.sign_up("b")
        ta, tb, ida, idb = a["access_token"], b["access_token"], a["user"]["id"], b["user"]["id"]
        row = centro(ida)
        self.assertEqual(self.cloud.call("POST", "/rest/v1/centros_trabajo", [row], ta, UPSERT).status, 201)
        self.assertEqual(self.cloud.call("GET", "/rest/v1/centros_trabajo?select=id", token=tb).json, [])
        self.assertEqual(self.cloud.call("GET", "/rest/v1/centros_trabajo?select=id", token=ta).json, [{"id": row["id"]}])

        def refused(rows, token, using):
            return (403, {"code": "42501", "details": None, "hint": None,
                          "message": "new row violates row-level security policy " + ("(USING expression) " if using else "")
                                     + 'for table "centros_trabajo"'})
        cases = [
            ("takeover of another teacher's row", [dict(row, user_id=idb, nombre="Ajena")], tb, True),
            ("upsert naming the other owner", [dict(row, nombre="Ajena")], tb, False),
            ("insert for another teacher", [centro(ida)], tb, False),
        ]
        for label, rows, token, using in cases:
            with self.subTest(label):
                r = self.cloud.call("POST", "/rest/v1/centros_trabajo", rows, token, UPSERT)
                self.assertEqual((r.status, r.json), refused(rows, token, using))
        anon = self.cloud.call("POST", "/rest/v1/centros_trabajo", [centro(ida)], KEY)
        self.assertEqual((anon.status, anon.json["code"]), (401, "42501"))
        # Updates and deletes of rows one may not see change nothing.
        where = "?id=eq." + row["id"]
        self.assertEqual(self.cloud.call("PATCH", "/rest/v1/centros_trabajo" + where, {"nombre": "X"}, tb).status, 204)
        self.assertEqual(self.cloud.call("DELETE", "/rest/v1/centros_trabajo" + where, token=tb).status, 204)
        self.assertEqual(self.cloud.call("GET", "/rest/v1/centros_trabajo" + where + "&select=nombre", token=ta).json,
                         [{"nombre": "Esc. Sec. Tv. 12"}])

        # Both read the state calendar; a school calendar the administrator put in without owner is refused.
        for token in (ta, tb):
            r = self.cloud.call("GET", "/rest/v1/calendarios_escolares?select=estado_republica&user_id=is.null", token=token)
            self.assertEqual(r.json, [{"estado_republica": "Quintana Roo"}])
        self.assertEqual(self.cloud.call("GET", "/rest/v1/calendarios_escolares", token=KEY).json, [])

        unknown = self.cloud.call("GET", "/rest/v1/escuelas", token=ta)
        self.assertEqual((unknown.status, unknown.json["code"]), (404, "PGRST205"))
        profile = {"user_id": ida, "nombres": "Lucía", "genero": "femenino"}
        self.assertEqual(self.cloud.call("POST", "/rest/v1/perfiles_maestros", profile, ta).status, 201)
        dup = self.cloud.call("POST", "/rest/v1/perfiles_maestros", profile, ta)
        self.assertEqual((dup.status, dup.json["code"]), (409, "23505"))
        one = self.cloud.call("GET", f"/rest/v1/perfiles_maestros?select=nombres&user_id=eq.{ida}", token=ta,
                              headers={"Accept": "application/vnd.pgrst.object+json"})
        self.assertEqual(one.json, {"nombres": "Lucía"})
        none = self.cloud.call("GET", f"/rest/v1/perfiles_maestros?user_id=eq.{idb}", token=tb,
                               headers={"Accept": "application/vnd.pgrst.object+json"})
        self.assertEqual((none.status, none.json["code"]), (406, "PGRST116"))

    def test_values_come_back_as_the_database_gives_them(self):
        s = self.cloud.sign_up("formas")
        token, uid = s["access_token"], s["user"]["id"]
        cases = [
            ("calificaciones", {"valor": 8.0}, '"valor":8,'),
            ("calificaciones", {"valor": 9.25}, '"valor":9.25,'),
            ("asistencias", {"fecha": "2026-03-05"}, '"fecha":"2026-03-05",'),
            ("evidencias", {"fecha_creacion": "2026-03-05T10:30:00.000"}, '"fecha_creacion":"2026-03-05T10:30:00",'),
            ("rasgos_evaluacion", {"deleted_at": "2026-01-10T08:00:00.120500"},
             '"deleted_at":"2026-01-10T08:00:00.1205",'),
            ("alumnos", {"updated_at": "2026-03-05T10:00:00-06:00"}, '"updated_at":"2026-03-05T16:00:00+00:00"'),
            ("calendarios_escolares",
             {"eventos_especiales": [{"fecha": "2026-10-02", "tipo": "excepcion", "motivo": "Lluvias"}]},
             '"eventos_especiales":[{"fecha":"2026-10-02","tipo":"excepcion","motivo":"Lluvias"}],'),
        ]
        for table, values, fragment in cases:
            with self.subTest(table=table, values=values):
                row = dict({"id": str(uuid.uuid4()), "user_id": uid}, **values)
                if table == "calendarios_escolares":
                    row["centro_trabajo_id"] = "ct-1"
                r = self.cloud.call("POST", f"/rest/v1/{table}", [row], token, UPSERT)
                self.assertEqual(r.status, 201, r.raw)
                self.assertIn(fragment, r.raw)
                self.assertIn(fragment, self.cloud.call("GET", f"/rest/v1/{table}?id=eq.{row['id']}", token=token).raw)
        refused = [
            ("alumnos", {"edad": 12.0}, "22P02"),
            ("evidencias", {"trimestre": "dos"}, "22P02"),
            ("asistencias", {"fecha": "2026-02-30"}, "22008"),
            ("asistencias", {"nada": 1}, "PGRST204"),
        ]
        for table, values, code in refused:
            with self.subTest(table=table, values=values):
                r = self.cloud.call("POST", f"/rest/v1/{table}", [dict({"id": str(uuid.uuid4()), "user_id": uid}, **values)],
                                    token, UPSERT)
                self.assertEqual((r.status, r.json["code"]), (400, code))

    def test_filters(self):
        s = self.cloud.sign_up("filtros")
        token, uid = s["access_token"], s["user"]["id"]
        rows = [
            {"id": "a1", "grupo_id": "g1", "apellido_paterno": "Canul", "nombres": "Ana", "edad": 12, "curp": None},
            {"id": "a2", "grupo_id": "g1", "apellido_paterno": "Pérez, Chan", "nombres": "Luis", "edad": 13, "curp": "X"},
            {"id": "a3", "grupo_id": "g2", "apellido_paterno": "canul", "nombres": "Eva", "edad": None, "curp": None},
        ]
        for r in rows:
            r["user_id"] = uid
        self.assertEqual(self.cloud.call("POST", "/rest/v1/alumnos", rows, token, UPSERT).status, 201)
        cases = [
            ("grupo_id=eq.g1", ["a1", "a2"]),
            ("grupo_id=neq.g1", ["a3"]),
            ("edad=gte.13", ["a2"]),
            ("edad=lt.13", ["a1"]),                      # a null age matches no comparison
            ("edad=not.lt.13", ["a2"]),
            ("edad=is.null", ["a3"]),
            ("curp=not.is.null", ["a2"]),
            ('apellido_paterno=in.("Pérez, Chan",Canul)', ["a1", "a2"]),
            ("apellido_paterno=like.Ca*", ["a1"]),
            ("apellido_paterno=ilike.CA%25", ["a1", "a3"]),
            ("nombres=like._va", ["a3"]),
            ("grupo_id=eq.g1&edad=gt.12", ["a2"]),
        ]
        for query, expected in cases:
            with self.subTest(query):
                r = self.cloud.call("GET", "/rest/v1/alumnos?select=id&order=id&" + urllib.parse.quote(query, safe="=&%*"),
                                    token=token)
                self.assertEqual([x["id"] for x in r.json], expected, r.raw)
        for query, code in [("edad=eq.doce", "22P02"), ("edad=between.1", "PGRST100"), ("talla=eq.1", "42703")]:
            with self.subTest(query):
                r = self.cloud.call("GET", "/rest/v1/alumnos?" + query, token=token)
                self.assertEqual((r.status, r.json["code"]), (400, code))

    def test_paging_past_the_row_cap_in_a_stable_order(self):
        s = self.cloud.sign_up("paginas")
        token, uid = s["access_token"], s["user"]["id"]
        ids = [str(uuid.uuid4()) for _ in range(12)]
        rows = [{"id": i, "grupo_id": "g", "alumno_id": "a", "fecha": "2026-03-05", "estado": "presente",
                 "user_id": uid} for i in ids]
        self.assertEqual(self.cloud.call("POST", "/rest/v1/asistencias", rows, token, UPSERT).status, 201)
        capped = self.cloud.call("GET", "/rest/v1/asistencias?select=id&order=id.asc", token=token)
        self.assertEqual((len(capped.json), capped.headers["Content-Range"]), (5, "0-4/*"))
        seen = []
        for first in range(0, 15, 5):
            page = self.cloud.call("GET", "/rest/v1/asistencias?select=id&order=id.asc", token=token,
                                   headers={"Range": f"{first}-{first + 9}", "Prefer": "count=exact"})
            seen += [r["id"] for r in page.json]
            expected_end = min(first + 4, 11)
            self.assertEqual(page.headers["Content-Range"], f"{first}-{expected_end}/12")
            self.assertEqual(page.status, 206)
        self.assertEqual(seen, sorted(ids))
        by_offset = self.cloud.call("GET", "/rest/v1/asistencias?select=id&order=id.desc&limit=3&offset=10", token=token)
        self.assertEqual([r["id"] for r in by_offset.json], sorted(ids, reverse=True)[10:])

    def test_random_requests_never_cross_teachers(self):
        # Teacher A sends random requests (tables, methods, filters, owners, orden, forged tokens); B only
        # reads. The server never fails, B's rows stay exactly as they were, and nobody sees or owns rows of
        # the other. PLUMARIS_RANDOM_REQUESTS sets how many (default 1500).
        import random
        rng = random.Random(1216)
        count = int(os.environ.get("PLUMARIS_RANDOM_REQUESTS", "1500"))
        a, b = self.cloud.sign_up("azar-a"), self.cloud.sign_up("azar-b")
        ta, tb, ida, idb = a["access_token"], b["access_token"], a["user"]["id"], b["user"]["id"]
        tables = ["centros_trabajo", "grupos", "alumnos", "asistencias", "evidencias", "calificaciones",
                  "rasgos_evaluacion", "calendarios_escolares", "perfiles_maestros"]
        b_rows = [centro(idb, orden=i) for i in range(3)]
        self.assertEqual(self.cloud.call("POST", "/rest/v1/centros_trabajo", b_rows, tb, UPSERT).status, 201)

        def snapshot(token):
            out = {}
            for t in tables:
                r = self.cloud.call("GET", f"/rest/v1/{t}?select=*&order=id", token=token)
                self.assertEqual(r.status, 200, r.raw)
                out[t] = r.json
            return out
        before = snapshot(tb)

        def b64(obj):
            return base64.urlsafe_b64encode(json.dumps(obj).encode()).rstrip(b"=").decode()
        head, payload, sig = ta.split(".")
        claims = json.loads(base64.urlsafe_b64decode(payload + "=" * (-len(payload) % 4)))
        forged = [
            b64({"alg": "none", "typ": "JWT"}) + "." + b64(dict(claims, sub=idb)) + ".",
            head + "." + b64(dict(claims, sub=idb)) + "." + sig,  # B's id under A's signature
            head + "." + payload + "." + sig[:-2] + ("AA" if not sig.endswith("AA") else "BB"),
            tb.split(".")[0] + "." + payload + "." + tb.split(".")[2],
            "", "a.b.c", "Bearer", KEY + "x",
        ]
        ids = [r["id"] for r in b_rows] + [str(uuid.uuid4()) for _ in range(3)]
        values = [idb, ida, "null", "1", "-1", "9223372036854775808", "a,b", "(x)", "*", "%00", "' or 1=1 --",
                  "eq." + idb, "\\"]
        filters = ["user_id=eq.{v}", "id=eq.{v}", "id=in.({v})", "or=(user_id.eq.{v},id.eq.{v})",
                   "orden=gt.{v}", "user_id=is.null", "select={v}", "order={v}", "limit={v}", "offset={v}",
                   "nombre=like.*{v}*", "and=(id.neq.{v})"]
        for n in range(count):
            table = rng.choice(tables + ["escuelas", "../auth", "centros_trabajo/../grupos"])
            method = rng.choice(["GET", "GET", "POST", "PATCH", "DELETE", "HEAD"])
            query = "&".join(rng.choice(filters).format(v=urllib.parse.quote(rng.choice(values + ids), safe=""))
                             for _ in range(rng.randint(0, 3)))
            token = rng.choice([ta, ta, ta, KEY] + forged)
            body = None
            if method in ("POST", "PATCH"):
                row = dict(centro(rng.choice([ida, idb, None, "x"]), orden=rng.choice([None, 0, n, -5, "uno", 2**70])))
                if rng.random() < 0.3:
                    row["id"] = rng.choice(ids)
                for key in rng.sample(list(row), rng.randint(0, 3)):
                    row[key] = rng.choice([None, "", [], {}, 1.5, True, "x" * 300])
                body = [row] if method == "POST" and rng.random() < 0.7 else row
            headers = {"Prefer": rng.choice(["", "resolution=merge-duplicates", "missing=default,return=representation",
                                             "count=exact", "resolution=ignore-duplicates"])}
            r = self.cloud.call(method, f"/rest/v1/{table}" + (f"?{query}" if query else ""), body, token, headers)
            with self.subTest(n=n):
                self.assertLess(r.status, 500, (method, table, query, r.raw[:300]))
                if r.status < 300 and isinstance(r.json, list):
                    owners = {row.get("user_id") for row in r.json if isinstance(row, dict)}
                    self.assertNotIn(idb, owners, (method, table, query, token[:12]))
        self.assertEqual(self.cloud.call("GET", "/auth/v1/health").status, 200)
        self.assertEqual(snapshot(tb), before)
        for t, rows in snapshot(ta).items():
            state_calendars = {None} if t == "calendarios_escolares" else set()  # they belong to nobody
            self.assertEqual({row["user_id"] for row in rows} - {ida} - state_calendars, set(), t)

    def test_unique_keys_follow_every_change(self):
        # The keys are looked up, not scanned: after inserts, updates, deletes and refused requests each key
        # still leads to its one row, and a refusal is the database's own.
        s = self.cloud.sign_up("claves")
        token, uid = s["access_token"], s["user"]["id"]
        table = "/rest/v1/asistencias"

        def row(i, estado="presente"):
            return {"id": f"k-{uid[:8]}-{i}", "grupo_id": "g", "alumno_id": "a", "fecha": "2026-03-05",
                    "estado": estado, "user_id": uid}

        def stored():  # in pages: this server answers five rows at most
            out = {}
            for offset in range(0, 20, 5):
                r = self.cloud.call("GET", f"{table}?select=id,estado&order=id&offset={offset}", token=token)
                out.update({x["id"]: x["estado"] for x in r.json})
            return out

        def duplicate(key, constraint, column, value):
            return (409, {"code": "23505", "details": f"Key ({column})=({value}) already exists.", "hint": None,
                          "message": f'duplicate key value violates unique constraint "{constraint}"'})

        def send(method, rows=None, query="", headers=None):
            r = self.cloud.call(method, table + query, rows, token, headers)
            return r.status, r.json

        self.assertEqual(send("POST", [row(i) for i in range(1, 5)], headers=UPSERT)[0], 201)
        self.assertEqual(send("DELETE", query=f"?id=eq.{row(2)['id']}")[0], 204)
        steps = [
            # The rows after the deleted one moved up: the upsert still finds its own row.
            ("upsert after a delete", "POST", [row(4, "falta")], "", UPSERT, 201),
            ("a deleted key is free", "POST", [row(2)], "", None, 201),
            ("an id changed by an update", "PATCH", {"id": row(9)["id"]}, f"?id=eq.{row(1)['id']}", None, 204),
            ("its old id is free", "POST", [row(1)], "", None, 201),
            ("its new id is taken", "POST", [row(9)], "", None,
             duplicate("id", "asistencias_pkey", "id", row(9)["id"])),
            # Refused on its last row: the new row before it is gone again, its key with it.
            ("a row sent twice", "POST", [row(5), row(3, "falta"), row(5)], "", UPSERT, 400),
            ("a key of a refused request is free", "POST", [row(5)], "", None, 201),
            # Two rows given one id by one update: the second collides with the first, neither changes.
            ("one id for two rows", "PATCH", {"id": "k-mismo"}, f"?id=in.({row(3)['id']},{row(4)['id']})", None,
             duplicate("id", "asistencias_pkey", "id", "k-mismo")),
            ("their keys are as before", "POST", [row(3, "tarde"), row(4, "tarde")], "", UPSERT, 201),
        ]
        for label, method, body, query, headers, expected in steps:
            with self.subTest(label):
                status, answer = send(method, body, query, headers)
                self.assertEqual((status, answer) if isinstance(expected, tuple) else status, expected, answer)
        self.assertEqual(stored(), {row(1)["id"]: "presente", row(2)["id"]: "presente", row(3)["id"]: "tarde",
                                    row(4)["id"]: "tarde", row(5)["id"]: "presente", row(9)["id"]: "presente"})
        # The profile's keys in their order: a new id passes the primary key, the teacher's id then collides.
        profile = {"user_id": uid, "nombres": "Rosa"}
        self.assertEqual(self.cloud.call("POST", "/rest/v1/perfiles_maestros", profile, token).status, 201)
        again = self.cloud.call("POST", "/rest/v1/perfiles_maestros", dict(profile, id=str(uuid.uuid4())), token)
        self.assertEqual((again.status, again.json),
                         duplicate("user_id", "perfiles_maestros_user_id_key", "user_id", uid))

    def test_chunk_sizes_at_the_body_cap(self):
        # A chunk is measured against what the body may still take before it is added: a size near 2^64 used
        # to wrap the sum past the 50 MiB cap, and the server held whatever came.
        import socket
        cap = 50 * 1024 * 1024
        host, port = self.cloud.url.split("//")[1].split(":")
        head = (b"POST /rest/v1/asistencias HTTP/1.1\r\nHost: x\r\napikey: " + KEY.encode() +
                b"\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n")
        whole = b"[" + b" " * (cap - 2) + b"]"  # an empty list: taken whole, it is answered 201
        cases = [
            ("the cap", b"", b"%x" % cap, whole, 201),
            ("one past the cap", b"", b"%x" % (cap + 1), None, 413),
            ("2^63", b"", b"%x" % 2**63, None, 413),
            ("2^64 - 1", b"", b"%x" % (2**64 - 1), None, 413),
            ("2^64 - 1 after one byte", b"1\r\n[\r\n", b"%x" % (2**64 - 1), None, 413),
            ("2^64, seventeen digits", b"", b"%x" % 2**64, None, 413),
            ("a negative size", b"", b"-1", None, 400),
        ]
        for label, before, size, data, status in cases:
            with self.subTest(label):
                with socket.create_connection((host, int(port)), timeout=20) as sock:
                    sock.sendall(head + before + size + b"\r\n")
                    if data is not None:
                        sock.sendall(data + b"\r\n0\r\n\r\n")
                    answer = sock.recv(64)
                    self.assertTrue(answer.startswith(b"HTTP/1.1 %d " % status), answer)
        self.assertEqual(self.cloud.call("GET", "/auth/v1/health").status, 200)

    def test_pkce_exchange_from_the_google_stand_in(self):
        # The test vector of RFC 7636, appendix B.
        verifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"
        self.assertEqual(challenge_of(verifier), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM")

        def code_for(email):
            q = urllib.parse.urlencode({"provider": "google", "redirect_to": "vaderorovuz://login-callback/",
                                        "code_challenge": challenge_of(verifier), "code_challenge_method": "s256"})
            page = self.cloud.call("GET", "/auth/v1/authorize?" + q, key=None)
            state = re.search(r'name="state" value="([^"]+)"', page.raw).group(1)
            back = self.cloud.call("POST", "/auth/v1/google-standin", key=None,
                                   raw=urllib.parse.urlencode({"state": state, "email": email}).encode(),
                                   headers={"Content-Type": "application/x-www-form-urlencoded"})
            self.assertEqual(back.status, 303)
            location = back.headers["Location"]
            self.assertTrue(location.startswith("vaderorovuz://login-callback/?code="), location)
            return urllib.parse.parse_qs(urllib.parse.urlsplit(location).query)["code"][0]

        email = f"g.{uuid.uuid4().hex[:8]}@gmail.example"
        code = code_for(email)
        wrong = self.cloud.call("POST", "/auth/v1/token?grant_type=pkce", {"auth_code": code, "code_verifier": "x" * 43})
        self.assertEqual((wrong.status, wrong.json["error_code"]), (403, "bad_code_verifier"))
        ok = self.cloud.call("POST", "/auth/v1/token?grant_type=pkce", {"auth_code": code, "code_verifier": verifier})
        self.assertEqual(ok.status, 200, ok.raw)
        self.assertEqual(ok.json["user"]["email"], email)
        self.assertEqual([i["provider"] for i in ok.json["user"]["identities"]], ["google"])
        again = self.cloud.call("POST", "/auth/v1/token?grant_type=pkce", {"auth_code": code, "code_verifier": verifier})
        self.assertEqual((again.status, again.json["error_code"]), (404, "flow_state_not_found"))
        # An existing e-mail account that signs in with Google gains the Google identity.
        teacher = self.cloud.sign_up("enlace")
        linked = self.cloud.call("POST", "/auth/v1/token?grant_type=pkce",
                                 {"auth_code": code_for(teacher["user"]["email"]), "code_verifier": verifier})
        self.assertEqual(linked.json["user"]["id"], teacher["user"]["id"])
        self.assertEqual([i["provider"] for i in linked.json["user"]["identities"]], ["email", "google"])

    def test_refresh_token_rotation(self):
        s = self.cloud.sign_up("rotacion")
        first = s["refresh_token"]
        r = self.cloud.call("POST", "/auth/v1/token?grant_type=refresh_token", {"refresh_token": first})
        self.assertEqual(r.status, 200)
        second = r.json["refresh_token"]
        self.assertNotEqual(second, first)
        self.assertEqual(self.cloud.call("GET", "/auth/v1/user", token=r.json["access_token"]).json["id"], s["user"]["id"])
        reused = self.cloud.call("POST", "/auth/v1/token?grant_type=refresh_token", {"refresh_token": first})
        self.assertEqual((reused.status, reused.json),
                         (400, {"code": 400, "error_code": "refresh_token_already_used",
                                "msg": "Invalid Refresh Token: Already Used"}))
        # The reuse ended the session, so the newest token is gone too; the dated API gets the newer error form.
        gone = self.cloud.call("POST", "/auth/v1/token?grant_type=refresh_token", {"refresh_token": second},
                               headers={"X-Supabase-Api-Version": "2024-01-01"})
        self.assertEqual((gone.status, gone.json["code"]), (400, "refresh_token_not_found"))

    def test_recovery_mail_reaches_the_mailbox(self):
        s = self.cloud.sign_up("olvido")
        email = s["user"]["email"]
        verifier = "v" * 50
        before = len(self.cloud.call("GET", "/mailbox.json", key=None).json)
        for address in (email, "nadie@escuela.example.mx"):
            r = self.cloud.call("POST", "/auth/v1/recover?redirect_to=" + urllib.parse.quote("vaderorovuz://reset-callback/"),
                                {"email": address, "code_challenge": challenge_of(verifier), "code_challenge_method": "s256"})
            self.assertEqual((r.status, r.json), (200, {}))
        mails = self.cloud.call("GET", "/mailbox.json", key=None).json
        self.assertEqual(len(mails), before + 1, "an unknown address gets no mail, and the same answer")
        self.assertEqual(mails[0]["to"], email)
        link = mails[0]["link"]
        self.assertTrue(link.startswith("vaderorovuz://reset-callback/?code="), link)
        self.assertIn(link.replace("&", "&amp;"), self.cloud.call("GET", "/mailbox", key=None).raw)
        code = urllib.parse.parse_qs(urllib.parse.urlsplit(link).query)["code"][0]
        r = self.cloud.call("POST", "/auth/v1/token?grant_type=pkce", {"auth_code": code, "code_verifier": verifier})
        self.assertEqual(r.json["user"]["id"], s["user"]["id"])
        changed = self.cloud.call("PUT", "/auth/v1/user", {"password": "clave-nueva-2"}, r.json["access_token"])
        self.assertEqual(changed.status, 200)
        login = self.cloud.call("POST", "/auth/v1/token?grant_type=password", {"email": email, "password": "clave-nueva-2"})
        self.assertEqual(login.status, 200)
        # A return address outside the allowed ones falls back to the app's own link.
        self.cloud.call("POST", "/auth/v1/recover?redirect_to=" + urllib.parse.quote("https://ajeno.example/robar"),
                        {"email": email, "code_challenge": challenge_of(verifier), "code_challenge_method": "s256"})
        self.assertTrue(self.cloud.call("GET", "/mailbox.json", key=None).json[0]["link"]
                        .startswith("vaderorovuz://login-callback/?code="))

    def test_storage_buckets(self):
        s = self.cloud.sign_up("bitacora")
        other = self.cloud.sign_up("otra")
        token, uid = s["access_token"], s["user"]["id"]
        path = f"/storage/v1/object/app_data/error_reports/{uid}/plumaris_2026-03-05.log"
        text = {"Content-Type": "text/plain"}
        first = self.cloud.call("POST", path, token=token, raw=b"uno\n", headers=text)
        self.assertEqual((first.status, first.json["Key"]), (200, f"app_data/error_reports/{uid}/plumaris_2026-03-05.log"))
        dup = self.cloud.call("POST", path, token=token, raw=b"dos\n", headers=text)
        self.assertEqual((dup.status, dup.json), (409, {"statusCode": "409", "error": "Duplicate",
                                                        "message": "The resource already exists"}))
        self.assertEqual(self.cloud.call("POST", path, token=token, raw=b"dos\n", headers=dict(text, **{"x-upsert": "true"})).status, 200)
        self.assertEqual(self.cloud.call("GET", path, token=token).raw, "dos\n")
        self.assertEqual(self.cloud.call("GET", path.replace("/object/", "/object/authenticated/"), token=token).raw, "dos\n")
        cases = [
            ("GET", path, other["access_token"], 404),
            ("POST", path, other["access_token"], 403),
            ("GET", path, KEY, 404),
            ("POST", f"/storage/v1/object/app_data/error_reports/{uid}", token, 403),
            ("POST", f"/storage/v1/object/app_data/error_reports/{uid}/../x.log", token, 400),
            ("POST", "/storage/v1/object/videoteca/videoteca_completa.json", token, 403),
            ("GET", "/storage/v1/object/videoteca/videoteca_completa.json", KEY, 200),
            ("GET", "/storage/v1/object/videoteca/videoteca_completa.json", token, 200),
            ("GET", "/storage/v1/object/otro/x", token, 404),
        ]
        for method, target, who, status in cases:
            with self.subTest(method=method, target=target, who=who[:8]):
                raw = b"x" if method == "POST" else None
                self.assertEqual(self.cloud.call(method, target, token=who, raw=raw).status, status)
        public = self.cloud.call("GET", "/storage/v1/object/public/videoteca/videoteca_completa.json", key=None)
        self.assertEqual([g["grade"] for g in public.json], ["1er Grado", "2do Grado", "3er Grado"])


class LifecycleTest(unittest.TestCase):
    def test_state_survives_a_restart_with_the_same_data_file(self):
        with tempfile.TemporaryDirectory() as tmp:
            data = Path(tmp) / "nube" / "cloud.json"
            cloud = LocalCloud(data)
            try:
                s = cloud.sign_up("persiste")
                token, uid = s["access_token"], s["user"]["id"]
                row = centro(uid)
                cloud.call("POST", "/rest/v1/centros_trabajo", [row], token, UPSERT)
                cloud.call("POST", f"/storage/v1/object/app_data/error_reports/{uid}/a.log", token=token, raw=b"log\n")
            finally:
                cloud.stop()
            self.assertEqual(os.stat(data).st_mode & 0o777, 0o600)
            self.assertNotIn("clave-segura-1", data.read_text())
            # Stopped, the server leaves the data file whole, with no journal to replay.
            self.assertEqual(list(data.parent.glob("*.journal-*")), [])
            cloud = LocalCloud(data)
            try:
                self.assertEqual(cloud.call("GET", "/auth/v1/user", token=token).json["id"], uid)
                login = cloud.call("POST", "/auth/v1/token?grant_type=password",
                                   {"email": s["user"]["email"], "password": "clave-segura-1"})
                self.assertEqual(login.status, 200)
                self.assertEqual(cloud.call("POST", "/auth/v1/token?grant_type=refresh_token",
                                            {"refresh_token": s["refresh_token"]}).status, 200)
                self.assertEqual(cloud.call("GET", "/rest/v1/centros_trabajo?select=id", token=token).json,
                                 [{"id": row["id"]}])
                self.assertEqual(cloud.call("GET", f"/storage/v1/object/app_data/error_reports/{uid}/a.log",
                                            token=token).raw, "log\n")
            finally:
                cloud.stop()

    def test_one_server_per_data_file_and_stale_copies_removed(self):
        with tempfile.TemporaryDirectory() as tmp:
            data = Path(tmp) / "cloud.json"
            first = LocalCloud(data)
            try:
                first.sign_up("primero")
                # A second server on the same file is refused: each would overwrite the other's state.
                second = subprocess.run([SERVER, "--port", "0", "--anon-key", KEY, "--data", str(data), "--quiet"],
                                        capture_output=True, text=True, timeout=WAIT)
                self.assertEqual(second.returncode, 2)
                self.assertIn("another server is using", second.stderr)
            finally:
                first.proc.kill()  # kill -9: no chance to clean up
                first.proc.wait(timeout=WAIT)
                first.proc.stdout.close()
            # What a server killed mid-write leaves: a full copy of the state, password hashes and key included.
            stale = Path(tmp) / "cloud.json.tmp-Ab12Cd"
            stale.write_text(data.read_text())
            other = Path(tmp) / "otro.json.tmp-Ab12Cd"
            other.write_text("{}")
            proc = subprocess.Popen([SERVER, "--port", "0", "--anon-key", KEY, "--data", str(data), "--quiet"],
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            try:
                self.assertTrue(proc.stdout.readline().startswith("listening on"))
                self.assertFalse(stale.exists())
                self.assertTrue(other.exists())  # another file's copy is not this server's
            finally:
                proc.terminate()
                proc.wait(timeout=WAIT)
                self.assertIn("removed 1 temporary file(s)", proc.stderr.read())
                proc.stdout.close()
                proc.stderr.close()

    def test_killed_server_keeps_every_acknowledged_write(self):
        # kill -9 while rows are being written, then start again on the same file: every row whose write was
        # answered is there, and the file reads. PLUMARIS_KILL_CYCLES repeats it (an endurance run).
        import random
        import threading
        cycles = int(os.environ.get("PLUMARIS_KILL_CYCLES", "1"))
        rng = random.Random(20261216)
        with tempfile.TemporaryDirectory() as tmp:
            data = Path(tmp) / "cloud.json"
            cloud = LocalCloud(data)
            s = cloud.sign_up("resiste")
            token, uid = s["access_token"], s["user"]["id"]
            acknowledged = []
            for cycle in range(cycles):
                stop = threading.Event()

                def write(url=cloud.url):
                    while not stop.is_set():
                        row = centro(uid)
                        req = urllib.request.Request(url + "/rest/v1/centros_trabajo", method="POST",
                                                     data=json.dumps([row]).encode(),
                                                     headers={"apikey": KEY, "Authorization": "Bearer " + token,
                                                              "Content-Type": "application/json", **UPSERT})
                        try:
                            with OPENER.open(req, timeout=WAIT) as r:
                                if r.status == 201:
                                    acknowledged.append(row["id"])
                        except (urllib.error.URLError, ConnectionError, OSError):
                            return

                writer = threading.Thread(target=write)
                before = len(acknowledged)
                writer.start()
                # The kill comes at a random point after the first answer of this cycle, however slow the
                # machine is to give it.
                deadline = time.monotonic() + WAIT
                while len(acknowledged) == before and writer.is_alive() and time.monotonic() < deadline:
                    time.sleep(0.01)
                time.sleep(rng.uniform(0.05, 0.4))
                cloud.proc.kill()  # kill -9, most likely mid-write
                cloud.proc.wait(timeout=WAIT)
                stop.set()
                writer.join(timeout=20)
                cloud.proc.stdout.close()
                json.loads(data.read_text())
                cloud = LocalCloud(data)
                rows = []
                offset = 0
                while True:
                    page = cloud.call("GET", f"/rest/v1/centros_trabajo?select=id&order=id&offset={offset}&limit=1000",
                                      token=token)
                    self.assertEqual(page.status, 200, page.raw)
                    rows += [r["id"] for r in page.json]
                    if len(page.json) < 1000:
                        break
                    offset += 1000
                missing = set(acknowledged) - set(rows)
                self.assertFalse(missing, f"cycle {cycle}: {len(missing)} acknowledged rows lost")
                self.assertEqual(list(Path(tmp).glob("*.tmp-*")), [])
            cloud.stop()
            self.assertGreater(len(acknowledged), 0)
            if cycles > 1:
                print(f"\n{cycles} kills, {len(acknowledged)} acknowledged rows, none lost", file=sys.stderr)

    def test_killed_server_replays_every_kind_of_change(self):
        # Each change is a line of a journal beside the data file. Killed, the server reads the data file and
        # the journal again and is as it was: rows added, changed, moved up by deletes, renamed; a new
        # password; an object put in and one taken out.
        with tempfile.TemporaryDirectory() as tmp:
            data = Path(tmp) / "cloud.json"
            cloud = LocalCloud(data)
            s = cloud.sign_up("diario")
            token, uid = s["access_token"], s["user"]["id"]
            rows = [centro(uid, orden=i) for i in range(6)]
            logs = f"/storage/v1/object/app_data/error_reports/{uid}"
            table = "/rest/v1/centros_trabajo"
            changes = [
                ("POST", table, rows, UPSERT, None, 201),
                ("PATCH", f"{table}?id=eq.{rows[1]['id']}", {"nombre": "Cambiada"}, None, None, 204),
                ("DELETE", f"{table}?id=in.({rows[0]['id']},{rows[3]['id']})", None, None, None, 204),
                ("POST", table, [dict(rows[5], zona="009")], UPSERT, None, 201),
                ("PATCH", f"{table}?id=eq.{rows[4]['id']}", {"id": str(uuid.uuid4())}, None, None, 204),
                ("POST", table, [centro(uid, orden=9)], None, None, 201),
                ("PUT", "/auth/v1/user", {"password": "clave-nueva-2"}, None, None, 200),
                ("POST", f"{logs}/a.log", None, None, b"uno\n", 200),
                ("POST", f"{logs}/b.log", None, None, b"dos\n", 200),
                ("DELETE", f"{logs}/a.log", None, None, None, 200),
            ]
            for method, path, body, headers, raw, status in changes:
                self.assertEqual(cloud.call(method, path, body, token, headers, raw).status, status, path)
            before = cloud.call("GET", f"{table}?select=*&order=id", token=token).json
            self.assertEqual(len(before), 5)
            cloud.proc.kill()
            cloud.proc.wait(timeout=WAIT)
            cloud.proc.stdout.close()
            self.assertTrue(list(Path(tmp).glob("cloud.json.journal-*")))
            cloud = LocalCloud(data)
            try:
                self.assertEqual(cloud.call("GET", f"{table}?select=*&order=id", token=token).json, before)
                login = cloud.call("POST", "/auth/v1/token?grant_type=password",
                                   {"email": s["user"]["email"], "password": "clave-nueva-2"})
                self.assertEqual(login.status, 200)
                self.assertEqual(cloud.call("GET", f"{logs}/a.log", token=token).status, 404)
                self.assertEqual(cloud.call("GET", f"{logs}/b.log", token=token).raw, "dos\n")
            finally:
                cloud.stop()

    def test_killed_server_keeps_a_year_written_through_snapshots(self):
        # A school year of attendance sent again and again in pages: past 16 MiB of journal the data file is
        # written anew while the pages go on. Killed after that, the server still has the last answered
        # version of every row.
        import threading
        with tempfile.TemporaryDirectory() as tmp:
            data = Path(tmp) / "cloud.json"
            cloud = LocalCloud(data)
            s = cloud.sign_up("anual")
            token, uid = s["access_token"], s["user"]["id"]
            ids = [f"asis-{n}" for n in range(20000)]
            acknowledged = {}
            in_flight = {}
            stop = threading.Event()

            def write(url=cloud.url):
                turn = 0
                while not stop.is_set():
                    turn += 1
                    for first in range(0, len(ids), 2000):
                        page = [{"id": i, "grupo_id": "g", "alumno_id": i, "fecha": "2026-09-01",
                                 "estado": f"pase-{turn}", "user_id": uid} for i in ids[first:first + 2000]]
                        in_flight.clear()
                        in_flight.update({r["id"]: r["estado"] for r in page})
                        req = urllib.request.Request(url + "/rest/v1/asistencias?on_conflict=id", method="POST",
                                                     data=json.dumps(page).encode(),
                                                     headers={"apikey": KEY, "Authorization": "Bearer " + token,
                                                              "Content-Type": "application/json",
                                                              "Prefer": "resolution=merge-duplicates"})
                        try:
                            with OPENER.open(req, timeout=30) as r:
                                if r.status != 201:
                                    return
                        except (urllib.error.URLError, ConnectionError, OSError):
                            return
                        acknowledged.update(in_flight)

            def generations():
                return {int(p.name.rsplit("-", 1)[1]) for p in Path(tmp).glob("cloud.json.journal-*")}

            writer = threading.Thread(target=write)
            writer.start()
            try:
                # Waits for a journal after the first one: the data file was written anew meanwhile.
                deadline = time.monotonic() + 90
                first = None
                while time.monotonic() < deadline:
                    seen = generations()
                    if seen and first is None:
                        first = min(seen)
                    if first is not None and max(seen, default=first) > first and len(acknowledged) == len(ids):
                        break
                    time.sleep(0.05)
                else:
                    self.fail("the data file was not written anew")
            finally:
                cloud.proc.kill()
                cloud.proc.wait(timeout=WAIT)
                stop.set()
                writer.join(timeout=60)
                cloud.proc.stdout.close()
            json.loads(data.read_text())
            cloud = LocalCloud(data)
            try:
                stored = {}
                for offset in range(0, len(ids), 1000):
                    page = cloud.call("GET", f"/rest/v1/asistencias?select=id,estado&order=id&offset={offset}",
                                      token=token)
                    stored.update({r["id"]: r["estado"] for r in page.json})
                wrong = [i for i, estado in acknowledged.items()
                         if stored.get(i) != estado and stored.get(i) != in_flight.get(i)]
                self.assertEqual(wrong, [], f"{len(wrong)} rows lost their last answered version")
                self.assertEqual(list(Path(tmp).glob("*.tmp-*")), [])
            finally:
                cloud.stop()

    def test_expired_access_token_is_refused_until_refreshed(self):
        with tempfile.TemporaryDirectory() as tmp:
            # Five seconds: long enough for the fresh token to be used before it runs out on a loaded
            # machine; the old one is waited for until it is refused, not for a fixed time.
            cloud = LocalCloud(Path(tmp) / "cloud.json", "--jwt-expiry", "5")
            try:
                s = cloud.sign_up("caduca")
                deadline = time.monotonic() + WAIT
                while True:
                    rest = cloud.call("GET", "/rest/v1/grupos", token=s["access_token"])
                    if rest.status != 200 or time.monotonic() > deadline:
                        break
                    time.sleep(0.25)
                self.assertEqual((rest.status, rest.json["code"]), (401, "PGRST303"))
                user = cloud.call("GET", "/auth/v1/user", token=s["access_token"])
                self.assertEqual((user.status, user.json["error_code"]), (403, "bad_jwt"))
                fresh = cloud.call("POST", "/auth/v1/token?grant_type=refresh_token", {"refresh_token": s["refresh_token"]})
                self.assertEqual(cloud.call("GET", "/rest/v1/grupos", token=fresh.json["access_token"]).status, 200)
            finally:
                cloud.stop()


class ConnectionTest(unittest.TestCase):
    """How many connections the server takes, and what it does with one it cannot serve."""

    @staticmethod
    def held(port, count):
        # Connections in the middle of a request's headers: each holds one of the server's threads.
        import socket
        socks = []
        for _ in range(count):
            sock = socket.create_connection(("127.0.0.1", port), timeout=WAIT)
            sock.sendall(b"GET /auth/v1/health HTTP/1.1\r\nHost: x\r\n")
            socks.append(sock)
        return socks

    @staticmethod
    def finish(sock):
        # The end of the held request's headers, and the status of its answer (0: none, the server let it go).
        try:
            sock.sendall(b"\r\n")
            answer = sock.recv(64)
        except OSError:
            return 0
        finally:
            sock.close()
        return int(answer.split(b" ")[1]) if answer.startswith(b"HTTP/1.1 ") else 0

    @staticmethod
    def answered_again(cloud):
        # The threads of closed connections end on their own time: waits for the place they leave.
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            try:
                if cloud.call("GET", "/auth/v1/health").status == 200:
                    return True
            except (urllib.error.URLError, ConnectionError, OSError):
                pass
            time.sleep(0.05)
        return False

    def test_connections_past_the_cap_are_answered_503(self):
        import socket
        with tempfile.TemporaryDirectory() as tmp:
            cloud = LocalCloud(Path(tmp) / "cloud.json", "--max-connections", "3")
            try:
                port = int(cloud.url.rsplit(":", 1)[1])
                held = self.held(port, 3)
                with socket.create_connection(("127.0.0.1", port), timeout=WAIT) as extra:
                    self.assertTrue(extra.recv(64).startswith(b"HTTP/1.1 503 "))
                self.assertEqual([self.finish(sock) for sock in held], [200, 200, 200])
                self.assertTrue(self.answered_again(cloud))
            finally:
                cloud.stop()

    def test_a_thread_that_cannot_be_made_costs_only_its_connection(self):
        # In 256 MiB of address space there is no stack for 200 threads. Each connection without one is
        # closed and forgotten: the server stays up, serves the others, and stops when asked.
        import resource
        limit = 256 * 1024 * 1024

        def small():
            # Stacks of the usual 8 MiB, whatever this shell sets (within its hard limit).
            soft, hard = resource.getrlimit(resource.RLIMIT_STACK)
            stack = 8 * 1024 * 1024 if hard == resource.RLIM_INFINITY else min(8 * 1024 * 1024, hard)
            resource.setrlimit(resource.RLIMIT_STACK, (stack, hard))
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        proc = subprocess.Popen([SERVER, "--port", "0", "--anon-key", KEY, "--quiet", "--max-connections", "1000"],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, preexec_fn=small)
        first = proc.stdout.readline()
        if not first.startswith("listening on "):
            proc.kill()
            proc.wait(timeout=WAIT)
            proc.stdout.close()
            self.skipTest("this build does not start in 256 MiB of address space (a sanitizer's build)")
        cloud = type("Started", (), {})()
        cloud.url = first.split()[-1]
        cloud.call = lambda *args, **kwargs: LocalCloud.call(cloud, *args, **kwargs)
        try:
            held = self.held(int(cloud.url.rsplit(":", 1)[1]), 200)
            statuses = [self.finish(sock) for sock in held]
            self.assertIsNone(proc.poll())
            self.assertIn(200, statuses)
            self.assertTrue(set(statuses) - {200}, "every connection had a thread: the limit was not reached")
            self.assertTrue(self.answered_again(cloud))
        finally:
            proc.terminate()
            self.assertEqual(proc.wait(timeout=20), 0)
            proc.stdout.close()


if __name__ == "__main__":
    SERVER = sys.argv.pop(1)
    unittest.main(verbosity=2)
