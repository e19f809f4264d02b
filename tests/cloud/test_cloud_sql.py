#!/usr/bin/env python3
"""cloud/schema.sql on a real PostgreSQL: the access rules between teachers, the state calendars, the value
forms the app reads back, and the storage policies.

A scratch cluster is started in a temporary folder (Unix socket only) with the hosted surroundings of
cloud/tests/hosted-env.sql; rows go in through json_populate_record, as the service's REST layer does, and
come out through to_json, as it answers them.
"""
import glob
import json
import os
import pwd
import re
import shutil
import subprocess
import tempfile
import unittest
import uuid
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
HOSTED_ENV = ROOT / "cloud" / "tests" / "hosted-env.sql"
SCHEMA = ROOT / "cloud" / "schema.sql"
LOAD_STATE_CALENDAR = ROOT / "cloud" / "load-state-calendar.sql"
SAMPLE_CALENDAR = ROOT / "localcloud" / "samples" / "calendario-quintana-roo-2026-2027.json"
ERROR = re.compile(r"ERROR:\s+([0-9A-Z]{5}): (.*)")


class SqlError(Exception):
    def __init__(self, code, message):
        super().__init__(f"{code}: {message}")
        self.code = code
        self.message = message


class Cluster:
    """A throwaway PostgreSQL server listening on a socket in its own folder."""

    def __init__(self):
        bins = sorted(glob.glob("/usr/lib/postgresql/*/bin"), key=lambda p: int(p.split("/")[-2]))
        if not bins:
            raise unittest.SkipTest("Debian's postgresql package is not installed")
        self.bin = Path(bins[-1])
        self.dir = Path(tempfile.mkdtemp(prefix="plumaris-cloud-sql-"))
        os.chmod(self.dir, 0o755)
        if os.geteuid() == 0:  # the server refuses to run as root
            pg = pwd.getpwnam("postgres")
            os.chown(self.dir, pg.pw_uid, pg.pw_gid)
        self._as_server([str(self.bin / "initdb"), "-D", str(self.dir / "data"), "-U", "postgres", "-A", "trust",
                         "-E", "UTF8", "--locale=C.UTF-8"])
        options = f"-c listen_addresses='' -c unix_socket_directories='{self.dir}' -p 5432 -c fsync=off -c timezone=UTC"
        self._as_server([str(self.bin / "pg_ctl"), "-D", str(self.dir / "data"), "-l", str(self.dir / "server.log"),
                         "-w", "-o", options, "start"])

    def _as_server(self, cmd):
        if os.geteuid() == 0:
            cmd = ["runuser", "-u", "postgres", "--"] + cmd
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def run(self, sql, **variables):
        """Runs a script as the project owner; returns the rows of its last statement or raises SqlError."""
        proc = subprocess.run(
            [str(self.bin / "psql"), "-h", str(self.dir), "-p", "5432", "-U", "postgres", "-d", "postgres",
             "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1"] + [f"--variable={k}={v}" for k, v in variables.items()],
            input="\\set VERBOSITY verbose\n" + sql, text=True, capture_output=True)
        if proc.returncode != 0:
            m = ERROR.search(proc.stderr)
            if not m:
                raise RuntimeError(proc.stderr)
            raise SqlError(m.group(1), m.group(2))
        return [line for line in proc.stdout.splitlines() if line]

    def stop(self):
        try:
            self._as_server([str(self.bin / "pg_ctl"), "-D", str(self.dir / "data"), "-m", "immediate", "-w", "stop"])
        finally:
            shutil.rmtree(self.dir, ignore_errors=True)


def as_caller(claims, role, sql):
    return (f"begin;\nset local \"request.jwt.claims\" = '{json.dumps(claims)}';\nset local role {role};\n"
            f"{sql}\ncommit;\n")


def literal(value):
    return "'" + value.replace("'", "''") + "'"


A = str(uuid.uuid4())
B = str(uuid.uuid4())

