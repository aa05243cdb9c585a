#!/usr/bin/env python3
"""Names every header whose namespaces do not follow its include path, one line each:
  <header>: namespace <name> does not follow its path <nq/...>
A header below an include root (the folder path from its nq/ on) may open the namespaces its path names, from
the root down (nq/te/model/Edit.h: nq, nq::te, nq::te::model), the namespace another include path names (to
declare that library's classes ahead), the framework's (juce) and anonymous ones. Headers outside an include
root (a test's or a fuzzer's helpers, included by their bare name beside it) have no path to follow.
Usage: tools/namespace-paths.py [tree] [allowed...]   allowed: "header namespace" pairs that stay
"""
import os
import re
import subprocess
import sys

top = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
allowed = {tuple(entry.split(" ", 1)) for entry in sys.argv[2:]}

LITERAL = r'"(?:[^"\\\n]|\\.)*"'
CODE = re.compile(r'R"([^(\s]*)\(.*?\)\1"|//[^\n]*|/\*.*?\*/|' + LITERAL + r"|'(?:[^'\\\n]|\\.)*'", re.S)
OPENING = re.compile(r"\bnamespace\s+([A-Za-z_][\w:]*)?\s*(?:\[\[[^\]]*\]\]\s*)?\{|\bnamespace\s+\w+\s*=|[{}]")


def without_comments_and_texts(text):
    return CODE.sub(lambda m: '""' if m.group(0).startswith(('"', "R")) else " ", text)


def opened_namespaces(text):
    """Every namespace the text opens, by its full name (nested ones joined); anonymous ones left out."""
    stack, found = [], set()
    for m in OPENING.finditer(without_comments_and_texts(text)):
        token = m.group(0)
        if token == "{":
            stack.append(None)
        elif token == "}":
            if stack:
                stack.pop()
        elif token.endswith("{"):
            stack.append(m.group(1) or "")
            names = [n for n in stack if n]
            if m.group(1):
                found.add("::".join(names))
    return found


def include_path(header):
    parts = header.split("/")
    return parts[parts.index("nq"):-1] if "nq" in parts[:-1] else None


def main():
    out = subprocess.run(["git", "-C", top, "ls-files", "-z", "--cached", "--others", "--exclude-standard", "--",
                          "*.h", "*.hpp", "*.inl"], check=True, capture_output=True).stdout.decode()
    headers = [h for h in out.split("\0") if h and os.path.isfile(os.path.join(top, h)) and include_path(h)]
    # what some include path names: nq, nq::te, nq::te::model ...
    named = set()
    for h in headers:
        path = include_path(h)
        named |= {"::".join(path[:i]) for i in range(1, len(path) + 1)}
    findings = 0
    for h in sorted(headers):
        path = include_path(h)
        text = open(os.path.join(top, h), encoding="utf-8", errors="replace").read()
        for name in sorted(opened_namespaces(text)):
            segments = name.split("::")
            if segments == path[:len(segments)] or name in named or segments[0] == "juce":
                continue
            if (h, name) in allowed:
                continue
            print("%s: namespace %s does not follow its path %s" % (h, name, "/".join(path)))
            findings += 1
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
