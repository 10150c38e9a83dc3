#!/usr/bin/env python3
"""Loads a conversion's review report in headless Chromium and checks it.

usage: check_report.py WORKING_FOLDER SCREENSHOT.png [--archive ZEF] [--attention TEXT LINE]...
                       [--not-served PART_NUMBER]... [--print]

The page is loaded from its file with every host name mapped to nothing. The
check fails when the page logs a console message of level warning or error
(a refused resource counts), when it asks for anything but its own file (the
browser's network log is read), or when the document that the browser built
lacks what the report promises:
- the %MW map holds one block element per generated block of the register
  list (MW_Register_List.txt in the same folder), with the block's range
  (one word higher where the page says so, with -OFFSET);
- the count at the top of the attention list is the number of records of
  attention.csv in the same folder, and the sum of its kinds' counts; no
  kind lists more than 50 rows;
- the attention list names each given text with its line of
  orig_unitpro.xef;
- each given part number has a row of the DIO tables marked not served;
- the SHA-256 at the top is the given input archive's, as hashlib reads it;
- every link within the page leads to an element of the page, and the top
  links to every head and every DIO drop.
With --print the page is also printed to PDF, as Chromium prints it: every
page must be no wider than A4, and the I/O checkout section must start at
the top of a page that no earlier section reaches.
A screenshot 1280 pixels wide is saved. Without Chromium the check is
skipped (exit 77), but not where CI=true is set: there it fails.
"""

import csv
import hashlib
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
        self.total = None  # the count at the top of the attention list
        self.kinds = []  # (kind, count, rows listed)
        self.not_served = []  # text of each row marked not served
        self.counting = None  # "total", "kind" or "kind count" while in such an element
        self.served_row = None
        self.archive_sha256 = None  # the text of the element that names it
        self.in_sha256 = False
        self.ids = set()
        self.links = []  # targets of the links within the page
        self.anchors = []  # ids of the heads and drops
        self.shift = 0  # 1 when the page says the blocks are declared one word higher

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if a.get("id") == "archive-sha256":
            self.archive_sha256 = ""
            self.in_sha256 = True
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
            if self.kinds:
                self.kinds[-1][2] += 1
        if tag == "tr" and a.get("class") == "not-served":
            self.served_row = ""
        if tag == "span" and a.get("class") == "count attention-count":
            self.counting = "total"
            self.total = ""
        if tag == "h3" and a.get("class") == "attention-kind":
            self.counting = "kind"
            self.kinds.append(["", "", 0])
        if tag == "span" and self.counting == "kind":
            self.counting = "kind count"

    def handle_data(self, data):
        if self.in_sha256:
            self.archive_sha256 += data
        if self.row is not None:
            self.row[1] += data
        if self.served_row is not None:
            self.served_row += data
        if self.counting == "total":
            self.total += data
        elif self.counting == "kind":
            self.kinds[-1][0] += data
        elif self.counting == "kind count":
            self.kinds[-1][1] += data

    def handle_endtag(self, tag):
        self.in_sha256 = False
        if tag == "tr" and self.row is not None:
            self.attention.append(tuple(self.row))
            self.row = None
        if tag == "tr" and self.served_row is not None:
            self.not_served.append(self.served_row)
            self.served_row = None
        if tag in ("span", "h3"):
            self.counting = None


A4_WIDTH = 595.28  # points
TOP_MARGIN = 12 / 25.4 * 72  # the page's print margin, 12 mm


def pdf_pages(pdf):
    """The page objects in order, each with its media box, and the named
    destinations: name -> (page object, y). Chromium writes these
    dictionaries uncompressed."""
    kids = re.search(rb"/Type /Pages\b.*?/Kids \[([^\]]*)\]", pdf, re.S)
    if not kids:
        fail("the PDF has no page tree")
    order = [int(n) for n in re.findall(rb"(\d+) 0 R", kids.group(1))]
    boxes = {}
    for number in order:
        page = re.search(rb"\n%d 0 obj\n(.*?)endobj" % number, pdf, re.S)
        box = page and re.search(rb"/MediaBox \[([^\]]*)\]", page.group(1))
        if not box:
            fail("page object %d has no media box" % number)
        boxes[number] = [float(v) for v in box.group(1).split()]
    dests = {}
    table = re.search(rb"/Dests (\d+) 0 R", pdf)
    if table:
        body = re.search(rb"\n%s 0 obj\n(.*?)endobj" % table.group(1), pdf, re.S).group(1)
        for name, page, y in re.findall(rb"/([\w-]+) \[(\d+) 0 R /XYZ [\d.]+ ([\d.]+)", body):
            dests[name.decode()] = (int(page), float(y))
    return order, boxes, dests