# One row of each table in the form the app uploads (keys and value forms of its local JSON, renamed).
ROWS = {
    "centros_trabajo": {"id": "ct-1", "nombre": "Esc. Sec. Tv. 12", "clave": "23ETV0012X", "sector": None,
                        "zona": "003", "comunidad": "Chetumal", "is_deleted": False, "orden": 0},
    "grupos": {"id": "gr-1", "centro_trabajo_id": "ct-1", "grado": "1º", "grupo_letra": "A",
               "ciclo_escolar": "2026-2027", "is_deleted": False, "orden": 0},
    "alumnos": {"id": "al-1", "grupo_id": "gr-1", "matricula": None, "apellido_paterno": "Canul",
                "apellido_materno": None, "nombres": "Ana", "genero": "Femenino", "edad": 12,
                "observaciones": None, "curp": None, "is_deleted": False, "orden": 0},
    "asistencias": {"id": "as-1", "grupo_id": "gr-1", "alumno_id": "al-1", "fecha": "2026-03-05",
                    "estado": "retardo", "orden": 0},
    "evidencias": {"id": "ev-1", "rasgo_id": "ra-1", "grupo_id": "gr-1", "trimestre": 2, "nombre": "Mapa",
                   "descripcion": None, "fecha_creacion": "2026-03-05T10:30:00.000", "is_deleted": False, "orden": 0},
    "calificaciones": {"id": "ca-1", "evidencia_id": "ev-1", "alumno_id": "al-1", "valor": 8.0,
                       "observacion": None, "orden": 0},
    "rasgos_evaluacion": {"id": "ra-1", "grupo_id": "gr-1", "campo_formativo": "Lenguajes", "nombre": "Tareas",
                          "porcentaje": 40, "deleted_at": "2026-01-10T08:00:00.000", "orden": 0},
    "calendarios_escolares": {"id": "cal-1", "centro_trabajo_id": "ct-1", "estado_republica": "Quintana Roo",
                              "ciclo_nombre": "2026-2027", "t1_inicio": "2026-08-31", "t1_fin": "2026-11-27",
                              "t2_inicio": "2026-11-30", "t2_fin": "2027-03-12", "t3_inicio": "2027-03-16",
                              "t3_fin": "2027-07-15",
                              "eventos_especiales": [{"fecha": "2026-10-02", "tipo": "excepcion", "motivo": "Lluvias"}],
                              "is_active": True, "created_at": "2026-08-20T09:15:00.250", "orden": 0},
    "perfiles_maestros": {"id": str(uuid.uuid4()), "nombres": "Lucía", "apellido_paterno": "Canul",
                          "apellido_materno": "", "fecha_nacimiento": "1988-04-12", "telefono": "9831234567",
                          "genero": "femenino", "created_at": "2026-03-05T10:30:00.000",
                          "updated_at": "2026-03-05T10:30:00.500"},
}
UPDATED_AT = "2026-03-05T16:20:00.123Z"


def uploaded(table, owner, **changes):
    row = dict(ROWS[table], user_id=owner, **changes)
    if table != "perfiles_maestros":
        row["updated_at"] = UPDATED_AT
    return row


def insert(table, row, upsert=False):
    # Compact JSON, as the clients send it: a json column keeps the text exactly as given.
    payload = literal(json.dumps(row, ensure_ascii=False, separators=(",", ":")))
    sql = f"insert into public.{table} select * from json_populate_record(null::public.{table}, {payload})"
    if upsert:
        columns = ", ".join(f"{c} = excluded.{c}" for c in row if c != "id")
        sql += f" on conflict (id) do update set {columns}"
    return sql + ";"


def count(table, where="true"):
    return f"select count(*) from public.{table} where {where};"


class CloudSchemaTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.db = Cluster()
        try:
            cls.db.run(HOSTED_ENV.read_text())
            cls.db.run(SCHEMA.read_text())
            cls.db.run(SCHEMA.read_text())  # applying it again must work and keep the rules
            cls.db.run(f"insert into auth.users (id, email) values ('{A}', 'a@escuela.mx'), ('{B}', 'b@escuela.mx');")
            for table in ROWS:
                cls.db.run(as_caller({"sub": A, "role": "authenticated"}, "authenticated",
                                     insert(table, uploaded(table, A))))
        except BaseException:
            cls.db.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.db.stop()

    def teacher(self, uid, sql):
        return self.db.run(as_caller({"sub": uid, "role": "authenticated"}, "authenticated", sql))

    def anon(self, sql):
        return self.db.run(as_caller({"role": "anon"}, "anon", sql))

    def assertRefused(self, sql_call, using_expression):
        with self.assertRaises(SqlError) as raised:
            sql_call()
        self.assertEqual(raised.exception.code, "42501")
        if using_expression is None:
            return
        expected = "new row violates row-level security policy " + ("(USING expression) " if using_expression else "")
        self.assertTrue(raised.exception.message.startswith(expected), raised.exception.message)

    def test_teachers_cannot_read_or_write_each_others_rows(self):
        for table in ROWS:
            with self.subTest(table=table):
                row_id = ROWS[table]["id"]
                self.assertEqual(self.teacher(A, count(table, f"id = '{row_id}'")), ["1"])
                self.assertEqual(self.teacher(B, count(table, f"id = '{row_id}'")), ["0"])
                # Updates and deletes of rows one cannot see change nothing, silently.
                self.assertEqual(self.teacher(B, f"with u as (update public.{table} set user_id = '{B}' "
                                                 f"where id = '{row_id}' returning 1) select count(*) from u;"), ["0"])
                self.assertEqual(self.teacher(B, f"with d as (delete from public.{table} where id = '{row_id}' "
                                                 f"returning 1) select count(*) from d;"), ["0"])
                # The sync's upsert over another teacher's row is refused with 42501: the proposed row is checked
                # first (plain message when it names the other owner), then the row it would replace.
                for owner in (B, A):
                    self.assertRefused(lambda: self.teacher(B, insert(table, uploaded(table, owner), upsert=True)),
                                       using_expression=owner == B)
                fresh_id = str(uuid.uuid4()) if table == "perfiles_maestros" else row_id + "-b"
                self.assertRefused(lambda: self.teacher(B, insert(table, uploaded(table, A, id=fresh_id))),
                                   using_expression=False)
                self.assertEqual(self.db.run(count(table, f"user_id = '{A}'")), ["1"])
                self.assertEqual(self.db.run(count(table, f"user_id = '{B}'")), ["0"])

    def test_values_come_back_in_the_apps_json_forms(self):
        cases = [
            ("calificaciones", '"valor":8,'),
            ("asistencias", '"fecha":"2026-03-05",'),
            ("evidencias", '"fecha_creacion":"2026-03-05T10:30:00",'),
            ("rasgos_evaluacion", '"deleted_at":"2026-01-10T08:00:00",'),
            ("centros_trabajo", '"updated_at":"2026-03-05T16:20:00.123+00:00"'),
            ("calendarios_escolares",
             '"eventos_especiales":[{"fecha":"2026-10-02","tipo":"excepcion","motivo":"Lluvias"}],'),
            ("calendarios_escolares", '"created_at":"2026-08-20T09:15:00.25",'),
            ("perfiles_maestros", '"fecha_nacimiento":"1988-04-12",'),
            ("perfiles_maestros", '"updated_at":"2026-03-05T10:30:00.5"'),
        ]
        for table, fragment in cases:
            with self.subTest(table=table, fragment=fragment):
                text = self.teacher(A, f"select to_json(t) from public.{table} t;")[0]
                self.assertIn(fragment, text)
        # Every column comes back under its own name, in the order of the cloud rows the sync writes.
        for table, row in ROWS.items():
            with self.subTest(table=table):
                text = self.teacher(A, f"select to_json(t) from public.{table} t;")[0]
                if table == "perfiles_maestros":
                    expected = ["id", "user_id"] + [k for k in row if k != "id"]
                else:
                    expected = list(row) + ["user_id", "updated_at"]
                self.assertEqual(list(json.loads(text)), expected)

    def test_every_teacher_reads_the_state_calendars_only(self):
        state = {"id": "qroo-2026", "centro_trabajo_id": None, "estado_republica": "Quintana Roo",
                 "ciclo_nombre": "2026-2027", "t1_inicio": "2026-08-31", "t1_fin": "2026-11-27",
                 "t2_inicio": "2026-11-30", "t2_fin": "2027-03-12", "t3_inicio": "2027-03-16", "t3_fin": "2027-07-15",
                 "eventos_especiales": [{"tipo": "festivo", "fecha": "2026-09-16", "motivo": "Independencia"}],
                 "is_active": True, "created_at": "2026-07-01T09:00:00.000", "user_id": None,
                 "updated_at": UPDATED_AT}
        admin_school = dict(state, id="cal-admin", centro_trabajo_id="ct-1")
        self.db.run(insert("calendarios_escolares", state) + insert("calendarios_escolares", admin_school))
        self.addCleanup(self.db.run, "delete from public.calendarios_escolares where id in ('qroo-2026', 'cal-admin');")
        # A teacher's own calendar without a school stays theirs.
        self.teacher(A, insert("calendarios_escolares", uploaded("calendarios_escolares", A, id="cal-a-sin-escuela",
                                                                 centro_trabajo_id=None)))
        self.addCleanup(self.db.run, "delete from public.calendarios_escolares where id = 'cal-a-sin-escuela';")
        for who in (A, B):
            with self.subTest(teacher=who):
                self.assertEqual(self.teacher(who, "select id from public.calendarios_escolares "
                                                   "where user_id is null order by id;"), ["qroo-2026"])
                self.assertEqual(self.teacher(who, "select eventos_especiales::text from public.calendarios_escolares "
                                                   "where id = 'qroo-2026';"),
                                 ['[{"tipo":"festivo","fecha":"2026-09-16","motivo":"Independencia"}]'])
        self.assertEqual(self.teacher(B, count("calendarios_escolares", "id = 'cal-a-sin-escuela'")), ["0"])
        self.assertEqual(self.anon(count("calendarios_escolares")), ["0"])
        self.assertEqual(self.teacher(B, "with u as (update public.calendarios_escolares set ciclo_nombre = 'x' "
                                         "where id = 'qroo-2026' returning 1) select count(*) from u;"), ["0"])
        # The upload of a school calendar that the administrator put in without an owner meets 42501,
        # which the sync reports as harmless.
        self.assertRefused(lambda: self.teacher(A, insert("calendarios_escolares",
                                                          uploaded("calendarios_escolares", A, id="cal-admin"),
                                                          upsert=True)),
                           using_expression=True)

    def test_the_sample_state_calendar_loads_as_written(self):
        sample = SAMPLE_CALENDAR.read_text()
        self.db.run(LOAD_STATE_CALENDAR.read_text(), cal=sample)
        self.db.run(LOAD_STATE_CALENDAR.read_text(), cal=sample)  # loading it again updates it in place
        calendar_id = json.loads(sample)["id"]
        self.addCleanup(self.db.run, f"delete from public.calendarios_escolares where id = '{calendar_id}';")
        for who in (A, B):
            with self.subTest(teacher=who):
                self.assertEqual(self.teacher(who, count("calendarios_escolares", f"id = '{calendar_id}'")), ["1"])
                # json keeps the file's own layout, line breaks included, so the row spans several output lines.
                row = json.loads("\n".join(self.teacher(
                    who, f"select to_json(c) from public.calendarios_escolares c where id = '{calendar_id}';")))
                self.assertEqual(row["eventos_especiales"], json.loads(sample)["eventos_especiales"])
                self.assertEqual(list(row["eventos_especiales"][5]), ["tipo", "inicio", "fin", "motivo"])
                self.assertEqual((row["user_id"], row["centro_trabajo_id"], row["t3_fin"]), (None, None, "2027-07-15"))

    def test_one_profile_per_teacher(self):
        with self.assertRaises(SqlError) as raised:
            self.teacher(A, insert("perfiles_maestros", uploaded("perfiles_maestros", A, id=str(uuid.uuid4()))))
        self.assertEqual(raised.exception.code, "23505")
        self.assertIn("perfiles_maestros_user_id_key", raised.exception.message)
        self.teacher(B, insert("perfiles_maestros", uploaded("perfiles_maestros", B, id=str(uuid.uuid4()))))
        self.addCleanup(self.db.run, f"delete from public.perfiles_maestros where user_id = '{B}';")
        self.assertEqual(self.teacher(B, "select count(*) from public.perfiles_maestros;"), ["1"])

    def test_anonymous_callers_get_nothing(self):
        self.assertEqual(self.anon(count("centros_trabajo")), ["0"])
        self.assertRefused(lambda: self.anon(insert("centros_trabajo", uploaded("centros_trabajo", A, id="ct-anon"))),
                           using_expression=False)

    def test_storage_policies(self):
        self.db.run("insert into storage.objects (bucket_id, name, owner) "
                    "values ('videoteca', 'videoteca_completa.json', null) on conflict do nothing;")
        own = f"error_reports/{A}/plumaris_2026-03-05.log"

        def put(who, bucket, name):
            sql = (f"insert into storage.objects (bucket_id, name) values ('{bucket}', {literal(name)}) "
                   f"on conflict (bucket_id, name) do update set updated_at = now();")
            return self.teacher(who, sql) if who else self.anon(sql)

        def visible(who, bucket, name):
            sql = f"select count(*) from storage.objects where bucket_id = '{bucket}' and name = {literal(name)};"
            return (self.teacher(who, sql) if who else self.anon(sql)) == ["1"]

        put(A, "app_data", own)
        put(A, "app_data", own)  # a second upload of the day's log replaces the first
        self.assertTrue(visible(A, "app_data", own))
        refused = [
            (B, "app_data", own),                                          # someone else's folder
            (A, "app_data", f"error_reports/{A}"),                         # no file name under the folder
            (A, "app_data", f"otros/{A}/x.log"),
            (A, "app_data", f"{A}/error_reports/x.log"),
            (None, "app_data", own),
            (A, "videoteca", "videoteca_completa.json"),
        ]
        for who, bucket, name in refused:
            with self.subTest(who=who, bucket=bucket, name=name):
                self.assertRefused(lambda: put(who, bucket, name), using_expression=None)
        self.assertFalse(visible(B, "app_data", own))
        self.assertFalse(visible(None, "app_data", own))
        for who in (A, B, None):
            with self.subTest(reader=who):
                self.assertTrue(visible(who, "videoteca", "videoteca_completa.json"))


