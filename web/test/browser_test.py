# SPDX-License-Identifier: MIT
"""browser_test.py - the page in headless Chromium, against the native tool.

The page is served from a local web server (where it writes downloads to the origin's private
storage) and opened from file:// (where it keeps them in memory), at 360 and 1440 px. Checks:
no horizontal scroll of the page; a visible focus on every control, reached by Tab; the page
used by keyboard alone; axe-core finding nothing serious or critical; one measurement's table
and messages as `corvane compute` gives them; downloads byte for byte those of `corvane batch`
and `corvane check` with options that are not defaults; hostile files (CR line ends, a header of
a million columns, a 250-byte name) ending as the tool ends them; a refused file; cancel part
way; the unbuilt page's message; with --package, the npm package's ES module imported on the
page's thread and in a module worker. With --large, instead: a 2 M-row file (--rows N for
another size), with the browser's memory measured, and a record of 200 MB. With --screenshot PATH it saves the page there and its device
log check beside it (PATH with -check).
"""
import argparse
import filecmp
import functools
import http.server
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

HERE = Path(__file__).resolve().parent
DATA = HERE.parent.parent / "cli" / "tests" / "data"
SOURCE_PAGE = HERE.parent / "src" / "index.html"
WIDTHS = (360, 1440)


def tool(args, stdin=None):
    return subprocess.run([ARGS.tool, *args], capture_output=True, input=stdin, check=False)


def message_of(result):
    """The tool's last message, as the page shows it: without its "corvane: " prefix."""
    last = result.stderr.decode().strip().split("\n")[-1]
    for prefix in ("corvane batch: ", "corvane check: ", "corvane: "):
        if last.startswith(prefix):
            return last[len(prefix):]
    return last


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(Quiet, directory=str(folder))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def start_browser(work):
    options = webdriver.ChromeOptions()
    options.binary_location = ARGS.chromium
    for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--window-size=1440,1000",
                 f"--user-data-dir={work / 'profile'}"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to run as root with its sandbox
    options.add_experimental_option("prefs", {
        "download.default_directory": str(work / "downloads"),
        "download.prompt_for_download": False,
    })
    driver = webdriver.Chrome(service=Service(ARGS.chromedriver), options=options)
    driver.execute_cdp_cmd("Page.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": str(work / "downloads")})
    return driver


def set_width(driver, width):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": 900, "deviceScaleFactor": 1, "mobile": width < 600})


def wait(driver, condition, seconds=120):
    return WebDriverWait(driver, seconds, poll_frequency=0.1).until(condition)


def open_page(driver, url):
    driver.get(url)
    wait(driver, lambda d: d.execute_script("return document.body.dataset.ready"))
    assert driver.execute_script("return document.body.dataset.ready") == "true", "the page did not start"


def by_id(driver, id_):
    return driver.find_element(By.ID, id_)


def downloaded_file(work, link, seconds=120, press=None):
    """Clicks a download link (or press()es it) and gives the file's path once it has the size the link
    names (the browser may create the file before it writes it)."""
    name = link.get_attribute("download")
    size = int(link.text.rsplit("(", 1)[1].split(" ")[0])
    (press or link.click)()
    target = work / "downloads" / name
    deadline = time.time() + seconds
    while time.time() < deadline:
        partial = list((work / "downloads").glob("*.crdownload"))
        if target.exists() and not partial and target.stat().st_size == size:
            return target
        time.sleep(0.1)
    raise AssertionError(f"no download {name} of {size} bytes")


def downloaded(work, link, seconds=120, press=None):
    """The bytes of downloaded_file(), which is removed."""
    target = downloaded_file(work, link, seconds, press)
    data = target.read_bytes()
    target.unlink()
    return data


def set_options(driver, command, options):
    """options: control id (after "COMMAND-") -> value; checkboxes take True."""
    for name, value in options.items():
        control = by_id(driver, f"{command}-{name}")
        if name.startswith(("column-", "tolerance-")):
            driver.execute_script("arguments[0].closest('details').open = true", control)
        if control.tag_name == "select":
            Select(control).select_by_value(value)
        elif control.get_attribute("type") == "checkbox":
            if control.is_selected() != value:
                control.click()
        else:
            control.clear()
            control.send_keys(value)


