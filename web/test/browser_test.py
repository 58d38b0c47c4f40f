# SPDX-License-Identifier: MIT
"""browser_test.py - the page in headless Chromium, from file://, against the native tool.

Fills the form and reads the table (it must be `corvane compute`'s), loads a CSV file and
compares the downloaded results with `corvane batch` byte for byte, drops a file on the page,
and checks a device log's report and chart against `corvane check`; with --package, imports
the npm package's ES module in the browser and in a module worker. With --screenshot PATH it
also saves a picture of the page there, and one of the device log's check beside it.
"""
import argparse
import csv
import functools
import http.server
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions as ready
from selenium.webdriver.support.ui import Select, WebDriverWait

HERE = Path(__file__).resolve().parent
DATA = HERE.parent.parent / "cli" / "tests" / "data"


def tool(args):
    return subprocess.run([ARGS.tool, *args], capture_output=True, check=False)


def start_browser(work):
    options = webdriver.ChromeOptions()
    options.binary_location = ARGS.chromium
    for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--window-size=1100,1000",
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


def wait(driver, condition, seconds=60):
    return WebDriverWait(driver, seconds).until(condition)


def check_form(driver):
    cases = [("78.4", "168", "35", "420", "male"), ("0.0001", "1", "1", "1", "female"),
             ("8", "60", "120", "1000", "female")]
    for weight, height, age, adc, sex in cases:
        form = driver.find_element(By.ID, "compute-form")
        for name, value in (("weight", weight), ("height", height), ("age", age), ("adc", adc)):
            field = form.find_element(By.NAME, name)
            field.clear()
            field.send_keys(value)
        Select(form.find_element(By.NAME, "sex")).select_by_value(sex)
        form.find_element(By.TAG_NAME, "button").click()
        native = tool(["compute", "-w", weight, "-H", height, "-a", age, "-i", adc, "-s", sex])
        expected = native.stdout.decode()
        wait(driver, lambda d: d.find_element(By.ID, "record-table").get_attribute("textContent") == expected,
             10)
        rows = driver.find_elements(By.CSS_SELECTOR, "#explanations tbody tr")
        assert len(rows) == 17, f"{len(rows)} explanation rows"
    # A refused input shows compute's message.
    form = driver.find_element(By.ID, "compute-form")
    form.find_element(By.NAME, "weight").clear()
    form.find_element(By.NAME, "weight").send_keys("70kg")
    form.find_element(By.TAG_NAME, "button").click()
    native = tool(["compute", "-w", "70kg", "-H", "8", "-a", "120", "-i", "1000", "-s", "female"])
    message = native.stderr.decode().removeprefix("corvane: ").rstrip("\n")
    wait(driver, lambda d: d.find_element(By.ID, "compute-error").text == message, 10)
    print("form: the tables of", len(cases), "measurements and a refused input equal corvane compute's")


def write_batch_file(path):
    """The tool's test file, then rows enough for the progress bar to move."""
    lines = DATA.joinpath("mixed.csv").read_bytes().rstrip(b"\n").split(b"\n")
    columns = lines[0].count(b",") + 1
    for i in range(30000):
        row = [b"g%d" % i, [b"male", b"f", b"2"][i % 3], b"%d.%d" % (20 + i % 180, i % 10),
               b"2025-01-01", b"%d" % (90 + i % 120), b"%d" % (1 + i % 110), b"%d" % (1 + i * 7 % 1000), b"gen"]
        lines.append(b",".join(row[:columns]))
    path.write_bytes(b"\n".join(lines) + b"\n")


def check_batch(driver, work):
    source = work / "scale.csv"
    write_batch_file(source)
    expected = tool(["batch", "--quiet", str(source)]).stdout
    driver.find_element(By.ID, "batch-file").send_keys(str(source))
    link = wait(driver, ready.visibility_of_element_located((By.ID, "batch-download")))
    progress = driver.find_element(By.ID, "batch-progress").get_attribute("value")
    assert float(progress) == 1, f"progress {progress} at the end"
    link.click()
    target = work / "downloads" / "scale-results.csv"
    deadline = time.time() + 60
    while not target.exists() and time.time() < deadline:
        time.sleep(0.2)
    time.sleep(0.5)  # the file is renamed into place once complete
    got = target.read_bytes()
    assert got == expected, f"the download ({len(got)} bytes) differs from corvane batch ({len(expected)} bytes)"
    first = [c.text for c in driver.find_elements(By.CSS_SELECTOR, "#batch-preview tbody tr:first-child td")]
    assert first[:3] == ["a1", "2024-01-01 08:00", "plain"], first
    print(f"batch: the download of {len(got)} bytes equals corvane batch byte for byte")

    # A dropped file goes the same way: a drop event with the file, as a browser makes it.
    dropped = "weight,height,age,adc,sex\n70,175,30,500,1\n0,175,30,500,1\n"
    driver.execute_script("""
        const data = new DataTransfer();
        data.items.add(new File([arguments[0]], "dropped.csv", { type: "text/csv" }));
        document.getElementById("batch-drop").dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true }));
    """, dropped)
    wait(driver, lambda d: "dropped-results.csv" in d.find_element(By.ID, "batch-download").get_attribute("download"))
    text = driver.execute_async_script("""
        const done = arguments[0];
        fetch(document.getElementById("batch-download").href).then((r) => r.text()).then(done);
    """)
    (work / "dropped.csv").write_text(dropped)
    assert text.encode() == tool(["batch", "--quiet", str(work / "dropped.csv")]).stdout, text
    print("batch: a dropped file gives corvane batch's output too")

    # A file the tool refuses shows the tool's message.
    bad = work / "bad.csv"
    bad.write_bytes(b"weight,height,age,sex\n70,175,30,1\n")
    message = tool(["batch", "--quiet", str(bad)]).stderr.decode().removeprefix("corvane: ").rstrip("\n")
    driver.find_element(By.ID, "batch-file").send_keys(str(bad))
    wait(driver, lambda d: d.find_element(By.ID, "batch-error").text == f"bad.csv: {message}", 20)
    print("batch: a refused file shows corvane batch's message")


