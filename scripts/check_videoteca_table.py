#!/usr/bin/env python3
"""Checks a curriculum video table (the JSON list the video library shows)
against the shape, fixed values and counts it must have, and names each
departure on its own line.

    check_videoteca_table.py TABLE [--allow-missing-videos]
                             [--domain youtube.com] [--short-host youtu.be]

Exit status: 0 when the table holds, 1 when it departs, 2 when it cannot be
read. With --allow-missing-videos, lists that are empty where videos belong
are still named ("missing videos") but do not fail the check: the built-in
table ships without its videos, which a build supplies from a full table.
"""
import argparse
import json
import re
import sys
from collections import OrderedDict

GRADES = ["1er Grado", "2do Grado", "3er Grado"]
TRIMESTERS = ["1er Trimestre", "2do Trimestre", "3er Trimestre"]
FIELDS = OrderedDict([
    ("Lenguajes", ("book", "0xFFE91E63")),
    ("Saberes y pensamiento científico", ("science", "0xFF2196F3")),
    ("De lo humano y lo comunitario", ("people", "0xFF673AB7")),
    ("Ética, naturaleza y sociedades", ("science", "0xFF4CAF50")),
])
FIRST_ORDER = list(FIELDS)
SECOND_ORDER = [FIRST_ORDER[1], FIRST_ORDER[0], FIRST_ORDER[2], FIRST_ORDER[3]]
CATEGORIES = [("proyectos_aula", "Videos de proyectos parciales de aula"),
              ("estrategias_detonadoras", "Videos Estrategias Detonadoras")]
GRADE_KEYS = ["grade", "gradeId", "semana_inicio", "semana_cierre", "trimesters"]
TRIMESTER_KEYS = ["trimester", "trimesterId", "campos_formativos"]
FIELD_KEYS = ["name", "icon", "colorHex", "categories"]
CATEGORY_KEYS = ["categoryId", "name", "videos"]
VIDEO_KEYS = ["title", "url"]
WEEK_COUNTS = {"semana_inicio": [10, 5, 5], "semana_cierre": [4, 4, 4]}
TOTALS = {"videos": 616, "week": 32, "proyectos_aula": 144, "estrategias_detonadoras": 440,
          "short": 566, "short_with_share": 382, "short_without_share": 184, "watch": 50}


def field_order(grade, trimester):
    return SECOND_ORDER if grade == 0 and trimester > 0 else FIRST_ORDER


def category_count(grade, trimester, field, category_id):
    """Videos of one category in one trimester."""
    if category_id == "proyectos_aula":
        return {FIRST_ORDER[0]: 5, FIRST_ORDER[1]: 5, FIRST_ORDER[2]: 2, FIRST_ORDER[3]: 4}[field]
    second = trimester == 1
    if field in (FIRST_ORDER[0], FIRST_ORDER[1]):
        if second and grade == 1:
            return 17
        if second and grade == 2:
            return 16
        return 15
    if field == FIRST_ORDER[2]:
        return 7 if second and grade == 2 else 6
    return 13 if second and grade == 2 else 12


