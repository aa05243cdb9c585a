#!/usr/bin/env python3
"""The German check sees texts that reach the screen through a table: a row's member, an array's
entry, a row bound by reference, an unnamed struct's table and rows passed to a function."""
import os
import subprocess
import sys
import tempfile

script = sys.argv[1]

HEADER = """#pragma once
struct Row
{
    int note;
    const char* name;
    const char* group;
};
Map builtIn (const char* id, std::initializer_list<Row> rows);
"""

SOURCE = """#include "nq/services/Maps.h"
Map builtIn (const char* id, std::initializer_list<Row> rows)
{
    for (auto& row : rows)
        add (row.note, TRANS (row.name), TRANS (row.group));
}
Map kit() { return builtIn ("gm", { { 35, "Bass drum", "Kick" }, { 52, "%s", "Cymbals" } }); }
juce::String noteName (int i)
{
    static const char* const names[] { "C", "%s" };
    return TRANS (names[i]);
}
struct Spec
{
    const char* label;
    double minimum, maximum;
};
const Spec specs[] { { "Straighten", 0, 1 }, { "%s", 0, 1 } };
void build()
{
    const auto& spec = specs[0];
    show (TRANS (spec.label));
    const struct
    {
        const char* text;
        int command;
    } tabs[] { { "Mixer", 1 }, { "%s", 2 } };
    for (const auto& item : tabs)
        show (TRANS (item.text));
}
"""

ENTRIES = ["Bass drum", "Kick", "Cymbals", "C", "Straighten", "Mixer"]
PLANTED = ["China cymbal", "C#", "Quantize", "Key Editor"]


def run(tree, missing):
    tables = {"src/plugins/lang/de.txt": "", "common/lang/de.txt": "", "ampsim/lang/de.txt": "",
              "wave/lang/de.txt": "", "drums/lang/de.txt": "", "piano/lang/de.txt": ""}
    tables["src/app/lang/de.txt"] = "".join('"%s" = "%s"\r\n' % (t, t) for t in ENTRIES + PLANTED if t != missing)
    files = dict(tables)
    files["src/services/nq/services/Maps.h"] = HEADER
    files["src/services/nq/services/Maps.cpp"] = SOURCE % tuple(PLANTED)
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(tree, path)), exist_ok=True)
        with open(os.path.join(tree, path), "w", encoding="utf-8") as f:
            f.write(text)
    subprocess.run(["git", "init", "-q", tree], check=True)
    env = dict(os.environ, NQ_JUCE_MODULES=os.path.join(tree, "no-framework"))
    return subprocess.run([sys.executable, script, tree], capture_output=True, text=True, env=env)


failures = []
with tempfile.TemporaryDirectory() as tree:
    whole = run(tree, None)
    if whole.returncode != 0:
        failures.append("with every entry the check fails:\n" + whole.stderr)
for planted in PLANTED:
    with tempfile.TemporaryDirectory() as tree:
        result = run(tree, planted)
        if result.returncode == 0 or '"%s" has no German entry' % planted not in result.stderr:
            failures.append("a missing %r is not named:\n%s" % (planted, result.stderr))
for f in failures:
    print(f, file=sys.stderr)
sys.exit(1 if failures else 0)