def schema_before_orden():
    """cloud/schema.sql as a project set up before the rows kept their place: no `orden` column."""
    text = re.sub(r"\n  orden +bigint,", "", SCHEMA.read_text())
    start = text.index("-- `orden` is a row's place")
    end = text.index("end $$;\n", start) + len("end $$;\n")
    return text[:start] + text[end:]


class ExistingProjectTest(unittest.TestCase):
    """An existing project gets the `orden` column from the same script, keeping its rows."""

    def test_rows_keep_their_data_and_read_in_order_with_old_rows_last(self):
        db = Cluster()
        try:
            db.run(HOSTED_ENV.read_text())
            old = schema_before_orden()
            self.assertNotIn("orden", old)
            db.run(old)
            db.run(f"insert into auth.users (id, email) values ('{A}', 'a@escuela.mx');")
            caller = {"sub": A, "role": "authenticated"}
            for table in ROWS:
                if table == "perfiles_maestros":
                    continue
                row = {k: v for k, v in uploaded(table, A).items() if k != "orden"}
                db.run(as_caller(caller, "authenticated", insert(table, row)))
            db.run(SCHEMA.read_text())
            for table in ROWS:
                if table == "perfiles_maestros":
                    continue
                with self.subTest(table=table):
                    self.assertEqual(db.run(f"select data_type from information_schema.columns where "
                                            f"table_schema = 'public' and table_name = '{table}' and "
                                            f"column_name = 'orden';"), ["bigint"])
                    self.assertEqual(db.run(f"select count(*) from public.{table} where orden is null;"), ["1"])
            # Rows sent after the column came read first, by their place, then the old ones by id: the
            # order the app's download asks for.
            for i, place in ((2, 1), (3, 0)):
                row = uploaded("grupos", A, id=f"gr-{i}", orden=place)
                db.run(as_caller(caller, "authenticated", insert("grupos", row)))
            self.assertEqual(db.run(as_caller(caller, "authenticated",
                                              "select id from public.grupos order by orden asc nulls last, id;")),
                             ["gr-3", "gr-2", "gr-1"])
        finally:
            db.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
