#!/usr/bin/env python3
"""Checks the German tables against the sources, and names every offender:
- a text passed to the translation layer (TRANS, juce::translate, NEEDS_TRANS, and the functions and
  lambdas that hand a parameter to them: in their own file, or everywhere when their header declares them) whose entry is missing from the tables of a program that carries that
  source: the program, or a plug-in with the foundation's, the products' and its own table;
- an entry of a table that nothing uses: its English text is a literal in no source and no resource
  file of a program that carries the table.
Which sources a program carries: its own folders and every file they reach through their includes
(a header brings its source file along), so a foundation text only the program shows is not asked of
the plug-ins' tables. Texts built at run time (a record's name, a joined text) are not seen here; their
entries count as used when the text stands anywhere in the program's sources or resources.
Usage: tools/check-translations.py [tree]   (exit 1 on any finding)
"""
import os
import re
import subprocess
import sys

top = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))

FOUNDATION, PROGRAM, PRODUCTS = "src/plugins/lang/de.txt", "src/app/lang/de.txt", "common/lang/de.txt"
# Each program: the folders its own code lives in, and its tables in the order it merges them.
PROGRAMS = {
    "Tolvane": (["src/app", "src/ui", "src/services", "src/engine", "src/te", "src/sfz", "src/plugins/builtins",
                 "src/plugins/presets"], [FOUNDATION, PROGRAM]),
    "Brasko": (["ampsim"], [FOUNDATION, PRODUCTS, "ampsim/lang/de.txt"]),
    "Ondrel": (["wave"], [FOUNDATION, PRODUCTS, "wave/lang/de.txt"]),
    "Kettavo": (["drums"], [FOUNDATION, PRODUCTS, "drums/lang/de.txt"]),
    "Sostavo": (["piano"], [FOUNDATION, PRODUCTS, "piano/lang/de.txt"]),
}
# The products' shell is every plug-in's: all of it is carried, not only what the includes reach.
SHARED_BY_PRODUCTS = []

CODE = (".cpp", ".h", ".cpp.in")
JUCE_MODULES = os.environ.get("NQ_JUCE_MODULES", "/usr/share/juce/modules")


