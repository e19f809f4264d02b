#!/usr/bin/env python3
"""The local cloud's accounts over a real socket: changes on a full disk are refused and leave nothing behind,
kept text that is not UTF-8, or that becomes a header and holds a control character, is refused, each auth change
is journaled as what it changed and replays after a kill, and used refresh tokens, idle sessions, old mails and
links are dropped after their age.

usage: test_accounts.py PATH/TO/plumaris-localcloud
"""
import errno
import hashlib
import json
import os
import re
import resource
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import uuid
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import test_localcloud as lc  # noqa: E402  (the fixture: LocalCloud and its helpers)
from test_localcloud import WAIT, LocalCloud, challenge_of, centro  # noqa: E402

PASSWORD = "clave-segura-1"
REFRESH = "/auth/v1/token?grant_type=refresh_token"
SIGN_IN = "/auth/v1/token?grant_type=password"
DATED = {"X-Supabase-Api-Version": "2024-01-01"}


def token_key(token):
    return hashlib.sha256(token.encode()).hexdigest()


def kill(cloud):
    """kill -9, and what the server printed until then."""
    cloud.proc.kill()
    cloud.proc.wait(timeout=WAIT)
    printed = cloud.proc.stdout.read()
    cloud.proc.stdout.close()
    return printed


def journal_lines(folder):
    lines = []
    for path in sorted(Path(folder).glob("cloud.json.journal-*")):
        lines += path.read_bytes().splitlines()
    return lines


def mail_to(address, days_ago):
    sent = time.strftime("%Y-%m-%dT%H:%M:%S.000000Z", time.gmtime(time.time() - days_ago * 86400))
    return {"id": str(uuid.uuid4()), "to": address, "subject": "Restablece tu contraseña",
            "link": "vaderorovuz://reset-callback/?code=" + uuid.uuid4().hex, "text": "...", "sent_at": sent}


def fill(folder):
    """Writes a file until the disk holding `folder` has no byte left."""
    fd = os.open(Path(folder) / "relleno", os.O_WRONLY | os.O_CREAT, 0o600)
    try:
        for size in (1 << 16, 1 << 12, 1):
            while True:
                try:
                    if os.write(fd, b"\0" * size) < size:
                        break
                except OSError as e:
                    if e.errno not in (errno.ENOSPC, errno.EDQUOT):
                        raise
                    break
    finally:
        os.close(fd)


