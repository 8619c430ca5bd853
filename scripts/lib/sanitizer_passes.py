# Which tests a headless sanitizer pass runs (scripts/sanitize KIND --headless): every test without
# the label window, less what tests/sanitizers/left_out.txt names with its reason.
#   python3 sanitizer_passes.py args KIND LEFT_OUT [--headless]
#                                                       ctest's selection for the pass, one argument a line
#   python3 sanitizer_passes.py check BUILD LEFT_OUT    fails when a test binary of BUILD is in a pass with
#                                                       none of its tests and the file does not name it, or
#                                                       when a line of the file names nothing
import json
import re
import subprocess
import sys
from collections import namedtuple

KINDS = ("address", "thread")
WINDOW = "window"
LeftOut = namedtuple("LeftOut", "kinds binary tests reason line")


def read_left_out(path):
    """The file's lines as LeftOut entries; exits with the line's number on one it cannot read."""
    entries = []
    with open(path) as f:
        for number, text in enumerate(f, 1):
            text = text.strip()
            if not text or text.startswith("#"):
                continue
            fields = text.split(None, 3)
            if len(fields) < 4 or fields[0] not in KINDS + ("both",):
                sys.exit(f"{path}:{number}: not \"<address|thread|both> <binary> <tests> <reason>\": {text}")
            kinds = KINDS if fields[0] == "both" else (fields[0],)
            entries.append(LeftOut(kinds, fields[1], fields[2], fields[3], number))
    return entries


def whole_binaries(entries, kind):
    return [e.binary for e in entries if kind in e.kinds and e.tests == "*"]


def some_tests(entries, kind):
    return [e.tests for e in entries if kind in e.kinds and e.tests != "*"]


def whole(alternatives):
    return "^(" + "|".join(alternatives) + ")$"


def ctest_args(kind, entries, headless):
    """ctest's options for the pass: each binary left out whole by its label (hvx_tests labels each
    test with its binary) and, headless, the label window; the tests left out by name."""
    labels = ([WINDOW] if headless else []) + whole_binaries(entries, kind)
    args = ["-LE", whole(labels)] if labels else []
    tests = some_tests(entries, kind)
    if tests:
        args += ["-E", whole(tests)]
    return args


def binary_of(test):
    """A test's binary: its label other than window (hvx_tests), or else its own name (add_test)."""
    labels = [label for label in test.get("labels", []) if label != WINDOW]
    return labels[0] if labels else test["name"]


def build_tests(build):
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True, text=True, check=True)
    tests = []
    for test in json.loads(listing.stdout)["tests"]:
        labels = []
        for prop in test.get("properties", []):
            if prop["name"] == "LABELS":
                labels = prop["value"]
        tests.append({"name": test["name"], "labels": labels})
    return tests


def runs_in(test, kind, entries):
    """Whether the headless pass runs the test, as ctest_args selects it."""
    labels = test["labels"]
    if any(re.fullmatch(whole([WINDOW] + whole_binaries(entries, kind)), label) for label in labels):
        return False
    tests = some_tests(entries, kind)
    return not (tests and re.fullmatch(whole(tests), test["name"]))


def check(build, path):
    entries = read_left_out(path)
    tests = build_tests(build)
    if not tests:
        sys.exit(f"sanitize check: {build} lists no test (build it first: its tests are listed as they are built)")
    binaries = {}
    for test in tests:
        binaries.setdefault(binary_of(test), []).append(test)
    problems = []
    for e in entries:
        if e.binary not in binaries:
            problems.append(f"{path}:{e.line}: names {e.binary}, which is no test binary of the build")
        elif e.tests != "*" and not any(re.fullmatch(e.tests, t["name"]) for t in binaries[e.binary]):
            problems.append(f"{path}:{e.line}: names tests {e.tests} that {e.binary} does not have")
    for kind in KINDS:
        named = {e.binary for e in entries if kind in e.kinds}
        for binary, its_tests in sorted(binaries.items()):
            if not any(runs_in(t, kind, entries) for t in its_tests) and binary not in named:
                problems.append(f"{binary}: the {kind} pass runs none of its {len(its_tests)} tests, and "
                                f"{path} gives no reason")
    for p in problems:
        print(p)
    if problems:
        sys.exit(1)
    both = [b for b, ts in binaries.items() if all(any(runs_in(t, k, entries) for t in ts) for k in KINDS)]
    print(f"sanitize check: {len(both)} of {len(binaries)} test binaries run in both passes; "
          f"the rest are named in {path}:")
    for e in entries:
        print(f"  {'/'.join(e.kinds)}: {e.binary} {'' if e.tests == '*' else e.tests + ' '}({e.reason})")


def main(argv):
    if len(argv) in (4, 5) and argv[1] == "args" and argv[2] in KINDS and argv[4:] in ([], ["--headless"]):
        print("\n".join(ctest_args(argv[2], read_left_out(argv[3]), headless=len(argv) == 5)))
    elif len(argv) == 4 and argv[1] == "check":
        check(argv[2], argv[3])
    else:
        sys.exit("usage: sanitizer_passes.py args address|thread LEFT_OUT [--headless] | check BUILD LEFT_OUT")


if __name__ == "__main__":
    main(sys.argv)