def tracked_files():
    out = subprocess.run(["git", "-C", top, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                         check=True, capture_output=True).stdout.decode()
    return [f for f in out.split("\0") if f and not f.startswith(("tests/", "bench/", "fuzz/"))]


def unescape_cpp(body):
    # a literal is bytes (the sources are UTF-8): escapes give bytes, the text is their UTF-8
    out, i = bytearray(), 0
    simple = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", '"': '"', "'": "'", "0": "\0"}
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            n = body[i + 1]
            if n == "x":
                m = re.match(r"[0-9a-fA-F]{1,2}", body[i + 2:])
                out.append(int(m.group(0), 16))
                i += 2 + len(m.group(0))
                continue
            if n in "uU":
                width = 4 if n == "u" else 8
                out += chr(int(body[i + 2:i + 2 + width], 16)).encode()
                i += 2 + width
                continue
            out += simple.get(n, n).encode()
            i += 2
            continue
        out += c.encode()
        i += 1
    return out.decode("utf-8", errors="replace")


def unescape_table(body):
    # as the framework's table reader does it
    return body.replace('\\"', '"').replace("\\'", "'").replace("\\t", "\t").replace("\\r", "\r").replace("\\n", "\n")


LITERAL = r'(?:u8)?"(?:[^"\\\n]|\\.)*"'
LITERALS = r"((?:%s\s*)+)" % LITERAL


def literals_in(group):
    return unescape_cpp("".join(m.group(0)[m.group(0).index('"') + 1:-1] for m in re.finditer(LITERAL, group)))


def strip_comments(text):
    # keeps strings, drops // and /* */ comments (their texts are not shown)
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|' + LITERAL + r"|'(?:[^'\\\n]|\\.)*'", re.S)
    return pattern.sub(lambda m: m.group(0) if m.group(0)[0] in "\"'u" else " ", text)


KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype", "static_assert"}
TRANSLATING = r"(?:juce::translate|TRANS)\s*\(\s*(?:juce::String(?:::fromUTF8)?\s*\(\s*)?([A-Za-z_]\w*)\s*\)"
HEADER = re.compile(r"(?:\b(\w+)\s*=\s*\[[^\]]*\]|\b(\w+))\s*\(((?:[^()]|\([^()]*\))*)\)\s*(?:const\s*)?(?:noexcept\s*)?"
                    r"(?:->\s*[^{;()]+)?\{")


def parameter_names(parameters):
    names, depth, current = [], 0, ""
    for c in parameters + ",":
        if c in "(<{[":
            depth += 1
        elif c in ")>}]":
            depth -= 1
        if c == "," and depth == 0:
            m = re.search(r"(\w+)\s*(?:=.*)?$", current.strip(), re.S)
            names.append(m.group(1) if m else "")
            current = ""
        else:
            current += c
    return names


def helpers_in(text):
    """Functions and lambdas that hand one of their parameters to the translation layer: name -> position."""
    found = {}
    headers = [(m.start(), m.group(1) or m.group(2), parameter_names(m.group(3))) for m in HEADER.finditer(text)]
    for m in re.finditer(TRANSLATING, text):
        # the nearest header before is taken as the enclosing one
        before = [h for h in headers if h[0] < m.start()]
        if before and m.group(1) in before[-1][2] and before[-1][1] not in KEYWORDS:
            found[before[-1][1]] = before[-1][2].index(m.group(1))
    return found


def defined_names(text):
    return {m.group(1) or m.group(2) for m in HEADER.finditer(text)}


def arguments(text, start):
    """The arguments of the call whose opening bracket is at start, as texts."""
    args, depth, current, i = [], 0, "", start + 1
    while i < len(text):
        c = text[i]
        if c == '"':
            m = re.compile(LITERAL).match(text, i)
            if m:
                current += m.group(0)
                i = m.end()
                continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                args.append(current)
                return args
            depth -= 1
        if c == "," and depth == 0:
            args.append(current)
            current = ""
        else:
            current += c
        i += 1
    return args


def translated_texts(text, helpers=None):
    found = set()
    for m in re.finditer(r"\b(?:TRANS|juce::translate|NEEDS_TRANS)\s*\(\s*" + LITERALS + r"\)", text):
        found.add(literals_in(m.group(1)))
    for name, position in (helpers or {}).items():
        for m in re.finditer(r"\b%s\s*\(" % re.escape(name), text):
            args = arguments(text, m.end() - 1)
            if position < len(args) and re.fullmatch(r"\s*" + LITERALS + r"\s*", args[position]):
                found.add(literals_in(args[position]))
    return found


def all_literals(text):
    # adjacent literals are one text, as the compiler joins them
    return {literals_in(m.group(1)) for m in re.finditer(LITERALS, text)}


def framework_texts():
    """What the framework's own components translate (the plug-in list, file choosers ...)."""
    found = set()
    for folder, _, names in os.walk(JUCE_MODULES):
        for name in names:
            if name.endswith((".cpp", ".h")):
                found |= translated_texts(strip_comments(open(os.path.join(folder, name), encoding="utf-8", errors="replace").read()))
    return found


def read_table(path):
    entries = {}
    for number, line in enumerate(open(os.path.join(top, path), encoding="utf-8"), 1):
        line = line.strip()
        if not line.startswith('"'):
            continue
        m = re.match(r'"((?:[^"\\]|\\.)*)"\s*=\s*"((?:[^"\\]|\\.)*)"', line)
        if m:
            entries.setdefault(unescape_table(m.group(1)), number)
    return entries


def main():
    files = tracked_files()
    code = [f for f in files if f.endswith(CODE) and os.path.isfile(os.path.join(top, f))]
    texts = {f: strip_comments(open(os.path.join(top, f), encoding="utf-8", errors="replace").read()) for f in code}
    # where an include names a file: "nq/..." below any folder that holds an nq folder, or beside the includer
    by_suffix = {}
    for f in code:
        parts = f.split("/")
        for i, part in enumerate(parts):
            if part == "nq":
                by_suffix.setdefault("/".join(parts[i:]), []).append(f)
    include = re.compile(r'#\s*include\s*"([^"]+)"')
    # a header brings along the sources of its folder that include it first: those that define what it declares
    implementers = {}
    for f in code:
        first = include.findall(texts[f])[:1]
        if f.endswith(".cpp") and first:
            header = os.path.join(os.path.dirname(f), os.path.basename(first[0]))
            if header in texts:
                implementers.setdefault(header, []).append(f)

    def reached(roots):
        todo = [f for f in code if any(f.startswith(r + "/") for r in roots)]
        seen = set(todo)
        while todo:
            f = todo.pop()
            for name in include.findall(texts[f]):
                candidates = by_suffix.get(name, []) + [os.path.normpath(os.path.join(os.path.dirname(f), name))]
                for c in candidates:
                    if c not in texts:
                        continue
                    for also in [c] + implementers.get(c, []):
                        if also not in seen:
                            seen.add(also)
                            todo.append(also)
        return seen

    resources = [f for f in files if f.endswith((".json", ".xml", ".txt")) and "/lang/" not in f
                 and os.path.isfile(os.path.join(top, f))]
    resource_texts = {}
    for f in resources:
        resource_texts[f] = open(os.path.join(top, f), encoding="utf-8", errors="replace").read()

    framework = framework_texts()
    local_helpers = {f: helpers_in(texts[f]) for f in code}
    shared_helpers = {}
    for f, found in local_helpers.items():
        header = f[:-4] + ".h" if f.endswith(".cpp") else None
        for name, position in found.items():
            if header in texts and re.search(r"\b%s\s*\(" % re.escape(name), texts[header]):
                shared_helpers[name] = position
    tables = {t: read_table(t) for spec in PROGRAMS.values() for t in spec[1]}
    findings = []
    used_by_table = {t: set() for t in tables}
    for program, (roots, program_tables) in PROGRAMS.items():
        carried = reached(roots + (SHARED_BY_PRODUCTS if program != "Tolvane" else []))
        known = set().union(*(tables[t] for t in program_tables))
        for f in sorted(carried):
            # a name the file defines for itself is its own, not the shared helper
            own = defined_names(texts[f])
            helpers = {n: p for n, p in shared_helpers.items() if n not in own}
            helpers.update(local_helpers[f])
            for text in sorted(translated_texts(texts[f], helpers)):
                if text and text not in known:
                    findings.append('%s: "%s" has no German entry in %s\'s tables (%s)'
                                    % (f, text.encode("unicode_escape").decode(), program, ", ".join(program_tables)))
        literals = set().union(*(all_literals(texts[f]) for f in carried))
        for t in program_tables:
            used_by_table[t] |= literals
    for t, entries in tables.items():
        for text, number in entries.items():
            if text in used_by_table[t] or text in framework:
                continue
            if any(('"%s"' % text) in r or ('>%s<' % text) in r for r in resource_texts.values()):
                continue
            findings.append('%s:%d: "%s" is used by nothing' % (t, number, text.encode("unicode_escape").decode()))
    for line in findings:
        print("check-translations: " + line, file=sys.stderr)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