class FullDiskTest(unittest.TestCase):
    """Every account change on a disk without room: 503 in the auth error form (the app's client retries a 5xx
    and ends the session on a 4xx), nothing of it in memory or on disk after a kill, no mail shown or printed."""

    def test_on_a_small_tmpfs(self):
        with tempfile.TemporaryDirectory() as tmp:
            disk = Path(tmp) / "disk"
            disk.mkdir()
            try:
                mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2m", "tmpfs", str(disk)],
                                         capture_output=True, text=True)
                refusal = mounted.stderr.strip() if mounted.returncode else None
            except OSError as e:
                refusal = str(e)
            if refusal is not None:
                self.skipTest("no tmpfs can be mounted here (" + refusal + "); test_past_a_file_size_limit covers the same")
            try:
                self.check(disk, lambda data: self.start_then_fill(data, disk),
                           make_room=lambda: (disk / "relleno").unlink())
            finally:
                subprocess.run(["umount", "-l", str(disk)], check=False)

    def test_past_a_file_size_limit(self):
        # The second route, where no tmpfs can be mounted: once started, the server may not make any file grow.
        with tempfile.TemporaryDirectory() as tmp:
            self.check(Path(tmp), self.start_limited, make_room=lambda: self.room())

    @staticmethod
    def start_then_fill(data, disk):
        cloud = LocalCloud(data)  # its start-up rewrite of the data file has the room it needs
        fill(disk)
        return cloud

    def start_limited(self, data):
        # Started through a shell that ignores SIGXFSZ (the exec keeps that), so that a write past the limit
        # fails the way a full disk makes it fail instead of ending the server.
        shim = data.parent / "sin-senal.sh"
        shim.write_text(f'#!/bin/sh\ntrap "" XFSZ\nexec "{lc.SERVER}" "$@"\n')
        shim.chmod(0o700)
        server, lc.SERVER = lc.SERVER, str(shim)
        try:
            cloud = LocalCloud(data)
        finally:
            lc.SERVER = server
        # Once its start-up rewrite of the data file is done, no file of it may grow.
        hard = resource.prlimit(cloud.proc.pid, resource.RLIMIT_FSIZE)[1]
        resource.prlimit(cloud.proc.pid, resource.RLIMIT_FSIZE, (0, hard))
        self.room = lambda: resource.prlimit(cloud.proc.pid, resource.RLIMIT_FSIZE, (hard, hard))
        return cloud

    def refused(self, reply, what):
        self.assertEqual(reply.status, 503, f"{what}: {reply.raw}")
        self.assertEqual(reply.json.get("code"), 503, what)
        self.assertEqual(reply.json.get("error_code"), "unexpected_failure", what)

    def check(self, folder, start_full, make_room):
        data = folder / "cloud.json"
        cloud = LocalCloud(data)
        s = cloud.sign_up("llena")
        email, uid = s["user"]["email"], s["user"]["id"]
        rotated = cloud.call("POST", REFRESH, {"refresh_token": s["refresh_token"]}).json
        used, live = s["refresh_token"], rotated["refresh_token"]
        cloud.stop()  # the data file holds the teacher; no journal is left open
        # Two mails old enough to be dropped by the first change, and a new one: a refused change keeps them all,
        # in their order.
        state = json.loads(data.read_text())
        state["mails"] = [mail_to(email, days_ago) for days_ago in (9, 8, 0)]
        data.write_text(json.dumps(state))

        cloud = start_full(data)
        mails = cloud.call("GET", "/mailbox.json", key=None).json
        newcomer = f"nueva.{uuid.uuid4().hex[:8]}@escuela.example.mx"
        verifier = "v" * 50
        changes = [
            ("sign-up", "POST", "/auth/v1/signup", {"email": newcomer, "password": PASSWORD}, None),
            ("sign-in", "POST", SIGN_IN, {"email": email, "password": PASSWORD}, None),
            ("refresh", "POST", REFRESH, {"refresh_token": live}, None),
            ("reuse of a used refresh token", "POST", REFRESH, {"refresh_token": used}, None),
            ("password change", "PUT", "/auth/v1/user", {"password": "clave-nueva-2"}, rotated["access_token"]),
            ("recovery mail", "POST", "/auth/v1/recover?redirect_to=" + urllib.parse.quote("vaderorovuz://reset-callback/"),
             {"email": email, "code_challenge": challenge_of(verifier), "code_challenge_method": "s256"}, None),
            ("sign-out", "POST", "/auth/v1/logout?scope=global", None, rotated["access_token"]),
        ]
        for what, method, path, body, token in changes:
            with self.subTest(what):
                self.refused(cloud.call(method, path, body, token), what)
        dated = cloud.call("POST", "/auth/v1/signup", {"email": newcomer, "password": PASSWORD}, headers=DATED)
        self.assertEqual((dated.status, dated.json["code"]), (503, "unexpected_failure"))
        log = cloud.call("POST", f"/storage/v1/object/app_data/error_reports/{uid}/a.log", token=rotated["access_token"],
                         raw=b"uno\n", headers={"Content-Type": "text/plain"})
        self.assertEqual((log.status, log.json["statusCode"]), (503, "503"))
        # Nothing of the refused changes is left in memory: reads and refusals that change nothing still answer.
        self.assertEqual(cloud.call("GET", "/auth/v1/user", token=rotated["access_token"]).json["id"], uid)
        for who, password in ((newcomer, PASSWORD), (email, "clave-nueva-2")):
            self.assertEqual(cloud.call("POST", SIGN_IN, {"email": who, "password": password}).json["error_code"],
                             "invalid_credentials", who)
        self.assertEqual(cloud.call("GET", "/mailbox.json", key=None).json, mails)
        self.assertEqual(cloud.call("GET", f"/storage/v1/object/app_data/error_reports/{uid}/a.log",
                                    token=rotated["access_token"]).status, 404)
        # Once the disk has room again the same requests go through, and the new teacher's rows are theirs.
        make_room()
        again = cloud.call("POST", "/auth/v1/signup", {"email": newcomer, "password": PASSWORD})
        self.assertEqual(again.status, 200, again.raw)
        row = centro(again.json["user"]["id"])
        self.assertEqual(cloud.call("POST", "/rest/v1/centros_trabajo", [row], again.json["access_token"]).status, 201)
        printed = kill(cloud)
        self.assertNotIn("Correo para", printed, "the refused recovery mail was printed")

        cloud = LocalCloud(data)
        try:
            back = cloud.call("POST", SIGN_IN, {"email": email, "password": PASSWORD})
            self.assertEqual(back.status, 200, "the refused password change came back after the restart")
            self.assertEqual(cloud.call("POST", REFRESH, {"refresh_token": live}).status, 200,
                             "a refused refresh, reuse or sign-out ended the session")
            self.assertEqual(cloud.call("GET", "/mailbox.json", key=None).json, mails[:1],
                             "the first change once there was room dropped the old mails")
            newcomer_in = cloud.call("POST", SIGN_IN, {"email": newcomer, "password": PASSWORD})
            self.assertEqual(newcomer_in.status, 200)
            rows = cloud.call("GET", "/rest/v1/centros_trabajo?select=id", token=newcomer_in.json["access_token"])
            self.assertEqual(rows.json, [{"id": row["id"]}])
        finally:
            cloud.stop()