class Checker:
    def __init__(self, domain, short_host):
        self.departures = []  # (is_missing_videos, text)
        self.links = {}
        self.kinds = {"short": 0, "short_with_share": 0, "short_without_share": 0, "watch": 0}
        self.counts = {"videos": 0, "week": 0, "proyectos_aula": 0, "estrategias_detonadoras": 0}
        id_chars = r"[A-Za-z0-9_-]+"
        self.short_link = re.compile(r"^https://" + re.escape(short_host) + "/(" + id_chars + r")(\?si=[^\s&#]+)?$")
        self.watch_link = re.compile(r"^https://(www\.)?" + re.escape(domain) + r"/watch\?v=(" + id_chars + ")$")

    def depart(self, where, text, missing_videos=False):
        self.departures.append((missing_videos, f"{where}: {text}"))

    def keys(self, where, obj, expected):
        if list(obj.keys()) != expected:
            self.depart(where, f"keys {list(obj.keys())} instead of {expected}")

    def text(self, where, obj, key, expected=None):
        value = obj.get(key)
        if not isinstance(value, str):
            self.depart(where, f'"{key}" is not a text')
            return None
        if expected is not None and value != expected:
            self.depart(where, f'"{key}" is "{value}" instead of "{expected}"')
        return value

    def integer(self, where, obj, key, expected):
        value = obj.get(key)
        if not isinstance(value, int) or isinstance(value, bool) or value != expected:
            self.depart(where, f'"{key}" is {json.dumps(value)} instead of {expected}')

    def listing(self, where, obj, key):
        value = obj.get(key)
        if not isinstance(value, list):
            self.depart(where, f'"{key}" is not a list')
            return []
        return value

    def videos(self, where, items, expected_count, first_number, kind, watch_expected):
        """Checks one list of videos; returns the running number after it."""
        if len(items) != expected_count:
            missing = len(items) == 0
            self.depart(where, f"{len(items)} videos instead of {expected_count}"
                        + (" (missing videos)" if missing else ""), missing_videos=missing)
        number = first_number
        for i, video in enumerate(items):
            at = f"{where} video {i + 1}"
            if not isinstance(video, dict):
                self.depart(at, "is not an object")
                number += 1
                continue
            self.keys(at, video, VIDEO_KEYS)
            title = self.text(at, video, "title")
            url = self.text(at, video, "url")
            if title is not None:
                match = re.match(r"^(\d+)\.\s?\S", title)
                if not match:
                    self.depart(at, f'title "{title}" does not begin with its running number and a point')
                elif int(match.group(1)) != number:
                    self.depart(at, f'title "{title}" has number {match.group(1)} instead of {number}')
            if url is not None:
                self.link(at, url, watch_expected)
            self.counts["videos"] += 1
            self.counts[kind] += 1
            number += 1
        return number

    def link(self, at, url, watch_expected):
        if url in self.links:
            self.depart(at, f'link {url} occurs twice (first at {self.links[url]})')
        else:
            self.links[url] = at
        short = self.short_link.match(url)
        watch = self.watch_link.match(url)
        if short:
            self.kinds["short"] += 1
            self.kinds["short_with_share" if short.group(2) else "short_without_share"] += 1
            if watch_expected is True:
                self.depart(at, f"short link {url} where a watch link belongs")
        elif watch:
            self.kinds["watch"] += 1
            if watch_expected is False:
                self.depart(at, f"watch link {url} where a short link belongs")
        else:
            self.depart(at, f"link {url} is neither a short link nor a watch link of the video service")

    def table(self, data):
        if not isinstance(data, list):
            self.depart("table", "is not a JSON list")
            return
        if len(data) != len(GRADES):
            self.depart("table", f"{len(data)} grade entries instead of {len(GRADES)}")
        for g, grade in enumerate(data[:len(GRADES)]):
            self.grade(g, grade)
        self.totals()

    def grade(self, g, grade):
        where = GRADES[g]
        if not isinstance(grade, dict):
            self.depart(f"grade entry {g + 1}", "is not an object")
            return
        self.keys(where, grade, GRADE_KEYS)
        self.text(where, grade, "grade", GRADES[g])
        self.integer(where, grade, "gradeId", g + 1)
        for week in ("semana_inicio", "semana_cierre"):
            items = self.listing(where, grade, week)
            # "1er Grado" closes with two watch links among its short links.
            watch_expected = False if g > 0 or week == "semana_inicio" else None
            self.videos(f"{where} / {week}", items, WEEK_COUNTS[week][g], 1, "week", watch_expected)
        trimesters = self.listing(where, grade, "trimesters")
        if len(trimesters) != len(TRIMESTERS):
            self.depart(where, f"{len(trimesters)} trimesters instead of {len(TRIMESTERS)}")
        numbers = {}
        for t, trimester in enumerate(trimesters[:len(TRIMESTERS)]):
            self.trimester(g, t, trimester, numbers)

    def trimester(self, g, t, trimester, numbers):
        where = f"{GRADES[g]} / {TRIMESTERS[t]}"
        if not isinstance(trimester, dict):
            self.depart(where, "is not an object")
            return
        self.keys(where, trimester, TRIMESTER_KEYS)
        self.text(where, trimester, "trimester", TRIMESTERS[t])
        self.integer(where, trimester, "trimesterId", t + 1)
        fields = self.listing(where, trimester, "campos_formativos")
        order = field_order(g, t)
        if len(fields) != len(order):
            self.depart(where, f"{len(fields)} formative fields instead of {len(order)}")
        for f, field in enumerate(fields[:len(order)]):
            name = order[f]
            at = f"{where} / field {f + 1} ({name})"
            if not isinstance(field, dict):
                self.depart(at, "is not an object")
                continue
            self.keys(at, field, FIELD_KEYS)
            self.text(at, field, "name", name)
            icon, colour = FIELDS[name]
            self.text(at, field, "icon", icon)
            self.text(at, field, "colorHex", colour)
            categories = self.listing(at, field, "categories")
            if len(categories) != len(CATEGORIES):
                self.depart(at, f"{len(categories)} categories instead of {len(CATEGORIES)}")
            for c, category in enumerate(categories[:len(CATEGORIES)]):
                category_id, category_name = CATEGORIES[c]
                cat_at = f"{at} / {category_id}"
                if not isinstance(category, dict):
                    self.depart(cat_at, "is not an object")
                    continue
                self.keys(cat_at, category, CATEGORY_KEYS)
                self.text(cat_at, category, "categoryId", category_id)
                self.text(cat_at, category, "name", category_name)
                items = self.listing(cat_at, category, "videos")
                key = (name, category_id)
                watch_expected = (g == 0) if category_id == "proyectos_aula" else False
                numbers[key] = self.videos(cat_at, items, category_count(g, t, name, category_id),
                                           numbers.get(key, 1), category_id, watch_expected)

    def totals(self):
        found = dict(self.counts)
        found.update(self.kinds)
        complete = not any(missing for missing, _ in self.departures)
        for key, expected in TOTALS.items():
            if found.get(key) != expected and complete:
                self.depart("table", f"{found.get(key)} {key.replace('_', ' ')} links/videos instead of {expected}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("table")
    parser.add_argument("--allow-missing-videos", action="store_true")
    parser.add_argument("--domain", default="youtube.com")
    parser.add_argument("--short-host", default="youtu.be")
    args = parser.parse_args()
    try:
        with open(args.table, encoding="utf-8") as f:
            data = json.load(f, object_pairs_hook=OrderedDict)
    except (OSError, UnicodeDecodeError, ValueError) as e:
        print(f"{args.table}: cannot be read as a JSON text: {e}")
        return 2
    checker = Checker(args.domain, args.short_host)
    checker.table(data)
    failing = 0
    for missing, text in checker.departures:
        print(text)
        if not (missing and args.allow_missing_videos):
            failing += 1
    missing = sum(1 for m, _ in checker.departures if m)
    print(f"{len(checker.departures)} departure(s), {missing} of them missing videos")
    return 1 if failing else 0


if __name__ == "__main__":
    sys.exit(main())