def reset_options(driver, command):
    driver.execute_script("""
        for (const c of document.querySelectorAll(`.job[data-command="${arguments[0]}"] select`)) {
          c.selectedIndex = [...c.options].findIndex((o) => o.textContent.endsWith("(default)"));
        }
        for (const c of document.querySelectorAll(`.job[data-command="${arguments[0]}"] input:not([type=file])`)) {
          if (c.type === "checkbox") c.checked = false; else c.value = "";
        }
        document.querySelector(`.job[data-command="${arguments[0]}"]`).dispatchEvent(new Event("change"));
    """, command)


def run_job(driver, command, path, options=None, seconds=300):
    reset_options(driver, command)
    set_options(driver, command, options or {})
    by_id(driver, f"{command}-file").send_keys(str(path))
    by_id(driver, f"{command}-run").click()
    wait(driver, lambda d: by_id(d, f"{command}-download").is_displayed() or by_id(d, f"{command}-error").text
         or by_id(d, f"{command}-saved").text or "cancelled" in by_id(d, f"{command}-status").text, seconds)


def command_line(driver, command):
    """The page's command line as arguments, the file as the path it was given."""
    text = by_id(driver, f"{command}-command").text
    import shlex
    return shlex.split(text)


def native_args(driver, command, path):
    """The arguments of the page's command line, for the native tool: the input's path, and
    without -o or the redirection (the tool writes to standard output)."""
    words = command_line(driver, command)
    assert words[:2] == ["corvane", command], words
    args = words[1:]
    args[1] = str(path)
    if "-o" in args:
        del args[args.index("-o"):args.index("-o") + 2]
    if ">" in args:
        args = args[:args.index(">")]
    return args


def check_download(driver, work, command, path, options, label):
    run_job(driver, command, path, options)
    error = by_id(driver, f"{command}-error").text
    args = native_args(driver, command, path)
    native = tool(args)
    assert not error, f"{label}: the page says {error!r}; the tool {native.returncode} {native.stderr!r}"
    got = downloaded(work, by_id(driver, f"{command}-download"))
    assert got == native.stdout, (f"{label}: the download ({len(got)} bytes) differs from "
                                  f"`corvane {' '.join(args)}` ({len(native.stdout)} bytes)")
    print(f"{label}: the download equals `corvane {' '.join(args[:1] + args[2:])}`, {len(got)} bytes")
    return got


# A file picker that stands in for the browser's dialog: the page writes to what it returns.
PICKER = """
    window.picked = { chunks: [], names: [], closed: 0, aborted: 0 };
    window.showSaveFilePicker = async ({ suggestedName }) => {
      picked.names.push(suggestedName);
      const handle = { name: suggestedName, kind: "file",
        async createWritable() {
          picked.chunks = [];
          return { async write(data) { picked.chunks.push(new Blob([data])); },
                   async close() { picked.closed += 1; }, async abort() { picked.aborted += 1; } };
        },
        async getFile() { return new File(picked.chunks, suggestedName); } };
      return handle;
    };
"""


def check_save_as(driver, work):
    """From file://, the output written to a picked file as it is made, not held by the page;
    a failed run leaves the file as it was."""
    assert by_id(driver, "batch-save-as").is_displayed(), "from file:// no choice to write to a file"
    driver.execute_script(PICKER)
    path = DATA / "mixed.csv"
    run_job(driver, "batch", path, {"save-as": True})
    assert not by_id(driver, "batch-error").text, by_id(driver, "batch-error").text
    assert not by_id(driver, "batch-download").is_displayed(), "a download beside the saved file"
    got = bytes(driver.execute_script("""
        return new Blob(picked.chunks).arrayBuffer().then((b) => [...new Uint8Array(b)]);"""))
    names, closed, aborted = driver.execute_script("return [picked.names, picked.closed, picked.aborted]")
    native = tool(native_args(driver, "batch", path))
    assert got == native.stdout, f"the saved file ({len(got)} bytes) differs from the tool's ({len(native.stdout)})"
    assert (names, closed, aborted) == (["mixed-results.csv"], 1, 0), (names, closed, aborted)
    assert by_id(driver, "batch-saved").text == f"Saved as mixed-results.csv ({len(got)} bytes).", by_id(driver, "batch-saved").text
    # A file the tool refuses: the picked file is not written.
    refused = work / "no-inputs.csv"
    refused.write_text("a,b\n1,2\n")
    run_job(driver, "batch", refused, {"save-as": True})
    assert by_id(driver, "batch-error").text, "the refused file gave no error"
    wait(driver, lambda d: d.execute_script("return picked.aborted") == 1, 10)
    closed = driver.execute_script("return picked.closed")
    assert closed == 1 and not by_id(driver, "batch-saved").text, "the refused run saved something"
    print(f"file:// batch written to a picked file: equal to the tool's, {len(got)} bytes; a refused file leaves it")