class TextTest(unittest.TestCase):
    def test_kept_text_that_is_not_utf8_is_refused(self):
        with tempfile.TemporaryDirectory() as tmp:
            data = Path(tmp) / "cloud.json"
            cloud = LocalCloud(data)
            s = cloud.sign_up("texto")
            token, uid = s["access_token"], s["user"]["id"]
            logs = f"/storage/v1/object/app_data/error_reports/{uid}/"
            text = {"Content-Type": "text/plain"}
            # Names as the path carries them: the ones that are not UTF-8 would all be written as U+FFFD.
            kept = {"rese%C3%B1a.log": b"tilde\n", "%F0%9F%A6%89.log": b"buho\n", "%EF%BF%BD.log": b"reemplazo\n"}
            for name, content in kept.items():
                self.assertEqual(cloud.call("POST", logs + name, token=token, raw=content, headers=text).status, 200, name)
            for name in ("%FF.log", "%FE.log", "%C0%AF.log", "%ED%A0%80.log", "%E2%82.log", "%F4%90%80%80.log"):
                with self.subTest(name=name):
                    r = cloud.call("POST", logs + name, token=token, raw=b"x", headers=text)
                    self.assertEqual((r.status, r.json["statusCode"], r.json["error"]), (400, "400", "InvalidKey"))
            boundary = "limite"
            form = (f"--{boundary}\r\nContent-Disposition: form-data; name=\"\"; filename=\"c.log\"\r\n"
                    f"Content-Type: text/\xff\r\n\r\nx\r\n--{boundary}--\r\n").encode("latin-1")
            headers = [
                ("Content-Type", {"Content-Type": "text/plain; charset=\xff"}, b"x"),
                ("Cache-Control", {"Content-Type": "text/plain", "Cache-Control": "max-age=\xff"}, b"x"),
                ("a form part's type", {"Content-Type": f"multipart/form-data; boundary={boundary}"}, form),
            ]
            for what, h, raw in headers:
                with self.subTest(header=what):
                    r = cloud.call("POST", logs + "c.log", token=token, raw=raw, headers=h)
                    self.assertEqual((r.status, r.json["error"]), (400, "InvalidKey"))

            form_type = {"Content-Type": "application/x-www-form-urlencoded"}
            page = cloud.call("GET", "/auth/v1/authorize?provider=google&redirect_to=" +
                              urllib.parse.quote("vaderorovuz://login-callback/"), key=None)
            state = re.search(r'name="state" value="([^"]+)"', page.raw).group(1)
            auth = [
                ("a form's e-mail", "POST", SIGN_IN, f"email=%FF{uuid.uuid4().hex[:6]}%40x.mx&password=clave", form_type),
                ("a sign-up form", "POST", "/auth/v1/signup", "email=a%40x.mx&password=clave-%FE-1", form_type),
                ("redirect_to", "POST", "/auth/v1/recover?redirect_to=http%3A%2F%2F127.0.0.1%2F%FF",
                 json.dumps({"email": s["user"]["email"]}), {"Content-Type": "application/json"}),
                ("code_challenge", "GET", "/auth/v1/authorize?provider=google&code_challenge=" + "a" * 42 + "%FF",
                 None, {}),
                ("the stand-in's e-mail", "POST", "/auth/v1/google-standin", f"state={state}&email=ana%FF%40gmail.example",
                 form_type),
                ("the stand-in's name", "POST", "/auth/v1/google-standin",
                 f"state={state}&email=ana%40gmail.example&name=Ana+Pe%F1a", form_type),
            ]
            for what, method, path, raw, h in auth:
                with self.subTest(auth=what):
                    r = cloud.call(method, path, raw=raw.encode() if raw else None, headers=h)
                    self.assertEqual((r.status, r.json and r.json.get("error_code")), (400, "validation_failed"), r.raw)
            # The refusal did not use up the sign-in page's state.
            name = "Ana Peña"
            signed = cloud.call("POST", "/auth/v1/google-standin", headers=form_type,
                                raw=urllib.parse.urlencode({"state": state, "email": "ana@gmail.example",
                                                            "name": name}).encode())
            self.assertEqual(signed.status, 303, signed.raw)
            google = urllib.parse.parse_qs(urllib.parse.urlsplit(signed.headers["Location"]).fragment)
            cloud.stop()

            cloud = LocalCloud(data)
            try:
                for name_in_path, content in kept.items():
                    self.assertEqual(cloud.call("GET", logs + name_in_path, token=token).raw, content.decode())
                self.assertEqual(cloud.call("GET", logs + "%FF.log", token=token).status, 404)
                user = cloud.call("GET", "/auth/v1/user", token=google["access_token"][0]).json
                self.assertEqual(user["identities"][0]["identity_data"]["full_name"], name)
            finally:
                cloud.stop()

    def test_text_that_becomes_a_header_is_refused(self):
        # A stored header and a return address are written into answers' headers: a line break in one added
        # headers of its own (a second Content-Length desynchronises the client).
        with tempfile.TemporaryDirectory() as tmp:
            data = Path(tmp) / "cloud.json"
            cloud = LocalCloud(data)
            s = cloud.sign_up("cabecera")
            token, email = s["access_token"], s["user"]["email"]
            path = f"/storage/v1/object/app_data/error_reports/{s['user']['id']}/c.log"
            multipart = {"Content-Type": "multipart/form-data; boundary=limite"}

            def form(cache, part_type="text/plain"):
                return (f"--limite\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n{cache}\r\n"
                        f"--limite\r\nContent-Disposition: form-data; name=\"\"; filename=\"c.log\"\r\n"
                        f"Content-Type: {part_type}\r\n\r\nx\r\n--limite--\r\n").encode()
            storage = [
                ("cacheControl with CR LF", multipart, form("3600\r\nContent-Length: 0")),
                ("cacheControl with a bare LF", multipart, form("3600\nX-Injected: 1")),
                ("a part's type with a bare CR", multipart, form("3600", "text/plain\rX-Injected: 1")),
                ("a part's type with a vertical tab", multipart, form("3600", "text/plain\x0b")),
                ("Content-Type with an escape", {"Content-Type": "text/plain\x1b[2J"}, b"x"),
                ("Cache-Control with DEL", {"Content-Type": "text/plain", "Cache-Control": "max-age=1\x7f"}, b"x"),
            ]
            for what, h, raw in storage:
                with self.subTest(storage=what):
                    r = cloud.call("POST", path, token=token, raw=raw, headers=dict(h, **{"x-upsert": "true"}))
                    self.assertEqual((r.status, r.json and r.json.get("error")), (400, "InvalidKey"), r.raw)
            self.assertEqual(cloud.call("GET", path, token=token).status, 404)

            mails = len(cloud.call("GET", "/mailbox.json", key=None).json)
            injected = urllib.parse.quote("http://127.0.0.1/\r\nX-Injected: 1")
            auth = [
                ("verify", "GET", "/auth/v1/verify?type=recovery&token=x&redirect_to=" + injected, None),
                ("authorize", "GET", "/auth/v1/authorize?provider=google&redirect_to=" + injected, None),
                ("recover's query", "POST", "/auth/v1/recover?redirect_to=" + injected, {"email": email}),
                ("recover's body", "POST", "/auth/v1/recover", {"email": email, "redirect_to": "vaderorovuz://x/\n"}),
            ]
            for what, method, target, body in auth:
                with self.subTest(auth=what):
                    r = cloud.call(method, target, body)
                    self.assertEqual((r.status, r.json and r.json.get("error_code")), (400, "validation_failed"), r.raw)
                    self.assertNotIn("X-Injected", r.headers)
            self.assertEqual(len(cloud.call("GET", "/mailbox.json", key=None).json), mails)

            # A header kept by an older server is not written as it is: the download is refused.
            self.assertEqual(cloud.call("POST", path, token=token, raw=form("60"), headers=multipart).status, 200)
            self.assertEqual(cloud.call("GET", path, token=token).headers["Cache-Control"], "max-age=60")
            cloud.stop()
            state = json.loads(data.read_text())
            state["objects"]["app_data"][f"error_reports/{s['user']['id']}/c.log"]["cache_control"] = \
                "max-age=60\r\nX-Injected: 1"
            data.write_text(json.dumps(state))
            cloud = LocalCloud(data)
            try:
                r = cloud.call("GET", path, token=token)
                self.assertEqual(r.status, 500)
                self.assertNotIn("X-Injected", r.headers)
                self.assertEqual(cloud.call("GET", "/auth/v1/health").status, 200)
            finally:
                cloud.stop()


