#!/usr/bin/env python3
"""Loads a conversion's review report in headless Chromium and checks it.

usage: check_report.py WORKING_FOLDER SCREENSHOT.png [--attention TEXT LINE]...

The page is loaded from its file with every host name mapped to nothing. The
check fails when the page logs a console message of level warning or error
(a refused resource counts), when it asks for anything but its own file (the
browser's network log is read), or when the document that the browser built
lacks what the report promises:
- the %MW map holds one block element per generated block of the register
  list (MW_Register_List.txt in the same folder), with the block's range
  (one word higher where the page says so, with -OFFSET);
- the attention list names each given text with its line of unitpro.xef;
- every link within the page leads to an element of the page, and the top
  links to every head and every DIO drop.
A screenshot 1280 pixels wide is saved. Without Chromium the check is
skipped (exit 77), but not where CI=true is set: there it fails.
"""

import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

GENERATED_OWNER = re.compile(
    r"^(HVX6|QDIO)_Hs\d+_Hn\d+(_Node\d+|_Rn\d+)?"
    r"_(Health|Specific_INPUTS|Specific_OUTPUTS|Global_INPUTS|Global_OUTPUTS|DIO_INPUTS|DIO_OUTPUTS)$")


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    if os.environ.get("CI") == "true":
        fail("Chromium is missing (scripts/setup.sh installs it)")
    print("SKIP: Chromium is not installed")
    sys.exit(77)


def browser(arguments, folder):
    """Runs Chromium headless, as offline as it can be, in a fresh profile."""
    command = [chromium(), "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
               "--disable-dev-shm-usage",
               "--no-first-run", "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--disable-extensions", "--hide-scrollbars",
               "--user-data-dir=" + os.path.join(folder, "profile"),
               "--host-resolver-rules=MAP * ~NOTFOUND",
               "--enable-logging=stderr", "--v=0"] + arguments
    return subprocess.run(command, capture_output=True, text=True, timeout=120)


def generated_blocks(register_list):
    """The (first, last) of every run of one generated owner in the list."""
    blocks = []
    last_owner, last_register = None, None
    with open(register_list, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            match = re.match(r"^\s*(\d+)  (.*)  \(\d+\)\s*$", line)
            if not match:
                continue
            register, owner = int(match.group(1)), match.group(2)
            if GENERATED_OWNER.match(owner):
                if owner == last_owner and register == last_register + 1:
                    blocks[-1] = (blocks[-1][0], register)
                else:
                    blocks.append((register, register))
            last_owner, last_register = owner, register
    return blocks


class Dom(html.parser.HTMLParser):
    """The map's block groups and the attention rows of the built document."""

    def __init__(self):
        super().__init__()
        self.blocks = []
        self.attention = []  # (line, text of the row)
        self.row = None
        self.ids = set()
        self.links = []  # targets of the links within the page
        self.anchors = []  # ids of the heads and drops
        self.shift = 0  # 1 when the page says the blocks are declared one word higher

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            self.ids.add(a["id"])
            if re.match(r"^head-\d+(-drop-\d+)?$", a["id"]):
                self.anchors.append(a["id"])
        if tag == "p" and a.get("class") == "offset":
            self.shift = 1
        if tag == "a" and a.get("href", "").startswith("#"):
            self.links.append(a["href"][1:])
        if tag == "g" and "block" in a.get("class", "").split():
            self.blocks.append((int(a["data-first"]), int(a["data-last"])))
        if tag == "tr" and a.get("class") == "attention":
            self.row = [a.get("data-line"), ""]

    def handle_data(self, data):
        if self.row is not None:
            self.row[1] += data

    def handle_endtag(self, tag):
        if tag == "tr" and self.row is not None:
            self.attention.append(tuple(self.row))
            self.row = None


def page_requests(net_log, page_url):
    """What the page asked for: requests it started, other than its file."""
    with open(net_log, encoding="utf-8") as f:
        log = json.load(f)
    names = {v: k for k, v in log["constants"]["logEventTypes"].items()}
    requests = []
    for event in log["events"]:
        params = event.get("params") or {}
        if names.get(event["type"]) != "URL_REQUEST_START_JOB" or "url" not in params:
            continue
        # The browser's own background requests have no origin; the page's
        # requests name the page's (opaque) origin.
        if params.get("initiator") == "not an origin" or params["url"] == page_url:
            continue
        requests.append(params["url"])
    return requests


def main():
    args = sys.argv[1:]
    if len(args) < 2:
        fail(__doc__)
    folder, screenshot = os.path.abspath(args[0]), os.path.abspath(args[1])
    expected = []
    rest = args[2:]
    while rest:
        if rest[0] != "--attention" or len(rest) < 3:
            fail("unknown arguments: " + " ".join(rest))
        expected.append((rest[1], rest[2]))
        rest = rest[3:]
    report = os.path.join(folder, "conversion_report.html")
    if not os.path.isfile(report):
        fail("no report in " + folder)
    page_url = "file://" + report
    with tempfile.TemporaryDirectory() as scratch:
        net_log = os.path.join(scratch, "net.json")
        loaded = browser(["--log-net-log=" + net_log, "--dump-dom", page_url], scratch)
        if loaded.returncode != 0:
            fail("Chromium ended with status %d: %s" % (loaded.returncode, loaded.stderr[-2000:]))
        console = [line for line in loaded.stderr.splitlines() if ":CONSOLE" in line]
        if console:
            fail("the page logged to the console:\n" + "\n".join(console))
        requests = page_requests(net_log, page_url)
        if requests:
            fail("the page asked for: " + ", ".join(requests))
        dom = Dom()
        dom.feed(loaded.stdout)
        shot = browser(["--screenshot=" + screenshot, "--window-size=1280,2400", page_url],
                       scratch)
        if shot.returncode != 0 or not os.path.isfile(screenshot):
            fail("no screenshot: " + shot.stderr[-2000:])

    # The map draws the blocks at their declared addresses.
    want = [(first + dom.shift, last + dom.shift)
            for first, last in generated_blocks(os.path.join(folder, "MW_Register_List.txt"))]
    if not want:
        fail("the register list has no generated block")
    if sorted(dom.blocks) != sorted(want):
        missing = sorted(set(want) - set(dom.blocks))
        extra = sorted(set(dom.blocks) - set(want))
        fail("map blocks differ from the register list: missing %s, extra %s" % (missing, extra))
    broken = sorted(set(dom.links) - dom.ids)
    if broken:
        fail("links lead to no element of the page: %s" % broken)
    unlinked = sorted(set(dom.anchors) - set(dom.links))
    if not dom.anchors or unlinked:
        fail("heads or drops without a link from the top: %s" % (unlinked or "no head"))
    for text, line in expected:
        if not any(row_line == line and text in row_text for row_line, row_text in dom.attention):
            fail("the attention list does not name %r at line %s: %s" % (text, line, dom.attention))
    print("OK: %d blocks, %d attention items, %d links, screenshot %s"
          % (len(dom.blocks), len(dom.attention), len(dom.links), screenshot))


if __name__ == "__main__":
    main()
