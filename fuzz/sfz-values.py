#!/usr/bin/env python3
"""Writes the SFZ mutator's words (SfzOpcodeValues.h) from the region reader's own source: each opcode
that takes one of a set of words, as the reader compares them (`v == "..."` or `op.value == "..."`
after `if (name == "...")`), so that the mutator's words are the reader's and cannot drift from them.
    sfz-values.py Region.cpp out.h"""
import os
import re
import sys

source, out = sys.argv[1:]
kinds = []
for line in open(source, encoding="utf-8"):
    opcode = re.search(r'if \(name == "([A-Za-z0-9_]+)"', line)
    if opcode:
        kinds.append((opcode.group(1), []))
    for word in re.findall(r'\b(?:v|op\.value) == "([A-Za-z0-9_]+)"', line):
        if kinds and word not in kinds[-1][1]:
            kinds[-1][1].append(word)
# A word with no other of its kind gives the mutator nothing to change it to.
kinds = [(opcode, words) for opcode, words in kinds if len(words) > 1]
if not kinds:
    sys.exit(f"sfz-values.py: no opcode values found in {source}")
lines = [
    "// Made by fuzz/sfz-values.py from the region reader's source at build time; not committed.",
    "#pragma once",
    "",
    "#include <string_view>",
    "",
    "namespace nq::fuzz",
    "{",
    "/** Each opcode that takes one of a set of words: its words, separated by spaces. */",
    "inline constexpr std::string_view sfzOpcodeValueKinds[] = {",
]
lines += [f'    "{" ".join(words)}", // {opcode}' for opcode, words in kinds]
lines += ["};", "} // namespace nq::fuzz", ""]
text = "\n".join(lines)
try:
    if open(out, encoding="utf-8").read() == text:
        sys.exit(0)
except OSError:
    pass
os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
open(out, "w", encoding="utf-8").write(text)
