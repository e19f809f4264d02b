#!/usr/bin/env python3
"""The video table checker against the built-in table (only its missing
videos are named), against a complete table made here with stand-in links
(it passes), and against that table with one category taken out, one
field renamed, a repeated link and a title out of its running order (each
named, and the check fails).

Usage: tst_videoteca_table.py <source root>
"""
import copy
import json
import os
import subprocess
import sys
import tempfile

ROOT = sys.argv[1]
CHECKER = os.path.join(ROOT, "scripts", "check_videoteca_table.py")
SKELETON = os.path.join(ROOT, "app", "data", "videoteca_app_data.json")
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import check_videoteca_table as shape  # noqa: E402

failures = []


def expect(condition, message):
    if not condition:
        failures.append(message)


def run(table_path, *options):
    done = subprocess.run([sys.executable, CHECKER, table_path, "--domain", "video.example.org",
                           "--short-host", "v.example.org", *options],
                          capture_output=True, text=True, encoding="utf-8")
    lines = [l for l in done.stdout.splitlines() if l and "departure(s)" not in l]
    return done.returncode, lines, done.stdout


def complete_table():
    """The skeleton filled with stand-in videos in the counts, link forms and
    running numbers the table must have."""
    with open(SKELETON, encoding="utf-8") as f:
        table = json.load(f)
    serial = [0]
    short_plain = [0]

    def video(number, watch):
        serial[0] += 1
        vid = f"prueba-{serial[0]:03d}"
        if watch:
            url = f"https://video.example.org/watch?v={vid}"
        else:
            # 184 short links without the share parameter, the rest with it.
            short_plain[0] += 1
            url = f"https://v.example.org/{vid}" + ("" if short_plain[0] <= 184 else "?si=compartir")
        return {"title": f"{number}. Video de prueba {serial[0]}", "url": url}

    for g, grade in enumerate(table):
        for week in ("semana_inicio", "semana_cierre"):
            n = shape.WEEK_COUNTS[week][g]
            grade[week] = [video(i + 1, g == 0 and week == "semana_cierre" and i < 2) for i in range(n)]
        numbers = {}
        for t, trimester in enumerate(grade["trimesters"]):
            for field in trimester["campos_formativos"]:
                for category in field["categories"]:
                    key = (field["name"], category["categoryId"])
                    count = shape.category_count(g, t, field["name"], category["categoryId"])
                    start = numbers.get(key, 1)
                    watch = g == 0 and category["categoryId"] == "proyectos_aula"
                    category["videos"] = [video(start + i, watch) for i in range(count)]
                    numbers[key] = start + count
    return table


def write(table, folder, name):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(table, f, ensure_ascii=False)
    return path


with tempfile.TemporaryDirectory() as folder:
    # The built-in table: only missing videos, and they do not fail it.
    code, lines, out = run(SKELETON, "--allow-missing-videos")
    expect(code == 0, f"skeleton with --allow-missing-videos exited {code}:\n{out}")
    expect(len(lines) == 6 + 72, f"skeleton: {len(lines)} departures instead of 78:\n{out}")
    expect(all("(missing videos)" in l for l in lines), f"skeleton names more than missing videos:\n{out}")
    code, _, out = run(SKELETON)
    expect(code == 1, f"skeleton without --allow-missing-videos exited {code}")

    full = complete_table()
    code, lines, out = run(write(full, folder, "full.json"))
    expect(code == 0 and not lines, f"complete table failed ({code}):\n{out}")

    broken = copy.deepcopy(full)
    lenguajes = broken[1]["trimesters"][0]["campos_formativos"][0]
    del lenguajes["categories"][1]
    broken[2]["trimesters"][2]["campos_formativos"][3]["name"] = "Etica"
    broken[0]["semana_inicio"][1]["url"] = broken[0]["semana_inicio"][0]["url"]
    broken[2]["semana_cierre"][2]["title"] = "7. Fuera de orden"
    code, lines, out = run(write(broken, folder, "broken.json"), "--allow-missing-videos")
    expect(code == 1, f"broken table exited {code}")
    for fragment in ["2do Grado / 1er Trimestre / field 1 (Lenguajes): 1 categories instead of 2",
                     '3er Grado / 3er Trimestre / field 4 (Ética, naturaleza y sociedades): "name" is "Etica"',
                     "1er Grado / semana_inicio video 2: link https://v.example.org/prueba-001 occurs twice",
                     '3er Grado / semana_cierre video 3: title "7. Fuera de orden" has number 7 instead of 3']:
        expect(any(l.startswith(fragment) for l in lines), f"not named: {fragment}\n{out}")

    not_a_list = write({"grade": "1er Grado"}, folder, "object.json")
    code, lines, out = run(not_a_list)
    expect(code == 1 and lines == ["table: is not a JSON list"], f"object table: {code}\n{out}")

for failure in failures:
    print("FAIL:", failure)
print(f"{len(failures)} failure(s)")
sys.exit(1 if failures else 0)