# ---- One measurement ---------------------------------------------------------------------------

def compute(driver, values):
    for name, value in zip(("weight", "height", "age", "adc"), values[:4]):
        field = by_id(driver, f"compute-{name}")
        field.clear()
        field.send_keys(value)
    Select(by_id(driver, "compute-sex")).select_by_value(values[4])
    by_id(driver, "compute-run").click()


def check_compute(driver):
    cases = [("78.4", "168", "35", "420", "male"), ("0.0001", "1", "1", "1", "female"),
             ("8", "60", "120", "1000", "female"), ("220", "270", "3", "500", "male")]
    for case in cases:
        args = ["compute", "-w", case[0], "-H", case[1], "-a", case[2], "-i", case[3], "-s", case[4]]
        text = tool(args).stdout.decode()
        record = json.loads(tool(args + ["--format", "json"]).stdout)
        compute(driver, case)
        wait(driver, lambda d: by_id(d, "compute-text").get_attribute("textContent") == text, 20)
        assert by_id(driver, "compute-json").get_attribute("textContent") == json.dumps(record, indent=2) + "\n"
        for row in driver.find_elements(By.CSS_SELECTOR, "#results tbody tr"):
            field = row.get_attribute("data-field")
            button = row.find_element(By.CSS_SELECTOR, "button.value")
            shown = button.text
            line = next((l for l in text.split("\n") if l.endswith(" " + field)), None)
            if field == "obesityLevel":
                assert shown == str(record[field]), (field, shown)
                continue
            # The value as the tool's table shows it: between the title and the name.
            assert line and f" {shown} " in f"{line} ", (field, shown, line)
            # A bar where it can show the value: not on bmi's range of 0 to 2,200,000.
            drawn = bool(row.find_elements(By.CSS_SELECTOR, "svg.bar"))
            if field in ("bmi", "fatPercent"):
                assert drawn == (field == "fatPercent"), (field, case)
            button.click()
            exact = button.text
            assert exact.split(" ")[0] == record[field], (field, exact, record[field])
            button.click()
    print(f"compute: {len(cases)} measurements: the tables and JSON are corvane compute's, each value "
          "as its table shows it and its exact text one click away")
    # A refused input: the tool's message, announced, and the fields it names marked.
    compute(driver, ("70kg", "1000", "30", "500", "male"))
    native = tool(["compute", "-w", "70kg", "-H", "1000", "-a", "30", "-i", "500", "-s", "male"])
    wait(driver, lambda d: by_id(d, "compute-error").text == message_of(native), 20)
    assert by_id(driver, "compute-error").get_attribute("role") == "alert"
    marked = [n for n in ("weight", "height", "age", "adc", "sex")
              if by_id(driver, f"compute-{n}").get_attribute("aria-invalid") == "true"]
    assert marked == ["weight", "height"], marked
    assert not by_id(driver, "compute-output").is_displayed(), "the last results are still shown"
    print("compute: a refused measurement shows the tool's message (role=alert) and marks weight and height")


# ---- Files ---------------------------------------------------------------------------------------

def device_log(path, rows):
    """The tool's device log and rows as a device reports them: the library's results, a few
    off in the last digit."""
    lines = DATA.joinpath("device.csv").read_text().rstrip("\n").split("\n")
    inputs = "serial,weight,height,age,adc,sex\n" + "".join(
        f"e{i},{50 + i % 40}.{i % 10},{150 + i % 45},{20 + i % 60},{300 + 7 * i % 500},{1 + i % 2}\n"
        for i in range(rows))
    results = tool(["batch", "--quiet", "--format", "jsonl", "-"], inputs.encode()).stdout.decode()
    for i, line in enumerate(results.strip().split("\n")):
        r = json.loads(line)
        fat = float(r["fatPercent"]) + (0.1 if i % 7 == 3 else 0)
        bmr = int(r["bmr"]) + (1 if i % 11 == 5 else 0)
        muscle = float(r["musclePercent"]) - (0.1 if i % 13 == 8 else 0)
        lines.append(",".join([r["serial"], str(r["weight"]), str(r["height"]), str(r["age"]), str(r["adc"]),
                               str(r["sex"]), f"{fat:.1f}", str(bmr), f"{muscle:.1f}", str(r["obesityLevel"])]))
    path.write_text("\n".join(lines) + "\n")


