// The service makers' own JavaScript client, unchanged, against the local cloud.
// LOCALCLOUD_URL and LOCALCLOUD_ANON_KEY come from run_js_test.sh, which started the server.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { createClient } from '@supabase/supabase-js';
import WebSocket from 'ws';

const url = process.env.LOCALCLOUD_URL;
const anonKey = process.env.LOCALCLOUD_ANON_KEY;
assert.ok(url && anonKey, 'LOCALCLOUD_URL and LOCALCLOUD_ANON_KEY must be set');

function client(flowType = 'implicit') {
  return createClient(url, anonKey, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false, flowType },
    realtime: { transport: WebSocket },
  });
}

function uniqueEmail(name) {
  return `${name}.${randomUUID().slice(0, 8)}@escuela.example.mx`;
}

async function signedUp(name) {
  const sb = client();
  const email = uniqueEmail(name);
  const { data, error } = await sb.auth.signUp({ email, password: 'clave-segura-1' });
  assert.equal(error, null);
  assert.ok(data.session, 'an account is confirmed at once and comes with a session');
  return { sb, email, user: data.user, session: data.session };
}

test('sign-up and sign-in, with the service errors the client understands', async () => {
  const { email, user } = await signedUp('ana');
  assert.equal(user.email, email);
  assert.deepEqual(user.identities.map((i) => i.provider), ['email']);

  const again = await client().auth.signUp({ email, password: 'otra-clave-2' });
  assert.equal(again.error?.code, 'user_already_exists');
  assert.equal(again.error?.status, 422);

  const wrong = await client().auth.signInWithPassword({ email, password: 'no-es-esta' });
  assert.equal(wrong.error?.message, 'Invalid login credentials');
  assert.equal(wrong.error?.code, 'invalid_credentials');

  const sb = client();
  const { data, error } = await sb.auth.signInWithPassword({ email: email.toUpperCase(), password: 'clave-segura-1' });
  assert.equal(error, null);
  assert.equal(data.user.id, user.id);
  const current = await sb.auth.getUser();
  assert.equal(current.data.user.id, user.id);
});

test('upsert and select of record rows, kept apart per teacher', async () => {
  const a = await signedUp('docente.a');
  const b = await signedUp('docente.b');
  const schoolId = randomUUID();
  const rows = [
    { id: schoolId, nombre: 'Esc. Sec. Tv. 12', clave: '23ETV0012X', sector: null, zona: '003', comunidad: 'Chetumal',
      is_deleted: false, orden: 0, user_id: a.user.id, updated_at: '2026-03-05T16:20:00.123Z' },
  ];
  const up = await a.sb.from('centros_trabajo').upsert(rows);
  assert.equal(up.error, null);

  const mine = await a.sb.from('centros_trabajo').select('*');
  assert.equal(mine.error, null);
  assert.deepEqual(mine.data, [{ ...rows[0], updated_at: '2026-03-05T16:20:00.123+00:00' }]);

  const grade = { id: randomUUID(), evidencia_id: randomUUID(), alumno_id: randomUUID(), valor: 8.0, observacion: null,
    user_id: a.user.id, updated_at: new Date().toISOString() };
  assert.equal((await a.sb.from('calificaciones').upsert([grade])).error, null);
  const grades = await a.sb.from('calificaciones').select('valor').eq('id', grade.id).single();
  assert.equal(grades.data.valor, 8);

  // The other teacher neither sees the row nor may take it over.
  const theirs = await b.sb.from('centros_trabajo').select('*');
  assert.deepEqual(theirs.data, []);
  const takeover = await b.sb.from('centros_trabajo').upsert([{ ...rows[0], nombre: 'Ajena', user_id: b.user.id }]);
  assert.equal(takeover.error?.code, '42501');
  assert.match(takeover.error?.message, /row-level security/);
  assert.equal((await a.sb.from('centros_trabajo').select('nombre').eq('id', schoolId).single()).data.nombre,
    'Esc. Sec. Tv. 12');

  // Every signed-in teacher reads the state calendar loaded into the cloud.
  const calendars = await b.sb.from('calendarios_escolares').select('estado_republica, eventos_especiales');
  assert.equal(calendars.error, null);
  const qroo = calendars.data.find((c) => c.estado_republica === 'Quintana Roo');
  assert.ok(qroo, 'the state calendar is readable');
  assert.deepEqual(Object.keys(qroo.eventos_especiales[0]), ['tipo', 'fecha', 'motivo']);
});

test('teacher profile: at most one row per teacher', async () => {
  const { sb, user } = await signedUp('perfil');
  const none = await sb.from('perfiles_maestros').select('nombres, apellido_paterno, genero').eq('user_id', user.id)
    .maybeSingle();
  assert.equal(none.error, null);
  assert.equal(none.data, null);
  const profile = { user_id: user.id, nombres: 'Lucía', apellido_paterno: 'Canul', apellido_materno: '',
    fecha_nacimiento: '1988-04-12', telefono: '9831234567', genero: 'femenino',
    created_at: '2026-03-05T10:30:00.000', updated_at: '2026-03-05T10:30:00.500' };
  assert.equal((await sb.from('perfiles_maestros').insert(profile)).error, null);
  const row = await sb.from('perfiles_maestros').select('*').eq('user_id', user.id).maybeSingle();
  assert.equal(row.data.nombres, 'Lucía');
  assert.equal(row.data.fecha_nacimiento, '1988-04-12');
  assert.equal(row.data.created_at, '2026-03-05T10:30:00');
  assert.equal(row.data.updated_at, '2026-03-05T10:30:00.5');
  const second = await sb.from('perfiles_maestros').insert(profile);
  assert.equal(second.error?.code, '23505');
  const edit = await sb.from('perfiles_maestros').update({ telefono: '9830000000' }).eq('user_id', user.id);
  assert.equal(edit.error, null);
  assert.equal((await sb.from('perfiles_maestros').select('telefono').eq('user_id', user.id).single()).data.telefono,
    '9830000000');
});

