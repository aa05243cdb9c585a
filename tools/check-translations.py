#!/usr/bin/env python3
"""Checks the German tables against the sources, and names every offender:
- a text passed to the translation layer (TRANS, juce::translate, NEEDS_TRANS, and the functions and
  lambdas that hand a parameter to them: in their own file, or everywhere when their header declares them) whose entry is missing from the tables of a program that carries that
  source: the program, or a plug-in with the foundation's, the products' and its own table;
- an entry of a table that nothing uses: its English text is a literal in no source and no resource
  file of a program that carries the table.
Texts translated through a table (TRANS (row.name), TRANS (labels[i]), TRANS (entries[i].tip)) count as
passed: every literal the table holds in that place, found in the file and the headers it includes: the
whole initializer of an array of that name, or the member's place in every row of the struct's shape.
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


TABLE_TRANSLATED = re.compile(r"\b(?:TRANS|juce::translate|NEEDS_TRANS)\s*\(\s*([A-Za-z_]\w*)\s*(\[[^\[\]]*\])?\s*"
                              r"(?:(?:\.|->)\s*([A-Za-z_]\w*))?\s*\)")


def split_top(body):
    """The comma-separated parts of a bracket's body at its own level."""
    parts, depth, current = [], 0, ""
    for m in re.finditer(LITERAL + r"|.", body, re.S):
        c = m.group(0)
        if c in "([{<":
            depth += 1
        elif c in ")]}>":
            depth -= 1
        if c == "," and depth == 0:
            parts.append(current)
            current = ""
        else:
            current += c
    parts.append(current)
    return parts


def braced(text, start):
    """The body of the braces that open at start (literals kept whole), or None."""
    depth, i = 0, start
    while i < len(text):
        m = re.compile(LITERAL).match(text, i)
        if m:
            i = m.end()
            continue
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return text[start + 1:i]
        i += 1
    return None


def struct_fields(text):
    """Each struct or class of the text: its data members in order."""
    found = []
    for m in re.finditer(r"\b(?:struct|class)\s*(\w*)\s*(?:final\s*)?(?::[^{;]*)?\{", text):
        body = braced(text, m.end() - 1)
        if body is None:
            continue
        # an unnamed struct is known by where it ends, where the declaration of its table begins
        name = m.group(1) or "@%d" % (m.end() + len(body))
        flat, depth = "", 0
        for c in body:
            if c == "{":
                depth += 1
            elif c == "}":
                depth -= 1
                if depth == 0:
                    flat += ";"
                continue
            if depth == 0:
                flat += c
        fields = []
        for statement in flat.split(";"):
            statement = re.sub(r"\b(?:public|private|protected)\s*:", "", statement).strip()
            if not statement or "(" in statement or statement.startswith(("using", "static", "friend", "enum",
                                                                          "typedef", "template", "#")):
                continue
            declarator = re.split(r"[={]", statement, 1)[0]
            names = re.findall(r"([A-Za-z_]\w*)\s*(?:\[[^\]]*\])?\s*(?:,|$)", declarator.strip())
            fields += names[-1:] if "," not in declarator else names
        if fields:
            found.append((name, fields))
    return found


def table_bodies(table, text, sources):
    """The initializers of the table of that name, each with the names its declaration gives its type: a
    variable's, or what the calls of the function whose parameter it is pass in its place."""
    bodies = []
    for i, source in enumerate(sources):
        for d in re.finditer(r"\b%s\s*(?:\[[^\]]*\]\s*)*(?:=\s*)?\{" % re.escape(table), source):
            body = braced(source, d.end() - 1)
            if body is not None:
                # std::array's own braces around the rows
                parts = split_top(body)
                if len(parts) == 1 and parts[0].strip().startswith("{"):
                    body = braced(parts[0].strip(), 0) or body
                before = source[max(0, d.start() - 120):d.start()]
                declaration = re.split(r"[;{}()]", before)[-1]
                types = set(re.findall(r"\w+", declaration))
                if before.rstrip().endswith("}") or before[:len(before) - len(declaration)].endswith("}"):
                    types.add("@%d#%d" % (d.start() - len(declaration) - 1, i))
                bodies.append((body, types))
    if bodies:
        return bodies
    headers = [(m.start(), m.group(1) or m.group(2), parameter_names(m.group(3)), split_top(m.group(3)))
               for m in HEADER.finditer(text)]
    for _, function, parameters, declared in headers:
        if table not in parameters or function in KEYWORDS:
            continue
        types = set(re.findall(r"\w+", declared[parameters.index(table)]))
        for source in sources:
            for call in re.finditer(r"\b%s\s*\(" % re.escape(function), source):
                args = arguments(source, call.end() - 1)
                place = parameters.index(table)
                if place < len(args) and args[place].strip().startswith("{"):
                    body = braced(args[place].strip(), 0)
                    if body is not None:
                        bodies.append((body, types))
    return bodies


def table_texts(text, sources):
    """What the text translates through tables, looked up in sources (its own text and its headers')."""
    found = set()
    # an unnamed struct belongs to its own text
    structs = [(name if not name.startswith("@") else "%s#%d" % (name, i), fields)
               for i, source in enumerate(sources) for name, fields in struct_fields(source)]
    for m in TABLE_TRANSLATED.finditer(text):
        name, subscript, member = m.group(1), m.group(2), m.group(3)
        if not subscript and not member:
            continue
        table = name
        if not subscript:
            bound = list(re.finditer(r"\b%s\s*=\s*(?:[A-Za-z_]\w*(?:::|\.|->))*([A-Za-z_]\w*)\s*\[" % re.escape(name),
                                     text[:m.start()]))
            loops = bound or list(re.finditer(r"for\s*\([^;:()]*\b%s\s*:\s*(?:[A-Za-z_]\w*(?:::|\.|->))*([A-Za-z_]\w*)\s*\)"
                                     % re.escape(name), text[:m.start()]))
            if not loops:
                continue
            table = loops[-1].group(1)
        for body, types in table_bodies(table, text, sources):
            if not member:
                found |= all_literals(body)
                continue
            for row in split_top(body):
                row = row.strip()
                if not row.startswith("{"):
                    continue
                inner = braced(row, 0) or ""
                found |= {literals_in(d.group(1))
                          for d in re.finditer(r"\.%s\s*=\s*%s" % (re.escape(member), LITERALS), inner)}
                parts = split_top(inner)
                for struct, fields in structs:
                    if struct in types and member in fields and len(fields) == len(parts):
                        place = parts[fields.index(member)]
                        if re.fullmatch(r"\s*" + LITERALS + r"\s*", place):
                            found.add(literals_in(place))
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
            sources = [texts[f]] + [texts[c] for name in include.findall(texts[f])
                                    for c in by_suffix.get(name, []) + [os.path.normpath(os.path.join(os.path.dirname(f), name))]
                                    if c in texts]
            for text in sorted(translated_texts(texts[f], helpers) | table_texts(texts[f], sources)):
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