def scale_file(path, rows, seed=7):
    rand = random.Random(seed)
    with path.open("w") as f:
        f.write("id,weight,height,age,adc,sex,note\n")
        for i in range(rows):
            f.write(f"{i},{rand.randint(20, 2200) / 10},{rand.randint(100, 210)},{rand.randint(1, 100)},"
                    f"{rand.randint(1, 1000)},{rand.choice('12mf')},\"row {i}, \"\"quoted\"\"\"\n")


def check_files(driver, work, origin):
    data = DATA
    check_download(driver, work, "batch", data / "mixed.csv", {}, f"{origin} batch")
    latin1 = {"encoding": "latin1", "column-weight": "Gewicht", "column-height": "Größe",
              "column-age": "Alter", "column-sex": "Geschlecht"}
    check_download(driver, work, "batch", data / "latin1.csv", latin1, f"{origin} batch, Latin-1 with --column")
    check_download(driver, work, "batch", data / "mixed.csv", {"format": "jsonl"}, f"{origin} batch, JSON Lines")
    check_download(driver, work, "batch", data / "german.csv", {"numbers": True, "output-delimiter": ","},
                   f"{origin} batch, --numbers")
    log = work / "device-log.csv"
    device_log(log, 300)
    tolerances = {"tolerance-fatPercent": "0.1", "tolerance-bmr": "1"}
    check_download(driver, work, "check", log, tolerances, f"{origin} check, a tolerance per field")
    check_download(driver, work, "check", log, {**tolerances, "format": "json"}, f"{origin} check, JSON")


def check_summary(driver, log):
    """The check section's tables and chart say what the tool's JSON report says."""
    run_job(driver, "check", log, {"tolerance-fatPercent": "0.1"})
    report = json.loads(tool(["check", str(log), "--tolerance", "fatPercent=0.1", "--format", "json"]).stdout)
    for s in report["summary"]:
        row = driver.find_element(By.CSS_SELECTOR, f'#check-summary tr[data-field="{s["field"]}"]')
        cells = [c.text for c in row.find_elements(By.TAG_NAME, "td")]
        differing = s["compared"] - s["equal"] - s["withinTolerance"] - s["notANumber"]
        assert cells[:5] == [str(s["compared"]), str(s["equal"]), str(s["withinTolerance"]),
                             str(s["notANumber"]), str(differing)], (s, cells)
        bar = driver.find_element(By.CSS_SELECTOR, f'#check-chart rect[data-field="{s["field"]}"]')
        assert bar.get_attribute("data-differing") == str(differing)
    shown = len(driver.find_elements(By.CSS_SELECTOR, "#check-findings tbody tr"))
    assert shown == min(500, len(report["differences"])), shown
    print(f"check: the summary, the chart and {shown} findings say what the tool's report says")


