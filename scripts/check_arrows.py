#!/usr/bin/env python3
"""Fails when a dependency runs the wrong way.

Native (src/): every folder is a room; rooms may include each other only without a circle, the
composition root `app` is included by nobody, and the shared ground `core` includes no other room.
Page (frontend/src): layers run app -> pages -> data/ui/state -> engines -> bridge; an import from a
lower layer to a higher one is refused, and so is a circle between any two modules.

Prints each wrong arrow or circle and exits 1; exits 0 when every arrow runs downward.
"""
import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

NATIVE_ROOT = "app"
NATIVE_GROUND = "core"

PAGE_LAYERS = {"app": 4, "pages": 3, "data": 2, "ui": 2, "state": 2, "engines": 1, "bridge": 0}


def cycles(graph):
    """Strongly connected components with more than one node (Tarjan, iterative)."""
    index, low, on_stack, stack, out = {}, {}, set(), [], []
    counter = 0
    for root in graph:
        if root in index:
            continue
        work = [(root, iter(sorted(graph.get(root, ()))))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    out.append(sorted(component))
    return out


INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_0-9]+)/[^"]+"', re.M)


def native_problems():
    src = os.path.join(TOP, "src")
    rooms = {d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d))}
    graph = {room: set() for room in rooms}
    where = {}
    for base, _, files in os.walk(src):
        room = os.path.relpath(base, src).split(os.sep)[0]
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(base, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for target in INCLUDE.findall(text):
                if target in rooms and target != room:
                    graph[room].add(target)
                    where.setdefault((room, target), os.path.relpath(path, TOP))
    problems = []
    for room, targets in sorted(graph.items()):
        for target in sorted(targets):
            if target == NATIVE_ROOT:
                problems.append(f"upward: {where[(room, target)]} includes the composition root {target}/")
            if room == NATIVE_GROUND:
                problems.append(f"upward: {where[(room, target)]} (shared ground) includes {target}/")
    for circle in cycles(graph):
        steps = [f"{a}->{b} ({where[(a, b)]})" for a in circle for b in circle if b in graph[a]]
        problems.append("circle between src/" + ", src/".join(circle) + ": " + "; ".join(steps))
    return problems


IMPORT = re.compile(r"""(?:^|[\s;])(?:import|export)\s[^'"]*?from\s+['"]([^'"]+)['"]|import\(\s*['"]([^'"]+)['"]\s*\)|^\s*import\s+['"]([^'"]+)['"]""", re.M)
EXTENSIONS = (".ts", ".tsx", "/index.ts", "/index.tsx", "")


def resolve(importer, specifier, src):
    if specifier.startswith("@/"):
        base = os.path.join(src, specifier[2:])
    elif specifier.startswith("."):
        base = os.path.normpath(os.path.join(os.path.dirname(importer), specifier))
    else:
        return None
    for ext in EXTENSIONS:
        candidate = base + ext
        if os.path.isfile(candidate):
            return candidate
    return None


def page_problems():
    src = os.path.join(TOP, "frontend", "src")
    graph, problems = {}, []
    for base, dirs, files in os.walk(src):
        dirs[:] = [d for d in dirs if d not in ("node_modules", "test")]
        for name in files:
            if not name.endswith((".ts", ".tsx")) or ".test." in name or ".bench." in name or name.endswith(".d.ts"):
                continue
            path = os.path.join(base, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            edges = graph.setdefault(path, set())
            for groups in IMPORT.findall(text):
                specifier = next(g for g in groups if g)
                target = resolve(path, specifier, src)
                if target is None or target == path:
                    continue
                edges.add(target)
                layer_from = os.path.relpath(path, src).split(os.sep)[0]
                layer_to = os.path.relpath(target, src).split(os.sep)[0]
                rank_from, rank_to = PAGE_LAYERS.get(layer_from), PAGE_LAYERS.get(layer_to)
                if rank_from is not None and rank_to is not None and rank_to > rank_from:
                    problems.append(
                        f"upward: {os.path.relpath(path, TOP)} imports {os.path.relpath(target, TOP)}"
                    )
    for circle in cycles(graph):
        problems.append("circle: " + " <-> ".join(os.path.relpath(p, TOP) for p in circle))
    return problems


def main():
    problems = native_problems() + page_problems()
    for line in problems:
        print(line)
    if problems:
        print(f"{len(problems)} wrong arrow(s)", file=sys.stderr)
        return 1
    print("every arrow runs downward")
    return 0


if __name__ == "__main__":
    sys.exit(main())
