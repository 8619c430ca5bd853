# What the checks that recompile sources outside the build (scripts/unity-check,
# scripts/standalone-check) read of a build folder: its compile_commands.json, the unity batches in
# it and the sources each batch includes, and a batch's or source's command turned into a check of
# one file that writes nothing.
import json
import os
import re
import shlex

BATCH = re.compile(r"/unity/([^/]+)/batch_\d+\.cpp$")
INCLUDED = re.compile(r'#include "(.+)"')


def entries(build):
    with open(os.path.join(build, "compile_commands.json")) as f:
        return json.load(f)


def source_root(build):
    """The checkout the build folder was configured from, or None."""
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("CMAKE_HOME_DIRECTORY:"):
                return line.split("=", 1)[1].strip()
    return None


def cache_value(build, name):
    """A CMakeCache.txt entry's value ("" when the cache has none)."""
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith(name + ":"):
                return line.split("=", 1)[1].rstrip("\n")
    return ""


def batch_target(entry):
    """The target a unity batch belongs to, or None for a source compiled alone."""
    m = BATCH.search(entry["file"])
    return m.group(1) if m else None


def batch_sources(entry):
    """The sources a unity batch includes, relative to the checkout, in their order."""
    with open(entry["file"]) as batch:
        return [m.group(1) for m in (INCLUDED.match(line) for line in batch) if m]


def syntax_check(entry, source, drop=(), drop_with_value=(), extra=()):
    """The entry's compiler call for `source`, syntax only: without the compiler cache, the output
    and dependency files and the entry's own file, without the options in `drop` (exact arguments)
    and `drop_with_value` (an option with the argument after it), with the options in `extra`."""
    out = []
    args = iter(a for a in shlex.split(entry["command"]) if a != "ccache")
    for a in args:
        if a in ("-o", "-MT", "-MF") or a in drop_with_value:
            next(args, None)
            continue
        if a in ("-MD", "-c") or a in drop or a == entry["file"]:
            continue
        out.append(a)
    return out + list(extra) + ["-fsyntax-only", source]