def check_hostile(driver, work):
    # CR alone as the line end, throughout.
    cr = work / "cr-only.csv"
    scale_file(cr, 20000)
    cr.write_bytes(cr.read_bytes().replace(b"\n", b"\r"))
    check_download(driver, work, "batch", cr, {}, "CR-only line ends")
    # A header of a million columns ends as the tool ends it: past the columns it reads.
    def wide_file(path, columns):
        names = ["weight", "height", "age", "adc", "sex"] + [f"column{i}" for i in range(columns - 5)]
        path.write_text(",".join(names) + "\n70,175,30,500,1" + ",x" * (len(names) - 5) +
                        "\n60,165,30,550,2\n")
        return path
    widest = wide_file(work / "widest.csv", 1000000)
    run_job(driver, "batch", widest)
    error = by_id(driver, "batch-error").text
    native = tool(native_args(driver, "batch", widest))
    assert native.returncode == 65 and error, (error, native.returncode)
    assert native.stderr.decode().strip() == "corvane: " + error, (error, native.stderr)
    print(f"a header of 1,000,000 columns: the page says the tool's {error!r}")
    # A header as wide as the tool takes: its output, a preview of bounded width.
    wide = wide_file(work / "wide.csv", 16000)
    check_download(driver, work, "batch", wide, {}, "a header of 16,000 columns")
    cells = len(driver.find_elements(By.CSS_SELECTOR, "#batch-preview thead th"))
    assert cells <= 40, f"the preview shows {cells} columns"
    # A name of 250 bytes: the download's is cut to fit.
    long_name = work / ("é" * 60 + "x" * 126 + ".csv")
    assert len(long_name.name.encode()) == 250
    shutil.copy(DATA / "mixed.csv", long_name)
    run_job(driver, "batch", long_name)
    name = by_id(driver, "batch-download").get_attribute("download")
    assert len(name.encode()) <= 240 and name.endswith("-results.csv"), (len(name.encode()), name)
    assert downloaded(work, by_id(driver, "batch-download")) == tool(["batch", str(long_name)]).stdout
    print(f"a 250-byte name: downloaded as {len(name.encode())} bytes of name, the tool's bytes")
    # A refused file: the tool's message, the file marked, the last results gone.
    bad = work / "bad.csv"
    bad.write_bytes(b"weight,height,age,sex\n70,175,30,1\n")
    run_job(driver, "batch", bad)
    expected = message_of(tool(["batch", str(bad)]))
    assert by_id(driver, "batch-error").text == expected, (by_id(driver, "batch-error").text, expected)
    assert by_id(driver, "batch-file").get_attribute("aria-invalid") == "true"
    assert not by_id(driver, "batch-download").is_displayed(), "the last file's download is still offered"
    assert not by_id(driver, "batch-results").is_displayed(), "the last file's preview is still shown"
    # An option the tool refuses marks its control.
    run_job(driver, "check", DATA / "device.csv", {"tolerance-bmr": "abc"})
    expected = message_of(tool(["check", str(DATA / "device.csv"), "--tolerance", "bmr=abc"]))
    assert by_id(driver, "check-error").text == expected, by_id(driver, "check-error").text
    assert by_id(driver, "check-tolerance-bmr").get_attribute("aria-invalid") == "true"
    print("a refused file and a refused option: the tool's messages, the file and the option marked")


def check_cancel(driver, work):
    big = work / "cancel.csv"
    scale_file(big, 800000)
    reset_options(driver, "batch")
    by_id(driver, "batch-file").send_keys(str(big))
    by_id(driver, "batch-run").click()
    wait(driver, lambda d: " rows" in by_id(d, "batch-status").text and not by_id(d, "batch-status").text.endswith(": 0 rows"))
    rows = by_id(driver, "batch-status").text
    by_id(driver, "batch-cancel").click()
    wait(driver, lambda d: "cancelled" in by_id(d, "batch-status").text, 20)
    assert not by_id(driver, "batch-download").is_displayed()
    # Nothing of the partial output is left in the origin's storage (the page removes it once
    # the stopped worker lets go of it).
    deadline = time.time() + 10
    while True:
        left = driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            navigator.storage.getDirectory().then((r) => r.getDirectoryHandle("corvane-page", { create: true }))
              .then(async (f) => { const names = []; for await (const n of f.keys()) names.push(n); done(names); },
                    (e) => done(["no storage: " + e]));
        """)
        if left == [] or time.time() > deadline:
            break
        time.sleep(0.2)
    assert left == [], f"left in storage: {left}"
    check_download(driver, work, "batch", DATA / "mixed.csv", {}, "after a cancel, a new run")
    print(f"cancel: stopped at {rows.split(': ')[-1]}; nothing kept, nothing left in storage")


# ---- The page as a whole -------------------------------------------------------------------------

def check_layout(driver, width):
    set_width(driver, width)
    time.sleep(0.3)
    scroll, inner = driver.execute_script(
        "return [document.documentElement.scrollWidth, window.innerWidth]")
    assert scroll <= inner, f"at {width} px the page is {scroll} px wide"
    # On a phone the measurement's results stack rather than scroll in their box: each
    # result's title above its value.
    assert by_id(driver, "compute-output").is_displayed(), "no measurement's results to lay out"
    box, stacked = driver.execute_script("""
        const box = document.getElementById("results").parentElement;
        const [title, value] = document.querySelector("#results tbody tr").cells;
        return [[box.scrollWidth, box.clientWidth],
                title.getBoundingClientRect().bottom <= value.getBoundingClientRect().top];""")
    if width < 600:
        assert box[0] <= box[1] and stacked, f"at {width} px the results are {box[0]} px wide in {box[1]} px, stacked: {stacked}"
    else:
        assert not stacked, f"at {width} px the results stack"
    print(f"layout: at {width} px nothing is wider than the page ({scroll} px); results {'stacked' if stacked else 'in columns'}")


# Tab starts after the focused element, or where the last one was: from the page's title.
TOP = """
    const title = document.querySelector("h1");
    title.tabIndex = -1;
    title.focus();
    title.removeAttribute("tabindex");
    window.scrollTo(0, 0);