def check_print(pdf_file):
    with open(pdf_file, "rb") as f:
        order, boxes, dests = pdf_pages(f.read())
    for number, (x0, _, x1, _) in boxes.items():
        if x1 - x0 > A4_WIDTH + 0.5:
            fail("a printed page is %.1f points wide, wider than A4" % (x1 - x0))
    if "checkout" not in dests:
        fail("the printed page has no I/O checkout section: %s" % sorted(dests))
    page, y = dests["checkout"]
    at = order.index(page)
    for name, (other, _) in dests.items():
        if name != "checkout" and order.index(other) >= at:
            # Only what follows the checkout may share or follow its page.
            if name in ("attention", "map", "heads", "relocations"):
                fail("the %s section is printed on the page of the checkout or after it" % name)
    height = boxes[page][3] - boxes[page][1]
    if y < height - TOP_MARGIN - 24:
        fail("the checkout section starts %.0f points below its page's top" % (height - y))
    return len(order)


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
    not_served = []
    archive = None
    printing = False
    rest = args[2:]
    while rest:
        if rest[0] == "--attention" and len(rest) >= 3:
            expected.append((rest[1], rest[2]))
            rest = rest[3:]
        elif rest[0] == "--not-served" and len(rest) >= 2:
            not_served.append(rest[1])
            rest = rest[2:]
        elif rest[0] == "--archive" and len(rest) >= 2:
            archive = rest[1]
            rest = rest[2:]
        elif rest[0] == "--print":
            printing = True
            rest = rest[1:]
        else:
            fail("unknown arguments: " + " ".join(rest))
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
        pages = 0
        if printing:
            pdf = os.path.splitext(screenshot)[0] + ".pdf"
            printed = browser(["--no-pdf-header-footer", "--print-to-pdf=" + pdf, page_url],
                              scratch)
            if printed.returncode != 0 or not os.path.isfile(pdf):
                fail("no PDF: " + printed.stderr[-2000:])
            pages = check_print(pdf)

    # The map draws the blocks at their declared addresses.
    want = [(first + dom.shift, last + dom.shift)
            for first, last in generated_blocks(os.path.join(folder, "MW_Register_List.txt"))]
    if not want:
        fail("the register list has no generated block")
    if sorted(dom.blocks) != sorted(want):
        missing = sorted(set(want) - set(dom.blocks))
        extra = sorted(set(dom.blocks) - set(want))
        fail("map blocks differ from the register list: missing %s, extra %s" % (missing, extra))
    with open(os.path.join(folder, "attention.csv"), encoding="utf-8", newline="") as f:
        records = list(csv.reader(f))
    if not records or records[0] != ["kind", "place", "line", "text", "why"]:
        fail("attention.csv lacks its header: %s" % records[:1])
    if dom.total is None or int(dom.total) != len(records) - 1:
        fail("the page counts %s items, attention.csv holds %d" % (dom.total, len(records) - 1))
    if sum(int(count) for _, count, _ in dom.kinds) != len(records) - 1:
        fail("the kinds' counts %s do not add up to %d" % (dom.kinds, len(records) - 1))
    for kind, count, rows in dom.kinds:
        if rows > 50 or rows > int(count):
            fail("the kind %r lists %d rows of %s" % (kind, rows, count))
    for part in not_served:
        if not any(part in row for row in dom.not_served):
            fail("no row of %s is marked not served: %s" % (part, dom.not_served))
    broken = sorted(set(dom.links) - dom.ids)
    if broken:
        fail("links lead to no element of the page: %s" % broken)
    unlinked = sorted(set(dom.anchors) - set(dom.links))
    if not dom.anchors or unlinked:
        fail("heads or drops without a link from the top: %s" % (unlinked or "no head"))
    for text, line in expected:
        if not any(row_line == line and text in row_text for row_line, row_text in dom.attention):
            fail("the attention list does not name %r at line %s: %s" % (text, line, dom.attention))
    if archive is not None:
        with open(archive, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        if dom.archive_sha256 != digest:
            fail("the SHA-256 at the top is %r, the archive's is %s" % (dom.archive_sha256, digest))
    print("OK: %d blocks, %d attention items, %d links, screenshot %s%s"
          % (len(dom.blocks), len(dom.attention), len(dom.links), screenshot,
             ", %d A4 pages printed" % pages if printing else ""))


if __name__ == "__main__":
    main()