class JournalTest(unittest.TestCase):
    def test_each_auth_change_is_journaled_as_what_it_changed_and_replays(self):
        with tempfile.TemporaryDirectory() as tmp:
            data = Path(tmp) / "cloud.json"
            cloud = LocalCloud(data)
            a = cloud.sign_up("diario")
            email = a["user"]["email"]
            first = cloud.call("POST", REFRESH, {"refresh_token": a["refresh_token"]}).json
            other = cloud.call("POST", SIGN_IN, {"email": email, "password": PASSWORD}).json
            self.assertEqual(cloud.call("POST", "/auth/v1/logout?scope=local", token=other["access_token"]).status, 204)
            self.assertEqual(cloud.call("PUT", "/auth/v1/user", {"password": "clave-nueva-2", "data": {"grado": 2}},
                                        first["access_token"]).status, 200)
            verifier = "w" * 50
            cloud.call("POST", "/auth/v1/recover?redirect_to=" + urllib.parse.quote("vaderorovuz://reset-callback/"),
                       {"email": email, "code_challenge": challenge_of(verifier), "code_challenge_method": "s256"})
            page = cloud.call("GET", "/auth/v1/authorize?provider=google", key=None)
            state = re.search(r'name="state" value="([^"]+)"', page.raw).group(1)
            signed = cloud.call("POST", "/auth/v1/google-standin", headers={"Content-Type": "application/x-www-form-urlencoded"},
                                raw=urllib.parse.urlencode({"state": state, "email": "beto@gmail.example", "name": "Beto"}).encode())
            google = urllib.parse.parse_qs(urllib.parse.urlsplit(signed.headers["Location"]).fragment)
            latest = first["refresh_token"]
            # A teacher who keeps the app open refreshes every hour: the entry of a refresh stays its own size
            # however many came before (the whole accounts would be past 40 kB here).
            for _ in range(300):
                r = cloud.call("POST", REFRESH, {"refresh_token": latest})
                self.assertEqual(r.status, 200)
                latest = r.json["refresh_token"]
            sizes = [len(line) for line in journal_lines(tmp)]
            self.assertLess(max(sizes), 4000, sizes[-5:])
            mails = cloud.call("GET", "/mailbox.json", key=None).json
            kill(cloud)

            cloud = LocalCloud(data)
            try:
                again = cloud.call("POST", REFRESH, {"refresh_token": latest})
                self.assertEqual(again.status, 200)
                self.assertEqual(again.json["user"]["user_metadata"], {"grado": 2})
                self.assertEqual(cloud.call("POST", SIGN_IN, {"email": email, "password": "clave-nueva-2"}).status, 200)
                self.assertEqual(cloud.call("POST", REFRESH, {"refresh_token": other["refresh_token"]}).json["error_code"],
                                 "refresh_token_not_found", "the sign-out came back")
                self.assertEqual(cloud.call("GET", "/mailbox.json", key=None).json, mails)
                code = urllib.parse.parse_qs(urllib.parse.urlsplit(mails[0]["link"]).query)["code"][0]
                exchanged = cloud.call("POST", "/auth/v1/token?grant_type=pkce", {"auth_code": code, "code_verifier": verifier})
                self.assertEqual(exchanged.json["user"]["email"], email)
                g = cloud.call("POST", REFRESH, {"refresh_token": google["refresh_token"][0]})
                self.assertEqual(g.json["user"]["identities"][0]["identity_data"]["full_name"], "Beto")
                # The used tokens were replayed as used: one presented again ends its session.
                reused = cloud.call("POST", REFRESH, {"refresh_token": first["refresh_token"]})
                self.assertEqual(reused.json["error_code"], "refresh_token_already_used")
                self.assertEqual(cloud.call("POST", REFRESH, {"refresh_token": again.json["refresh_token"]}).json["error_code"],
                                 "refresh_token_not_found")
            finally:
                cloud.stop()

    def test_journals_of_the_older_whole_accounts_form_still_replay(self):
        # An older server journaled the whole accounts as {"set": {...}}; lines of the new form may follow.
        with tempfile.TemporaryDirectory() as tmp:
            data = Path(tmp) / "cloud.json"
            cloud = LocalCloud(data)
            a = cloud.sign_up("antigua")
            cloud.stop()
            state = json.loads(data.read_text())
            mail = mail_to(a["user"]["email"], 0)
            whole = {k: state[k] for k in ("users", "sessions", "refresh_tokens", "flow_states", "verify_tokens")}
            whole["mails"] = [mail]
            Path(f"{data}.journal-{state['journal']}").write_text(json.dumps({"set": whole}) + "\n")
            cloud = LocalCloud(data)
            try:
                self.assertEqual(cloud.call("GET", "/mailbox.json", key=None).json, [mail])
                self.assertEqual(cloud.call("POST", REFRESH, {"refresh_token": a["refresh_token"]}).status, 200)
            finally:
                kill(cloud)
            cloud = LocalCloud(data)
            try:
                self.assertEqual(cloud.call("GET", "/mailbox.json", key=None).json, [mail])
                self.assertEqual(cloud.call("POST", REFRESH, {"refresh_token": a["refresh_token"]}).json["error_code"],
                                 "refresh_token_already_used")
            finally:
                cloud.stop()