"""

FOCUSABLE = """
    return [...document.querySelectorAll('a[href], button, input, select, summary, [tabindex="0"]')]
      .filter((e) => !e.disabled && e.getClientRects().length && getComputedStyle(e).visibility !== 'hidden');
"""


def check_focus(driver, width):
    """Tab reaches every control, each with a visible focus ring."""
    set_width(driver, width)
    driver.execute_script("for (const d of document.querySelectorAll('details')) d.open = true;")
    driver.execute_script(TOP)
    expected = driver.execute_script(FOCUSABLE)
    reached = []
    for _ in range(len(expected) + 5):
        ActionChains(driver).send_keys(Keys.TAB).perform()
        element = driver.switch_to.active_element
        # Past the last control focus leaves the page (for the browser's own), or comes round.
        if reached and (element.tag_name == "body" or element == reached[0]):
            break
        ring = driver.execute_script("""
            const e = arguments[0];
            const own = getComputedStyle(e);
            const zone = e.closest('.drop');
            const style = zone && e.type === 'file' ? getComputedStyle(zone) : own;
            return style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2;
        """, element)
        assert ring, f"no visible focus on {element.tag_name} {element.get_attribute('id')}"
        reached.append(element)
    missing = [e.get_attribute("id") or e.text for e in expected if e not in reached]
    assert not missing, f"Tab never reaches {missing}"
    print(f"focus: at {width} px Tab reaches all {len(expected)} controls, each with a visible focus")


def check_keyboard(driver, work):
    """The page used by keyboard alone: a measurement computed, a file chosen, run, downloaded."""
    set_width(driver, 1440)
    driver.execute_script(TOP)

    def tab_to(id_, limit=300):
        for _ in range(limit):
            ActionChains(driver).send_keys(Keys.TAB).perform()
            if driver.switch_to.active_element.get_attribute("id") == id_:
                return driver.switch_to.active_element
        raise AssertionError(f"Tab never reaches {id_}")

    for name, value in (("weight", "70"), ("height", "175"), ("age", "30"), ("adc", "500")):
        field = tab_to(f"compute-{name}")
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys(value)
    tab_to("compute-sex").send_keys("male")
    tab_to("compute-run").send_keys(Keys.ENTER)
    native = tool(["compute", "-w", "70", "-H", "175", "-a", "30", "-i", "500", "-s", "male"]).stdout.decode()
    wait(driver, lambda d: by_id(d, "compute-text").get_attribute("textContent") == native, 20)
    reset_options(driver, "batch")
    # A file input opens the system's dialog on Enter; choosing there is what send_keys does.
    tab_to("batch-file").send_keys(str(DATA / "dialects.csv"))
    tab_to("batch-run").send_keys(Keys.ENTER)
    link = wait(driver, lambda d: by_id(d, "batch-download") if by_id(d, "batch-download").is_displayed() else None)
    got = downloaded(work, link, press=lambda: tab_to("batch-download").send_keys(Keys.ENTER))
    assert got == tool(["batch", str(DATA / "dialects.csv")]).stdout
    print("keyboard: a measurement computed and a file chosen, run and downloaded with the keyboard alone")


def check_axe(driver, width):
    set_width(driver, width)
    driver.execute_script(Path(ARGS.axe).read_text())
    result = driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        axe.run(document, { runOnly: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"] })
          .then((r) => done(r.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.length,
            target: v.nodes[0].target.join(" ") }))), (e) => done([{ id: "axe failed: " + e, impact: "critical" }]));
    """)
    serious = [v for v in result if v["impact"] in ("serious", "critical")]
    assert not serious, f"axe at {width} px: {serious}"
    print(f"axe: at {width} px no serious or critical violation ({len(result)} minor or moderate: "
          f"{', '.join(v['id'] for v in result) or 'none'})")


