-- The Plumaris cloud project: the teachers' record tables, their profiles, the access rules and the two
-- storage buckets. Run it in the project's SQL editor (or with psql as the project owner). Running it again
-- keeps the data and puts the rules back as written here.
--
-- Column types give the app's JSON forms back value for value: dates are `date` (YYYY-MM-DD), the app's
-- zone-less local date-times are `timestamp without time zone`, the upload time `updated_at` (UTC, "Z") is
-- `timestamptz`, grades are `double precision` (8.0 reads back as 8), and the calendar's special events are
-- `json`, which keeps the events' keys in their order (`jsonb` would reorder them).
-- Record ids are the app's own text ids; no foreign keys between record tables, so that an upload of one
-- kind of record never waits on another.

begin;

create table if not exists public.centros_trabajo (
  id          text primary key,
  nombre      text,
  clave       text,
  sector      text,
  zona        text,
  comunidad   text,
  is_deleted  boolean not null default false,
  orden       bigint,
  user_id     uuid not null default auth.uid() references auth.users (id) on delete cascade,
  updated_at  timestamptz not null default now()
);

create table if not exists public.grupos (
  id                 text primary key,
  centro_trabajo_id  text,
  grado              text,
  grupo_letra        text,
  ciclo_escolar      text,
  is_deleted         boolean not null default false,
  orden              bigint,
  user_id            uuid not null default auth.uid() references auth.users (id) on delete cascade,
  updated_at         timestamptz not null default now()
);

create table if not exists public.alumnos (
  id                text primary key,
  grupo_id          text,
  matricula         text,
  apellido_paterno  text,
  apellido_materno  text,
  nombres           text,
  genero            text,
  edad              integer,
  observaciones     text,
  curp              text,
  is_deleted        boolean not null default false,
  orden             bigint,
  user_id           uuid not null default auth.uid() references auth.users (id) on delete cascade,
  updated_at        timestamptz not null default now()
);

create table if not exists public.asistencias (
  id          text primary key,
  grupo_id    text,
  alumno_id   text,
  fecha       date,
  estado      text,
  orden       bigint,
  user_id     uuid not null default auth.uid() references auth.users (id) on delete cascade,
  updated_at  timestamptz not null default now()
);

create table if not exists public.evidencias (
  id              text primary key,
  rasgo_id        text,
  grupo_id        text,
  trimestre       integer,
  nombre          text,
  descripcion     text,
  fecha_creacion  timestamp without time zone,
  is_deleted      boolean not null default false,
  orden           bigint,
  user_id         uuid not null default auth.uid() references auth.users (id) on delete cascade,
  updated_at      timestamptz not null default now()
);

create table if not exists public.calificaciones (
  id            text primary key,
  evidencia_id  text,
  alumno_id     text,
  valor         double precision,
  observacion   text,
  orden         bigint,
  user_id       uuid not null default auth.uid() references auth.users (id) on delete cascade,
  updated_at    timestamptz not null default now()
);

create table if not exists public.rasgos_evaluacion (
  id               text primary key,
  grupo_id         text,
  campo_formativo  text,
  nombre           text,
  porcentaje       integer,
  deleted_at       timestamp without time zone,
  orden            bigint,
  user_id          uuid not null default auth.uid() references auth.users (id) on delete cascade,
  updated_at       timestamptz not null default now()
);

-- A state calendar (holidays, vacations, council days of a state) has neither school nor owner: the
-- administrator puts it in and every teacher reads it. A school calendar belongs to its teacher.
create table if not exists public.calendarios_escolares (
  id                  text primary key,
  centro_trabajo_id   text,
  estado_republica    text,
  ciclo_nombre        text,
  t1_inicio           date,
  t1_fin              date,
  t2_inicio           date,
  t2_fin              date,
  t3_inicio           date,
  t3_fin              date,
  eventos_especiales  json not null default '[]'::json,
  is_active           boolean not null default true,
  created_at          timestamp without time zone not null default (now() at time zone 'utc'),
  orden               bigint,
  user_id             uuid default auth.uid() references auth.users (id) on delete cascade,
  updated_at          timestamptz not null default now()
);

-- One profile per teacher; the app writes its times as local date-times without a zone.
create table if not exists public.perfiles_maestros (
  id                uuid primary key default gen_random_uuid(),
  user_id           uuid not null unique default auth.uid() references auth.users (id) on delete cascade,
  nombres           text,
  apellido_paterno  text,
  apellido_materno  text,
  fecha_nacimiento  date,
  telefono          text,
  genero            text,
  created_at        timestamp without time zone not null default (now() at time zone 'utc'),
  updated_at        timestamp without time zone not null default (now() at time zone 'utc')
);

