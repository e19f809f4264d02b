-- Puts a state calendar (the app's calendar JSON in row form, snake_case keys) into calendarios_escolares,
-- without owner and without school, or updates the one with the same id. Run as the project owner:
--   psql "$DATABASE_URL" -v ON_ERROR_STOP=1 -v cal="$(cat calendar.json)" -f cloud/load-state-calendar.sql
insert into public.calendarios_escolares
  (id, centro_trabajo_id, estado_republica, ciclo_nombre, t1_inicio, t1_fin, t2_inicio, t2_fin, t3_inicio, t3_fin,
   eventos_especiales, is_active, created_at, user_id, updated_at)
select coalesce(c.id, gen_random_uuid()::text), null, c.estado_republica, c.ciclo_nombre,
       c.t1_inicio, c.t1_fin, c.t2_inicio, c.t2_fin, c.t3_inicio, c.t3_fin,
       coalesce(c.eventos_especiales, '[]'::json), coalesce(c.is_active, true),
       coalesce(c.created_at, now() at time zone 'utc'), null, now()
from json_populate_record(null::public.calendarios_escolares, :'cal') as c
on conflict (id) do update set
  estado_republica = excluded.estado_republica, ciclo_nombre = excluded.ciclo_nombre,
  t1_inicio = excluded.t1_inicio, t1_fin = excluded.t1_fin, t2_inicio = excluded.t2_inicio,
  t2_fin = excluded.t2_fin, t3_inicio = excluded.t3_inicio, t3_fin = excluded.t3_fin,
  eventos_especiales = excluded.eventos_especiales, is_active = excluded.is_active, updated_at = now();
