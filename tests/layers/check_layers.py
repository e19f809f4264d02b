#!/usr/bin/env python3
"""Fails when an include crosses a layer the wrong way.

  widgets/ includes nothing from pages/ or main/;
  pages/ includes nothing from supabase/ or plugins/preference_store/ and calls neither client;
  models/ repositories/ providers/ services/ utils/ include no Qt Widgets header and nothing of pages/ widgets/ main/;
  the folders of pages/ include each other without a ring.

Usage: check_layers.py <source root> <QtWidgets include folder>
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
CORE = ('models', 'repositories', 'providers', 'services', 'utils')


def sources(app):
    for folder, _, files in os.walk(app):
        for name in files:
            if name.endswith(('.h', '.cpp')):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, app).replace(os.sep, '/'), path


def main():
    root, widgets_dir = sys.argv[1], sys.argv[2]
    app = os.path.join(root, 'app')
    widget_headers = set(os.listdir(widgets_dir)) if os.path.isdir(widgets_dir) else set()
    if not widget_headers:
        print('no Qt Widgets headers found in', widgets_dir)
        return 2
    faults = []
    edges = {}
    for rel, path in sources(app):
        layer = rel.split('/')[0]
        with open(path, encoding='utf-8') as f:
            text = f.read()
        if layer == 'pages':
            for call in ('Platform::preferences()', 'Supabase::client()'):
                if call in text:
                    faults.append(f'{rel}: a screen calls {call} (go through a service or store)')
        for kind, target in INCLUDE.findall(text):
            top = target.split('/')[0]
            if layer == 'widgets' and top in ('pages', 'main'):
                faults.append(f'{rel}: the widget kit includes {target}')
            if layer == 'pages' and (top == 'supabase' or target.startswith('plugins/preference_store/')):
                faults.append(f'{rel}: a screen includes {target} (go through a service or store)')
            if layer in CORE:
                base = target.split('/')[-1]
                if kind == '<' and (base in widget_headers or target.startswith('QtWidgets')):
                    faults.append(f'{rel}: the core includes the Widgets header {target}')
                if top in ('pages', 'widgets', 'main'):
                    faults.append(f'{rel}: the core includes {target}')
            if layer == 'pages' and top == 'pages':
                parts = rel.split('/')
                target_parts = target.split('/')
                if len(parts) > 2 and len(target_parts) > 2 and parts[1] != target_parts[1]:
                    edges.setdefault(parts[1], set()).add(target_parts[1])
    # A ring among the screen folders.
    state = {}

    def visit(node, trail):
        state[node] = 'open'
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == 'open':
                ring = trail[trail.index(nxt):] + [nxt]
                faults.append('screen folders include each other in a ring: ' + ' -> '.join(ring))
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = 'done'

    for node in sorted(edges):
        if node not in state:
            visit(node, [node])
    for fault in faults:
        print(fault)
    print(f'{len(faults)} layering fault(s)')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