-- `orden` is a row's place in the teacher's local list: the download reads each table by it (nulls last), then
-- by id, so the lists come back in the order the teacher kept them. A project set up before it gets the column
-- here; its rows keep a null place until the teacher's next upload.
do $$
declare
  t text;
begin
  foreach t in array array['centros_trabajo', 'grupos', 'alumnos', 'asistencias', 'evidencias',
                           'calificaciones', 'rasgos_evaluacion', 'calendarios_escolares']
  loop
    execute format('alter table public.%I add column if not exists orden bigint', t);
    execute format('create index if not exists %I on public.%I (user_id, orden, id)', t || '_orden_idx', t);
  end loop;
end $$;

-- Access rules: a teacher reads and writes only the rows with their own user_id.
do $$
declare
  t text;
begin
  foreach t in array array['centros_trabajo', 'grupos', 'alumnos', 'asistencias', 'evidencias',
                           'calificaciones', 'rasgos_evaluacion', 'calendarios_escolares', 'perfiles_maestros']
  loop
    execute format('create index if not exists %I on public.%I (user_id)', t || '_user_id_idx', t);
    execute format('alter table public.%I enable row level security', t);
    execute format('drop policy if exists "own rows: read" on public.%I', t);
    execute format('drop policy if exists "own rows: insert" on public.%I', t);
    execute format('drop policy if exists "own rows: update" on public.%I', t);
    execute format('drop policy if exists "own rows: delete" on public.%I', t);
    execute format('create policy "own rows: read" on public.%I for select to authenticated
                      using (user_id = (select auth.uid()))', t);
    execute format('create policy "own rows: insert" on public.%I for insert to authenticated
                      with check (user_id = (select auth.uid()))', t);
    execute format('create policy "own rows: update" on public.%I for update to authenticated
                      using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()))', t);
    execute format('create policy "own rows: delete" on public.%I for delete to authenticated
                      using (user_id = (select auth.uid()))', t);
  end loop;
end $$;

-- ... and every signed-in teacher reads the state calendars. Only rows without an owner count, so a teacher's
-- own calendar without a school never becomes visible to the others.
drop policy if exists "state calendars: read" on public.calendarios_escolares;
create policy "state calendars: read" on public.calendarios_escolares for select to authenticated
  using (user_id is null and centro_trabajo_id is null);

-- Storage: "app_data" keeps the uploaded log files, each teacher only under error_reports/<own id>/;
-- "videoteca" holds the downloadable video table, readable by everyone.
insert into storage.buckets (id, name, public) values ('app_data', 'app_data', false)
  on conflict (id) do update set public = excluded.public;
insert into storage.buckets (id, name, public) values ('videoteca', 'videoteca', true)
  on conflict (id) do update set public = excluded.public;

drop policy if exists "app_data: own error reports: read" on storage.objects;
drop policy if exists "app_data: own error reports: insert" on storage.objects;
drop policy if exists "app_data: own error reports: update" on storage.objects;
drop policy if exists "videoteca: read" on storage.objects;

create policy "app_data: own error reports: read" on storage.objects for select to authenticated
  using (bucket_id = 'app_data'
         and (storage.foldername(name))[1] = 'error_reports'
         and (storage.foldername(name))[2] = (select auth.uid()::text));
create policy "app_data: own error reports: insert" on storage.objects for insert to authenticated
  with check (bucket_id = 'app_data'
              and (storage.foldername(name))[1] = 'error_reports'
              and (storage.foldername(name))[2] = (select auth.uid()::text));
-- Replacing a log of the same day (an upsert) needs the update rule as well as the read rule.
create policy "app_data: own error reports: update" on storage.objects for update to authenticated
  using (bucket_id = 'app_data'
         and (storage.foldername(name))[1] = 'error_reports'
         and (storage.foldername(name))[2] = (select auth.uid()::text))
  with check (bucket_id = 'app_data'
              and (storage.foldername(name))[1] = 'error_reports'
              and (storage.foldername(name))[2] = (select auth.uid()::text));
create policy "videoteca: read" on storage.objects for select to anon, authenticated
  using (bucket_id = 'videoteca');

commit;
