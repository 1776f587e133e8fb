#!/usr/bin/env python3
"""Every library links what it includes: for each library of src/ and tools/, every
project header its files include must belong to the library itself or to one it links,
directly or through others. Header-only libraries build without the link, so nothing else
catches a library that reaches into one above it. Also fails on a cycle of links, and on a
file of src/base that includes anything but base/ and the C++ standard library: the base is
under every other library and must not lean on any of them.

Usage: scripts/check_links.py [ROOT]   (exit 1 and a line per gap when any is found)
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                       os.path.join(os.path.dirname(__file__), ".."))
SCOPES = ("src", "tools", "resources")
DECL = re.compile(r"\b(telvora_core_library|add_library)\s*\(([^)]*)\)", re.S)
LINK = re.compile(r"\btarget_link_libraries\s*\(([^)]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ANGLE_INCLUDE = re.compile(r"^\s*#\s*include\s+<([^>]+)>", re.M)
KEYWORDS = {"STATIC", "SHARED", "OBJECT", "INTERFACE", "PUBLIC", "PRIVATE"}


def words(text):
    text = re.sub(r"#[^\n]*", "", text)
    return text.split()


def read_cmake():
    """Libraries: name -> (directory, [source paths]); links: name -> [names]."""
    libs, links = {}, {}
    for scope in SCOPES:
        for top, _, files in os.walk(os.path.join(ROOT, scope)):
            if "CMakeLists.txt" not in files:
                continue
            text = open(os.path.join(top, "CMakeLists.txt")).read()
            for _, body in DECL.findall(text):
                name, *rest = words(body.replace("${PROJECT_SOURCE_DIR}", ROOT))
                sources = [os.path.normpath(os.path.join(top, w)) for w in rest
                           if w not in KEYWORDS and not w.startswith("$")]
                libs[name] = (top, sources)
            for body in LINK.findall(text):
                name, *rest = words(body)
                links.setdefault(name, []).extend(w for w in rest if w not in KEYWORDS)
    return libs, links


def owners(libs):
    """Header path -> library: the one with the same-named source, else the first library
    declared in the header's directory (a directory declares its lowest library first)."""
    owner, first = {}, {}
    for name, (top, sources) in libs.items():
        first.setdefault(top, name)
        for s in sources:
            owner[os.path.splitext(s)[0] + ".h"] = name
            owner[s] = name
    return owner, first


def owner_of(path, owner, first):
    if path in owner:
        return owner[path]
    d = os.path.dirname(path)
    while d.startswith(ROOT) and d != ROOT:
        if d in first:
            return first[d]
        d = os.path.dirname(d)
    return None


def closure(name, links, libs, seen=None):
    seen = set() if seen is None else seen
    for dep in links.get(name, []):
        if dep in libs and dep not in seen:
            seen.add(dep)
            closure(dep, links, libs, seen)
    return seen


def resolve(include, including):
    for base in (os.path.dirname(including), os.path.join(ROOT, "src"),
                 os.path.join(ROOT, "tools"), ROOT):
        p = os.path.normpath(os.path.join(base, include))
        if os.path.isfile(p):
            return p
    return None


def files_of(name, libs, owner, first):
    top, sources = libs[name]
    found = set(s for s in sources if os.path.isfile(s))
    for s in list(found):
        h = os.path.splitext(s)[0] + ".h"
        if os.path.isfile(h):
            found.add(h)
    for f in os.listdir(top):
        p = os.path.join(top, f)
        if f.endswith(".h") and owner_of(p, owner, first) == name:
            found.add(p)
    return found


def base_gaps(libs, links):
    """Libraries tv_base links, and includes of src/base that are neither base/ headers nor
    standard C++ headers (lower-case names without extension or directory: <cstdint>, <span>)."""
    gaps = ["tv_base links %s, but the base links no library of ours" % dep
            for dep in links.get("tv_base", []) if dep in libs]
    top = os.path.join(ROOT, "src", "base")
    for f in sorted(os.listdir(top)):
        if not f.endswith((".h", ".cpp")):
            continue
        text = open(os.path.join(top, f), errors="replace").read()
        for inc in INCLUDE.findall(text):
            if not inc.startswith("base/"):
                gaps.append("src/base/%s includes \"%s\", which is not in base/" % (f, inc))
        for inc in ANGLE_INCLUDE.findall(text):
            if not re.fullmatch(r"[a-z_]+", inc):
                gaps.append("src/base/%s includes <%s>, which is not the C++ standard library"
                            % (f, inc))
    return gaps


def main():
    libs, links = read_cmake()
    owner, first = owners(libs)
    gaps = []
    for name in sorted(libs):
        below = closure(name, links, libs)
        if name in below:
            gaps.append("%s links itself through a cycle" % name)
        for f in sorted(files_of(name, libs, owner, first)):
            for inc in INCLUDE.findall(open(f, errors="replace").read()):
                target = resolve(inc, f)
                lib = target and owner_of(target, owner, first)
                if lib and lib != name and lib not in below:
                    gaps.append("%s: %s includes %s of %s, which %s does not link" %
                                (name, os.path.relpath(f, ROOT), inc, lib, name))
    gaps += base_gaps(libs, links)
    for g in gaps:
        print(g)
    print("%d libraries checked, %d gaps" % (len(libs), len(gaps)))
    return 1 if gaps else 0


sys.exit(main())
