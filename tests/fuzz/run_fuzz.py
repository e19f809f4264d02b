#!/usr/bin/env python3
"""Builds the fuzz targets with clang's libFuzzer, replays the seed corpus (tests/fixtures/roundtrip, one
input per line) and runs a fixed number of iterations with a fixed seed. Fails on a crash, a broken
round trip or a hang. Exits 77 (skipped) when clang or its fuzzer runtime is missing.

    run_fuzz.py <build folder> [runs]
"""
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
CORPUS = HERE.parents[0] / "fixtures" / "roundtrip"
SKIP = 77
ENV_SEEDS = [
    "SUPABASE_URL=https://x.supabase.co\nSUPABASE_ANON_KEY=abc\n",
    "# comentario\nexport SUPABASE_URL = \"http://127.0.0.1:54321\" # fin\nSUPABASE_ANON_KEY='k=v'\n",
    "\ufeffSUPABASE_URL=\r\nSUPPORT_PHONE=5210000000000\r\n=sin clave\nsolo\n",
]

# target, seed inputs, iterations
TARGETS = [
    ("fuzz_records", "records", 20000),
    ("fuzz_calendario", "records", 10000),
    ("fuzz_iso_date", "dates", 200000),
    ("fuzz_env_file", "env", 50000),
    ("fuzz_session", "session", 30000),
    ("fuzz_localcloud", "http", 5000),
    ("fuzz_links", "links", 50000),
]

SESSION_SEEDS = [
    '{"access_token":"a.b.c","token_type":"bearer","expires_in":3600,"refresh_token":"r",'
    '"user":{"id":"u1","email":"a@escuela.mx","user_metadata":{"nombre":"Ana"},"app_metadata":{},'
    '"identities":[{"id":"i","provider":"email","identity_data":{}}],"created_at":"2026-03-05T10:00:00Z"}}',
    '{"access_token":"a.b.c","refresh_token":"r","expires_at":1772704800,"expires_in":3600,'
    '"token_type":"bearer","user":{"id":"u1"}}',
    '{"id":"u1","email":null,"phone":"","user_metadata":[],"identities":null}',
]

LINK_SEEDS = [
    "vaderorovuz://login-callback/?code=4f1c2d9e-7a3b-4c5d-9e8f-0a1b2c3d4e5f",
    "VADEROROVUZ://Reset-Callback?code=abc#error=access_denied&error_description=Email+link+is+invalid",
    "vaderorovuz://login-callback/#error_description=%E2%9C%85%20ya%20usado&error=server_error\n"
    "vaderorovuz://x/%zz?code=%00\nhttps://example.org/?code=1",
]

HTTP_SEEDS = [
    "GET /rest/v1/centros_trabajo?select=*&order=orden.asc.nullslast,id.asc&offset=0&limit=5 HTTP/1.1\r\n"
    "apikey: clave-publica\r\nAuthorization: Bearer a.b\r\nPrefer: count=exact\r\n\r\n",
    "POST /auth/v1/signup HTTP/1.1\r\napikey: clave-publica\r\nContent-Type: application/json\r\n"
    "Content-Length: 52\r\n\r\n{\"email\":\"a@escuela.mx\",\"password\":\"clave-segura-1\"}",
    "POST /rest/v1/grupos?on_conflict=id&columns=id,grado HTTP/1.1\r\napikey: clave-publica\r\n"
    "Prefer: resolution=merge-duplicates,missing=default\r\nTransfer-Encoding: chunked\r\n\r\n"
    "a\r\n[{\"id\":1}]\r\n0\r\nX-Fin: 1\r\n\r\n",
    "GET /storage/v1/object/public/videoteca/videoteca_completa.json HTTP/1.1\r\nHost: x\r\n\r\n"
    "OPTIONS /rest/v1/alumnos HTTP/1.1\r\n\r\n",
    "POST /storage/v1/object/videoteca/portadas/a.png HTTP/1.1\r\napikey: clave-publica\r\n"
    "Content-Type: multipart/form-data; boundary=xYz\r\nContent-Length: 150\r\n\r\n"
    "--xYz\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n"
    "--xYz\r\nContent-Disposition: form-data; name=\"\"; filename=\"a.png\"\r\n\r\nPNG\r\n--xYz--\r\n",
]


def seeds(kind, folder):
    folder.mkdir(parents=True)
    count = 0
    if kind in ("env", "session", "http", "links"):
        # Whole texts, not lines.
        texts = {"env": ENV_SEEDS, "session": SESSION_SEEDS, "http": HTTP_SEEDS, "links": LINK_SEEDS}[kind]
        for i, text in enumerate(texts):
            (folder / f"{kind}-{i}").write_text(text, encoding="utf-8")
        return len(texts)
    files = sorted(CORPUS.glob("*.jsonl")) if kind == "records" else [CORPUS / "iso_date.txt"]
    for f in files:
        for line in f.read_text(encoding="utf-8").splitlines():
            if line.strip() and not line.startswith("#"):
                (folder / f"{f.stem}-{count}").write_text(line, encoding="utf-8")
                count += 1
    return count


def main():
    build = Path(sys.argv[1]) / "fuzz"
    scale = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
    clang = shutil.which("clang++")
    if not clang:
        print("clang++ is not installed; skipping")
        return SKIP
    configure = subprocess.run(["cmake", "-S", str(HERE), "-B", str(build), "-G", "Ninja",
                                f"-DCMAKE_CXX_COMPILER={clang}", "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                               capture_output=True, text=True)
    if configure.returncode != 0:
        print(configure.stdout + configure.stderr)
        return 1
    built = subprocess.run(["cmake", "--build", str(build), "-j", "4"], capture_output=True, text=True)
    if built.returncode != 0:
        if "libclang_rt.fuzzer" in built.stdout + built.stderr:
            print("clang's fuzzer runtime is missing; skipping")
            return SKIP
        print(built.stdout + built.stderr)
        return 1
    env = dict(os.environ, TZ="America/Tijuana")  # a zone with daylight-saving gaps
    failed = False
    with tempfile.TemporaryDirectory(prefix="plumaris-fuzz-") as tmp:
        for target, kind, runs in TARGETS:
            corpus = Path(tmp) / target
            n = seeds(kind, corpus)
            cmd = [str(build / target), "-seed=1", f"-runs={int(runs * scale)}", "-timeout=60", "-rss_limit_mb=2048",
                   f"-artifact_prefix={tmp}/{target}-", str(corpus)]
            proc = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=1800)
            ok = proc.returncode == 0
            print(f"{target}: {n} seeds, {int(runs * scale)} runs: {'ok' if ok else 'FAILED'}")
            if not ok:
                failed = True
                print(proc.stderr[-6000:])
                for artifact in Path(tmp).glob(f"{target}-*"):
                    print(f"input {artifact.name}: {artifact.read_bytes()[:2000]!r}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