test('storage: log upload under the own folder, video table download', async () => {
  const { sb, user } = await signedUp('bitacora');
  const path = `error_reports/${user.id}/plumaris_2026-03-05.log`;
  const first = await sb.storage.from('app_data').upload(path, Buffer.from('[10:00:00] [INFO] uno\n'),
    { contentType: 'text/plain' });
  assert.equal(first.error, null);
  assert.equal(first.data.fullPath, `app_data/${path}`);

  const duplicate = await sb.storage.from('app_data').upload(path, Buffer.from('otra vez\n'));
  assert.ok(duplicate.error, 'an existing object is not replaced without upsert');

  const replaced = await sb.storage.from('app_data').upload(path, Buffer.from('[11:00:00] [INFO] dos\n'),
    { contentType: 'text/plain', upsert: true });
  assert.equal(replaced.error, null);
  const back = await sb.storage.from('app_data').download(path);
  assert.equal(back.error, null);
  assert.equal(await back.data.text(), '[11:00:00] [INFO] dos\n');

  const foreign = await sb.storage.from('app_data').upload(`error_reports/${randomUUID()}/x.log`, Buffer.from('x'));
  assert.ok(foreign.error, "another teacher's folder is refused");

  const videos = await client().storage.from('videoteca').download('videoteca_completa.json');
  assert.equal(videos.error, null);
  const table = JSON.parse(await videos.data.text());
  assert.deepEqual(table.map((g) => g.grade), ['1er Grado', '2do Grado', '3er Grado']);
});

test('refresh rotation, password change and sign-out', async () => {
  const { sb, email, session } = await signedUp('sesion');
  const refreshed = await sb.auth.refreshSession();
  assert.equal(refreshed.error, null);
  assert.notEqual(refreshed.data.session.refresh_token, session.refresh_token);

  const reused = await client().auth.refreshSession({ refresh_token: session.refresh_token });
  assert.equal(reused.error?.code, 'refresh_token_already_used');

  // The reuse ended the whole session: its newest refresh token is gone as well.
  const after = await client().auth.refreshSession({ refresh_token: refreshed.data.session.refresh_token });
  assert.ok(after.error);

  const fresh = client();
  assert.equal((await fresh.auth.signInWithPassword({ email, password: 'clave-segura-1' })).error, null);
  assert.equal((await fresh.auth.updateUser({ password: 'clave-nueva-2' })).error, null);
  assert.equal((await fresh.auth.signOut()).error, null);
  assert.equal((await client().auth.signInWithPassword({ email, password: 'clave-segura-1' })).error?.code,
    'invalid_credentials');
  assert.equal((await client().auth.signInWithPassword({ email, password: 'clave-nueva-2' })).error, null);
});

test('PKCE: Google stand-in page and recovery mail both hand back a code', async () => {
  const sb = client('pkce');
  const email = uniqueEmail('google');
  const { data, error } = await sb.auth.signInWithOAuth({
    provider: 'google', options: { redirectTo: 'vaderorovuz://login-callback/', skipBrowserRedirect: true },
  });
  assert.equal(error, null);
  const page = await (await fetch(data.url)).text();
  const state = page.match(/name="state" value="([^"]+)"/)[1];
  const submit = await fetch(`${url}/auth/v1/google-standin`, {
    method: 'POST', redirect: 'manual',
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ state, email }),
  });
  const location = submit.headers.get('location');
  assert.match(location, /^vaderorovuz:\/\/login-callback\/\?code=/);
  const code = new URL(location).searchParams.get('code');
  const exchanged = await sb.auth.exchangeCodeForSession(code);
  assert.equal(exchanged.error, null);
  assert.equal(exchanged.data.user.email, email);
  assert.deepEqual(exchanged.data.user.identities.map((i) => i.provider), ['google']);

  const { email: teacher } = await signedUp('olvido');
  const asker = client('pkce');
  const sent = await asker.auth.resetPasswordForEmail(teacher, { redirectTo: 'vaderorovuz://reset-callback/' });
  assert.equal(sent.error, null);
  const mails = await (await fetch(`${url}/mailbox.json`)).json();
  const mail = mails.find((m) => m.to === teacher);
  assert.match(mail.link, /^vaderorovuz:\/\/reset-callback\/\?code=/);
  const recovery = await asker.auth.exchangeCodeForSession(new URL(mail.link).searchParams.get('code'));
  assert.equal(recovery.error, null);
  assert.equal(recovery.data.redirectType, 'PASSWORD_RECOVERY');
  assert.equal(recovery.data.user.email, teacher);
});
