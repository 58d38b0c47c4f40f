// SPDX-License-Identifier: MIT
// tarball.test.mjs - the package as its users get it: `npm pack` of the built package,
// installed into a fresh folder, then imported and required by Node (require of ES modules
// off, as on Node 18), bundled for the browser by esbuild and by vite (pinned in
// bundle/package-lock.json, installed by `npm ci`) and run in headless Chromium, each computing
// the frozen table's first blocks. CORVANE_JS_WORK is its folder (emptied first).
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { delimiter, extname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { PACKAGE } from "./entry.mjs";

const HERE = fileURLToPath(new URL(".", import.meta.url));
const WORK = process.env.CORVANE_JS_WORK || mkdtempSync(join(tmpdir(), "corvane-tarball-"));
const NPM = process.env.CORVANE_NPM || "npm";
const CI = process.env.CI === "true";
const BLOCKS = 20; // as bundle/app.mjs

const npm = (args, cwd) => execFileSync(NPM, [...args, "--no-audit", "--no-fund", "--loglevel=error"],
  { cwd, encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
const kB = (bytes) => `${(bytes / 1000).toFixed(1)} kB`;

rmSync(WORK, { recursive: true, force: true });
mkdirSync(WORK, { recursive: true });
const [packed] = JSON.parse(npm(["pack", "--json", "--pack-destination", WORK], PACKAGE));
const tarball = join(WORK, packed.filename);
const consumer = join(WORK, "consumer");
mkdirSync(consumer);
writeFileSync(join(consumer, "package.json"), JSON.stringify({ name: "consumer", private: true }));
npm(["install", "--ignore-scripts", tarball], consumer);
const installed = join(consumer, "node_modules", "corvane");
for (const file of ["frozen_spread.mjs", "bundle/app.mjs", "bundle/index.html"]) {
  copyFileSync(join(HERE, file), join(consumer, file.replace("bundle/", "")));
}
const expectedDigests = readFileSync(new URL("../../tests/frozen/frozen_digests.txt", import.meta.url), "latin1")
  .split("\n").filter((line) => /^\d+ /.test(line)).slice(0, BLOCKS).map((line) => line.split(" ")[1]);

// The same check as the page's (bundle/app.mjs), for Node: the digests of the first blocks.
const NODE_CHECK = `
  const { FROZEN_BLOCK_SIZE, canonicalLine, fnv1a, frozenInputs, hex64 } = await import("./frozen_spread.mjs");
  const corvane = await loadCorvane();
  const digests = [];
  for (let b = 0; b < ${BLOCKS}; ++b) {
    let hash = fnv1a("");
    for (let i = b * FROZEN_BLOCK_SIZE; i < (b + 1) * FROZEN_BLOCK_SIZE; ++i) {
      const r = frozenInputs(i);
      hash = fnv1a(canonicalLine(corvane.compute(r.weight, r.height, r.age, r.adc, r.sex), r) + "\\n", hash);
    }
    digests.push(hex64(hash));
  }`;

function node(args, script) {
  const run = spawnSync(process.execPath, [...args, "-e", script], { cwd: consumer, encoding: "utf8" });
  assert.equal(run.status, 0, run.stderr);
  assert.equal(run.stderr, "");
  return JSON.parse(run.stdout);
}

test("the tarball holds the modules, their types, README, licence and package.json only", () => {
  const files = execFileSync("tar", ["tzf", tarball], { encoding: "utf8" }).split("\n").filter(Boolean).sort();
  const pkg = JSON.parse(readFileSync(join(installed, "package.json"), "utf8"));
  // And the corvane program, where the build has it (cli/wasm).
  const program = pkg.bin ? ["bin/corvane.mjs"] : [];
  assert.deepEqual(files, ["LICENSE", "README.md", ...program, "corvane.cjs", "corvane.d.cts", "corvane.d.ts",
    "corvane.mjs", "corvane.node.mjs", "package.json"].map((f) => `package/${f}`));
  for (const key of ["name", "version", "description", "license", "homepage", "repository", "keywords", "types", "exports", "engines"]) {
    assert.ok(pkg[key], `package.json has ${key}`);
  }
  assert.equal(pkg.license, "MIT");
});

test("its program is the corvane tool, as npm links it", { skip: !existsSync(join(installed, "bin")) }, () => {
  const run = spawnSync(join(consumer, "node_modules", ".bin", "corvane"),
    ["compute", "-w", "70", "-H", "175", "-a", "30", "-i", "500", "-s", "m"], { encoding: "utf8" });
  assert.equal(run.status, 0, run.stderr);
  assert.equal(run.stdout, readFileSync(new URL("../../cli/tests/data/compute.expected.txt", import.meta.url), "utf8"));
});

test("its README gives the sizes of these files and of this tarball", () => {
  const readme = readFileSync(join(installed, "README.md"), "utf8");
  assert.ok(readme.includes(`The tarball, \`${packed.filename}\`, is ${kB(statSync(tarball).size)} (${kB(packed.unpackedSize)} unpacked).`),
    `${kB(statSync(tarball).size)}, ${kB(packed.unpackedSize)} unpacked`);
  for (const file of ["corvane.mjs", "corvane.cjs"]) {
    assert.match(readme, new RegExp(`\\| \`${file.replace(".", "\\.")}\` \\| [^|]+ \\| ${kB(statSync(join(installed, file)).size).replace(".", "\\.")} \\|`));
  }
});

test("import from Node takes the ES module, over the CommonJS one", () => {
  const out = node(["--input-type=module"], `import { loadCorvane } from "corvane";
    import { createRequire } from "node:module";
    ${NODE_CHECK}
    const same = createRequire(import.meta.url)("corvane").loadCorvane === loadCorvane;
    console.log(JSON.stringify({ resolved: import.meta.resolve("corvane"), digests, same }));`);
  assert.match(out.resolved, /node_modules\/corvane\/corvane\.node\.mjs$/);
  assert.deepEqual(out.digests, expectedDigests);
  assert.equal(out.same, true, "import and require share one module");
});

test("require from Node takes the CommonJS module, require of ES modules off", () => {
  // Node 18 has no require of ES modules; later ones turn it off with this flag.
  const off = process.allowedNodeEnvironmentFlags.has("--no-experimental-require-module") ? ["--no-experimental-require-module"] : [];
  const out = node(off, `const { loadCorvane } = require("corvane");
    (async () => {
      ${NODE_CHECK}
      console.log(JSON.stringify({ resolved: require.resolve("corvane"), digests }));
    })();`);
  assert.match(out.resolved, /node_modules\/corvane\/corvane\.cjs$/);
  assert.deepEqual(out.digests, expectedDigests);
});

// The bundlers, installed as the lock file pins them.
const tools = join(WORK, "tools");
let toolsReady = "";
try {
  mkdirSync(tools);
  for (const file of ["package.json", "package-lock.json"]) copyFileSync(join(HERE, "bundle", file), join(tools, file));
  npm(["ci", "--ignore-scripts"], tools);
} catch (e) {
  toolsReady = `npm ci of the bundlers failed: ${e.stderr || e.message}`;
}
const chromium = ["chromium", "chromium-browser"].map(which).find(Boolean);
const chromedriver = which("chromedriver");
const browserMissing = toolsReady || (!chromium || !chromedriver ? "no chromium and chromedriver" : "");
const browserTest = { skip: browserMissing && !CI ? browserMissing : false };

function which(name) {
  for (const dir of (process.env.PATH || "").split(delimiter)) {
    if (dir && existsSync(join(dir, name))) return join(dir, name);
  }
  return null;
}

function bundler(command, args) {
  const run = spawnSync(process.execPath, [join(tools, "node_modules", ...command), ...args], { cwd: consumer, encoding: "utf8" });
  assert.equal(run.status, 0, run.stdout + run.stderr);
  return (run.stdout + run.stderr).trim();
}

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript" };

// The folder on a local server, the page opened in headless Chromium through chromedriver's
// WebDriver protocol; the page's window.corvaneResult once it settles.
async function inChromium(folder) {
  const server = createServer((request, response) => {
    const path = join(folder, new URL(request.url, "http://localhost").pathname.replace(/\/$/, "/index.html"));
    if (!path.startsWith(folder) || !existsSync(path)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "content-type": TYPES[extname(path)] || "application/octet-stream" }).end(readFileSync(path));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const port = 20000 + Math.floor(Math.random() * 20000);
  const driver = spawn(chromedriver, [`--port=${port}`], { stdio: "ignore" });
  const webdriver = async (method, path, body) => {
    const reply = await fetch(`http://127.0.0.1:${port}${path}`, { method, body: body && JSON.stringify(body),
      headers: { "content-type": "application/json" } });
    const { value } = await reply.json();
    if (!reply.ok) throw new Error(`${method} ${path}: ${JSON.stringify(value)}`);
    return value;
  };
  try {
    for (let tries = 0; ; ++tries) {
      try {
        if ((await webdriver("GET", "/status")).ready) break;
      } catch (e) {
        if (tries > 100) throw e;
      }
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
      `--user-data-dir=${mkdtempSync(join(WORK, "profile-"))}`];
    if (process.getuid?.() === 0) args.push("--no-sandbox"); // Chromium refuses root with its sandbox
    const { sessionId } = await webdriver("POST", "/session", {
      capabilities: { alwaysMatch: { "goog:chromeOptions": { binary: chromium, args } } } });
    try {
      await webdriver("POST", `/session/${sessionId}/timeouts`, { script: 60000 });
      await webdriver("POST", `/session/${sessionId}/url`, { url: `http://127.0.0.1:${server.address().port}/index.html` });
      return await webdriver("POST", `/session/${sessionId}/execute/async`, {
        script: "const done = arguments[0]; (function wait() { window.corvaneResult ? window.corvaneResult.then(done) : setTimeout(wait, 50); })();",
        args: [] });
    } finally {
      await webdriver("DELETE", `/session/${sessionId}`);
    }
  } finally {
    driver.kill();
    server.close();
  }
}

function assertPage(result) {
  assert.equal(result.error, undefined);
  assert.deepEqual(result.digests, expectedDigests, "the frozen table's first blocks");
  assert.equal(result.differing, 0, "computeMany's values against compute's");
  assert.equal(result.rejection, "weight 0 is out of range (greater than 0 and at most 220 kg); sex 3 is out of range (1 or 2, male or female)");
  assert.equal(result.version, JSON.parse(readFileSync(join(installed, "package.json"), "utf8")).version);
}

test("esbuild bundles it for the browser without a warning, and Chromium runs the bundle", browserTest, async () => {
  assert.equal(browserMissing, "", browserMissing);
  const out = join(consumer, "esbuild");
  mkdirSync(out);
  const said = bundler(["esbuild", "bin", "esbuild"], ["app.mjs", "--bundle", "--platform=browser", "--format=esm",
    "--log-level=warning", `--outfile=${join(out, "app.mjs")}`]);
  assert.equal(said, "", "esbuild's warnings");
  const bundle = readFileSync(join(out, "app.mjs"), "utf8");
  assert.doesNotMatch(bundle, /require\(|__dirname|"node:/, "no module of Node in the browser's bundle");
  copyFileSync(join(consumer, "index.html"), join(out, "index.html"));
  assertPage(await inChromium(out));
});

test("vite builds it without a warning, and Chromium runs the build", browserTest, async () => {
  assert.equal(browserMissing, "", browserMissing);
  const said = bundler(["vite", "bin", "vite.js"], ["build", "--logLevel", "warn", "--outDir", "vite"]);
  assert.equal(said, "", "vite's warnings");
  assertPage(await inChromium(join(consumer, "vite")));
});