def device_rows(work, count):
    """Rows as a device reports them: the library's results, a few off in the last digit."""
    inputs = work / "device-inputs.csv"
    rows = [f"e{i},{50 + i % 40}.{i % 10},{150 + i % 45},{20 + i % 60},{300 + 7 * i % 500},{1 + i % 2}"
            for i in range(count)]
    inputs.write_text("serial,weight,height,age,adc,sex\n" + "\n".join(rows) + "\n")
    results = csv.DictReader(io.StringIO(tool(["batch", "--quiet", str(inputs)]).stdout.decode()))
    out = []
    for i, r in enumerate(results):
        fat = float(r["fatPercent"]) + (0.1 if i % 7 == 3 else 0)
        bmr = int(r["bmr"]) + (1 if i % 11 == 5 else 0)
        muscle = float(r["musclePercent"]) - (0.1 if i % 13 == 8 else 0)
        out.append(",".join([r["serial"], r["weight"], r["height"], r["age"], r["adc"], r["sex"],
                             f"{fat:.1f}", str(bmr), f"{muscle:.1f}", r["obesityLevel"]]))
    return out


def check_log(driver, work):
    log = work / "device.csv"
    text = DATA.joinpath("device.csv").read_text().rstrip("\n").split("\n") + device_rows(work, 60)
    log.write_text("\n".join(text) + "\n")
    native = tool(["check", str(log)])
    driver.find_element(By.ID, "check-file").send_keys(str(log))
    wait(driver, ready.visibility_of_element_located((By.ID, "check-output")))
    report = driver.find_element(By.ID, "check-report").get_attribute("textContent")
    assert report == native.stdout.decode(), "the page's report differs from corvane check:\n" + report
    # The table and the chart say, per field, what the report's summary says.
    summary = native.stdout.decode().split("largest difference\n")[1].split("\n")
    for row in driver.find_elements(By.CSS_SELECTOR, "#check-summary tbody tr"):
        field = row.get_attribute("data-field")
        cells = [c.text for c in row.find_elements(By.TAG_NAME, "td")]
        words = next(line.split() for line in summary if line.split()[:1] == [field])
        # field, compared, equal, within tolerance, not a number, largest difference
        assert cells[1:3] == words[1:3] and cells[3] == words[4] and cells[5] == words[-1], (cells, words)
        bar = driver.find_element(By.CSS_SELECTOR, f'#check-chart rect[data-field="{field}"]')
        differing = str(int(words[1]) - int(words[2]) - int(words[3]))
        assert cells[4] == bar.get_attribute("data-differing") == differing, (field, cells, differing)
    print("check: the report, the summary table and the chart equal corvane check's")


def check_module(driver):
    """The npm package's ES module in the browser, from a static server (browsers load no
    module from file://): on the page's thread and in a module worker."""
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    handler = functools.partial(Quiet, directory=str(Path(ARGS.package).resolve()))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        url = f"http://127.0.0.1:{server.server_address[1]}/corvane.mjs"
        driver.get(f"http://127.0.0.1:{server.server_address[1]}/package.json")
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
        """, url, cases)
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
    driver = start_browser(work)
    try:
        # A path is opened as file://; a URL (a static server's) as it is.
        driver.get(ARGS.page if "://" in ARGS.page else Path(ARGS.page).resolve().as_uri())
        wait(driver, lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))
        check_form(driver)
        check_batch(driver, work)
        check_log(driver, work)
        # Offline: nothing was loaded but the page's own files, blobs and inlined data.
        urls = driver.execute_script(
            "return performance.getEntriesByType('resource').map((e) => e.name)")
        origin = ARGS.page.split("/index.html")[0] if "://" in ARGS.page else "file:"
        remote = [u for u in urls if not u.startswith((origin, "file:", "blob:", "data:"))]
        assert not remote, f"the page loaded {remote}"
        if ARGS.screenshot:
            # The device log's section first, as the check left it; then the form's.
            driver.set_window_size(1000, 1500)
            section = driver.find_element(By.ID, "check")
            driver.execute_script("arguments[0].scrollIntoView()", section)
            check_shot = ARGS.screenshot.replace(".png", "-check.png")
            section.screenshot(check_shot)
            print("screenshot:", check_shot)
            form = driver.find_element(By.ID, "compute-form")
            for name, value in (("weight", "70"), ("height", "175"), ("age", "30"), ("adc", "500")):
                form.find_element(By.NAME, name).clear()
                form.find_element(By.NAME, name).send_keys(value)
            Select(form.find_element(By.NAME, "sex")).select_by_value("male")
            form.find_element(By.TAG_NAME, "button").click()
            driver.set_window_size(1000, 1500)
            driver.save_screenshot(ARGS.screenshot)
            print("screenshot:", ARGS.screenshot)
        if ARGS.package:
            check_module(driver)  # last: it leaves the page
    finally:
        driver.quit()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--page", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--chromedriver", default="/usr/bin/chromedriver")
    parser.add_argument("--package", help="the npm package's folder, to check its ES module too")
    parser.add_argument("--screenshot")
    ARGS = parser.parse_args()
    main()
    sys.exit(0)
