#!/usr/bin/python3
"""Names each test that did not run, from the JUnit report of a ctest run (--output-junit), with
the reason: skipped (its own exit code, or a skip its output announced), disabled, or not started
(a missing program, a failed fixture). Exits 1 if there is any.

    scripts/tests-not-run.py REPORT.xml

On a machine set up by scripts/install-deps.sh every test can run, so in CI a test that did not
is a fault of the machine or of the test, not something to pass over.
"""

import sys
import xml.etree.ElementTree as ET


def reason(case):
    skipped = case.find("skipped")
    said = (case.findtext("system-out") or "").strip().splitlines()
    kind = skipped.get("message", "") if skipped is not None else case.get("status", "")
    last = said[-1].strip() if said else ""
    if not last or kind.lower() in last.lower():
        return last or kind
    return f"{kind}: {last}" if kind else last


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: tests-not-run.py REPORT.xml")
    try:
        cases = ET.parse(sys.argv[1]).getroot().iter("testcase")
    except (OSError, ET.ParseError) as error:
        sys.exit(f"tests-not-run: cannot read {sys.argv[1]}: {error}")
    missed = [case for case in cases if case.get("status") in ("notrun", "disabled")]
    for case in missed:
        print(f"  did not run: {case.get('name')} ({reason(case)})")
    sys.exit(1 if missed else 0)


if __name__ == "__main__":
    main()