def check_unbuilt(driver):
    driver.get(SOURCE_PAGE.as_uri())
    wait(driver, lambda d: d.execute_script("return document.body.dataset.ready"), 20)
    assert by_id(driver, "unbuilt").is_displayed(), "the unbuilt page says nothing"
    assert "cmake --workflow --preset wasm" in by_id(driver, "unbuilt").text
    print("unbuilt: web/src/index.html opened directly says how to build the page")


def pss_mb():
    """The proportional set size of every Chromium process, and of the renderers alone."""
    total = renderers = 0
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            # Chromium rewrites its children's command lines into one string, spaces and all.
            command = Path(f"/proc/{pid}/cmdline").read_bytes().replace(b"\0", b" ")
            if b"chrom" not in command.split(b" ")[0].rsplit(b"/", 1)[-1]:
                continue
            pss = next(int(line.split()[1]) for line in open(f"/proc/{pid}/smaps_rollup") if line.startswith("Pss:"))
        except (OSError, StopIteration, IndexError):
            continue
        total += pss
        if b"--type=renderer" in command:
            renderers += pss
    return total // 1024, renderers // 1024


def check_large(driver, work):
    count = ARGS.rows
    rows = work / f"rows-{count}.csv"
    scale_file(rows, count, seed=11)
    time.sleep(2)
    idle = pss_mb()
    reset_options(driver, "batch")
    by_id(driver, "batch-file").send_keys(str(rows))
    start = time.time()
    by_id(driver, "batch-run").click()
    peak = idle
    while not (by_id(driver, "batch-download").is_displayed() or by_id(driver, "batch-error").text):
        now = pss_mb()
        peak = (max(peak[0], now[0]), max(peak[1], now[1]))
        time.sleep(0.2)
    seconds = time.time() - start
    assert not by_id(driver, "batch-error").text, by_id(driver, "batch-error").text
    # Compared as files: 20 M rows give about 4 GB.
    got = downloaded_file(work, by_id(driver, "batch-download"), 300 + count // 10000)
    expected = work / "expected.csv"
    with expected.open("wb") as out:
        subprocess.run([ARGS.tool, "batch", str(rows)], stdout=out, check=True)
    same = filecmp.cmp(got, expected, shallow=False)
    size, expected_size = got.stat().st_size, expected.stat().st_size
    got.unlink()
    expected.unlink()
    assert same, f"{count} rows: the download ({size} bytes) differs from the tool's ({expected_size})"
    grown = peak[0] - idle[0]
    print(f"{count} rows ({rows.stat().st_size} bytes in, {size} out) in {seconds:.1f} s: the browser's "
          f"processes held {idle[0]} MB idle and {peak[0]} MB at most, {grown} MB more "
          f"(renderers {idle[1]} -> {peak[1]} MB); the download equals the tool's")
    if count <= 2000000:
        assert grown <= 300, f"{count} rows took {grown} MB of the browser's memory"
    rows.unlink()
    # A record of 200 MB: the tool's invalid row, not a crash.
    huge = work / "huge-record.csv"
    with huge.open("wb") as f:
        f.write(b"id,weight,height,age,adc,sex,note\n1,70,175,30,500,1,\"")
        block = b"x" * (1 << 20)
        for _ in range(200):
            f.write(block)
        f.write(b"\"\n2,60,165,30,550,2,short\n")
    check_download(driver, work, "batch", huge, {}, "a record of 200 MB")
    huge.unlink()


def check_module(driver):
    """The npm package's ES module in the browser, from a static server (browsers load no
    module from file://): on the page's thread and in a module worker."""
    server, url = serve(Path(ARGS.package).resolve())
    try:
        driver.get(url + "package.json")
        cases = [(70, 175, 30, 500, 1), (8, 60, 120, 1000, 2), (220, 1, 1, 1, 1)]
        here, worker = driver.execute_async_script("""
            const [url, cases, done] = arguments;
            const inWorker = new Promise((resolve, reject) => {
              const source = `import { loadCorvane } from "${url}";
                const c = await loadCorvane();
                postMessage(${JSON.stringify(cases)}.map((x) => c.compute(...x).texts));`;
              const w = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })), { type: "module" });
              w.onmessage = (e) => resolve(e.data);
              w.onerror = (e) => reject(String(e.message));
            });
            import(url).then((m) => m.loadCorvane())
              .then((c) => Promise.all([cases.map((x) => c.compute(...x).texts), inWorker]))
              .then(done, (e) => done([String(e), null]));
        """, url + "corvane.mjs", cases)
    finally:
        server.shutdown()
    for i, (weight, height, age, adc, sex) in enumerate(cases):
        native = json.loads(tool(["compute", "-w", str(weight), "-H", str(height), "-a", str(age),
                                  "-i", str(adc), "-s", str(sex), "--format", "json"]).stdout)
        texts = {k: v for k, v in native.items() if isinstance(v, str) and k != "corvaneVersion"}
        assert here[i] == texts, (here, texts)
        assert worker[i] == texts, (worker, texts)
    print("package: corvane.mjs in the browser and in a module worker gives corvane compute's texts")


def main():
    work = Path(tempfile.mkdtemp(prefix="corvane-browser-"))
    (work / "downloads").mkdir()
    page = Path(ARGS.page).resolve()
    server, base = serve(page.parent)
    driver = start_browser(work)
    try:
        if ARGS.large:
            open_page(driver, base + page.name)
            check_large(driver, work)
            return
        check_unbuilt(driver)
        # From file://: the downloads are parts the page holds.
        open_page(driver, page.as_uri())
        check_download(driver, work, "batch", DATA / "mixed.csv", {"format": "jsonl"}, "file:// batch, JSON Lines")
        check_download(driver, work, "check", DATA / "device.csv", {"tolerance": "0.1"}, "file:// check")
        check_save_as(driver, work)
        # From a web server: the downloads are files of the origin's private storage.
        open_page(driver, base + page.name)
        check_compute(driver)
        compute(driver, ("70", "175", "30", "500", "male"))
        wait(driver, lambda d: by_id(d, "compute-output").is_displayed(), 20)
        check_files(driver, work, "http")
        log = work / "device-log.csv"
        check_summary(driver, log)
        check_hostile(driver, work)
        check_cancel(driver, work)
        # Every section showing results, the widest preview among them.
        run_job(driver, "batch", work / "wide.csv")
        run_job(driver, "check", log, {"tolerance-fatPercent": "0.1"})
        for width in WIDTHS:
            check_layout(driver, width)
            check_axe(driver, width)
            check_focus(driver, width)
        check_keyboard(driver, work)
        # Offline: nothing was loaded but the page's own files, blobs and inlined data.
        urls = driver.execute_script("return performance.getEntriesByType('resource').map((e) => e.name)")
        remote = [u for u in urls if not u.startswith((base, "file:", "blob:", "data:"))]
        assert not remote, f"the page loaded {remote}"
        if ARGS.screenshot:
            screenshots(driver, work, log)
        if ARGS.package:
            check_module(driver)  # last: it leaves the page
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)