class AgeTest(unittest.TestCase):
    def test_used_tokens_idle_sessions_old_mails_and_links_are_dropped_after_their_age(self):
        with tempfile.TemporaryDirectory() as tmp:
            data = Path(tmp) / "cloud.json"
            cloud = LocalCloud(data)
            a = cloud.sign_up("edad")
            email = a["user"]["email"]
            r1 = a["refresh_token"]
            r2 = cloud.call("POST", REFRESH, {"refresh_token": r1}).json["refresh_token"]
            r3 = cloud.call("POST", REFRESH, {"refresh_token": r2}).json["refresh_token"]
            idle = cloud.call("POST", SIGN_IN, {"email": email, "password": PASSWORD}).json["refresh_token"]
            cloud.call("POST", "/auth/v1/recover", {"email": email})  # a /verify link and its mail
            link = cloud.call("GET", "/mailbox.json", key=None).json[0]["link"]
            cloud.stop()

            # The same data file, as a server finds it days later.
            now = int(time.time())
            state = json.loads(data.read_text())
            tokens = state["refresh_tokens"]
            tokens[token_key(r1)]["revoked_at"] = now - 8 * 86400   # used a week and a day ago
            tokens[token_key(r2)]["revoked_at"] = now - 6 * 86400   # used six days ago
            state["sessions"][tokens[token_key(idle)]["session_id"]]["created_at"] = now - 91 * 86400
            for record in state["verify_tokens"].values():
                record["created_at"] = now - 3 * 3600
            state["mails"][0]["sent_at"] = time.strftime("%Y-%m-%dT%H:%M:%S.000000Z", time.gmtime(now - 8 * 86400))
            data.write_text(json.dumps(state))

            cloud = LocalCloud(data)
            try:
                aged = cloud.call("POST", REFRESH, {"refresh_token": r1}, headers=DATED)
                self.assertEqual((aged.status, aged.json["code"]), (400, "refresh_token_not_found"))
                r4 = cloud.call("POST", REFRESH, {"refresh_token": r3})
                self.assertEqual(r4.status, 200, "the reuse of a token dropped for its age ended its session")
                self.assertEqual(cloud.call("POST", REFRESH, {"refresh_token": idle}).json["error_code"],
                                 "refresh_token_not_found")
                self.assertEqual(cloud.call("GET", "/mailbox.json", key=None).json, [])
                expired = cloud.call("GET", urllib.parse.urlsplit(link)._replace(scheme="", netloc="").geturl(), key=None)
                self.assertIn("error_code=otp_expired", expired.headers["Location"])
                # Within its age a used token still ends its session.
                recent = cloud.call("POST", REFRESH, {"refresh_token": r2})
                self.assertEqual(recent.json["error_code"], "refresh_token_already_used")
                self.assertEqual(cloud.call("POST", REFRESH, {"refresh_token": r4.json["refresh_token"]}).json["error_code"],
                                 "refresh_token_not_found")
            finally:
                cloud.stop()
            kept = json.loads(data.read_text())
            self.assertEqual((kept["sessions"], kept["refresh_tokens"], kept["verify_tokens"], kept["mails"]),
                             ({}, {}, {}, []))


if __name__ == "__main__":
    lc.SERVER = sys.argv.pop(1)
    unittest.main(verbosity=2)