def screenshots(driver, work, log):
    """The page after a measurement and a file, and the check of a device log."""
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    driver.set_window_size(1200, 1600)
    driver.execute_script("for (const d of document.querySelectorAll('details')) d.open = false; window.scrollTo(0, 0)")
    run_job(driver, "batch", DATA / "mixed.csv")
    compute(driver, ("70", "175", "30", "500", "male"))
    wait(driver, lambda d: by_id(d, "compute-output").is_displayed(), 20)
    driver.execute_script("window.scrollTo(0, 0)")
    driver.save_screenshot(ARGS.screenshot)
    print("screenshot:", ARGS.screenshot)
    run_job(driver, "check", log, {"tolerance-fatPercent": "0.1"})
    driver.set_window_size(1200, 2600)
    driver.execute_script("for (const d of document.querySelectorAll('#check details')) d.open = false")
    section = by_id(driver, "check")
    driver.execute_script("arguments[0].scrollIntoView()", section)
    check_shot = ARGS.screenshot.replace(".png", "-check.png")
    section.screenshot(check_shot)
    print("screenshot:", check_shot)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--page", required=True, help="the built page's index.html")
    parser.add_argument("--tool", required=True, help="the native corvane tool")
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--chromedriver", default="/usr/bin/chromedriver")
    parser.add_argument("--axe", required=True, help="axe-core's axe.min.js (npm ci in web/test)")
    parser.add_argument("--large", action="store_true", help="only 2 M rows and a 200 MB record")
    parser.add_argument("--rows", type=int, default=2000000, help="with --large, the rows of the large file")
    parser.add_argument("--package", help="the npm package's folder, to check its ES module too")
    parser.add_argument("--screenshot")
    ARGS = parser.parse_args()
    main()
    sys.exit(0)
