// SPDX-License-Identifier: MIT
// formats.test.mjs - the page's batch and check against the live native tool, byte for byte:
// a table of awkward files (quoting, line ends, bad numbers, bad rows, bad headers) and a
// seeded file of random rows. CORVANE_TOOL names the tool, CORVANE_PAGE the built page.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";

const tool = process.env.CORVANE_TOOL;
const page = process.env.CORVANE_PAGE;
const source = readFileSync(join(page, "corvane-web.js"), "utf8");
// The bundle is a classic script; emscripten's Node branch wants require and __dirname.
const corvaneBundle = new Function("require", "__dirname", `${source}\nreturn corvaneBundle;`)(
  createRequire(import.meta.url), page);
const bundle = corvaneBundle();
const corvane = await bundle.loadCorvane();
const dir = mkdtempSync(join(tmpdir(), "corvane-web-"));
process.on("exit", () => rmSync(dir, { recursive: true, force: true }));

// Runs the tool on bytes; gives its exit status, stdout and stderr as binary strings.
function runTool(args, bytes) {
  const file = join(dir, "in.csv");
  writeFileSync(file, bytes);
  const r = spawnSync(tool, [...args, file], { maxBuffer: 1 << 28 });
  return { status: r.status, stdout: r.stdout.toString("latin1"), stderr: r.stderr.toString("latin1") };
}

function pageBatch(binary) {
  let out = "";
  try {
    const { counts } = bundle.batchCsv(corvane, latin1(binary), (piece) => {
      out += piece;
    });
    return { ok: true, out, counts };
  } catch (e) {
    if (!(e instanceof bundle.ToolError)) throw e;
    return { ok: false, message: e.message };
  }
}

const latin1 = (text) => Buffer.from(text, "latin1");

// name, file contents (binary string: one char per byte).
const data = (name) => readFileSync(new URL(`../../cli/tests/data/${name}`, import.meta.url), "latin1");
const utf16 = (text, little) => {
  const le = Buffer.from("\uFEFF" + text, "utf16le");
  if (!little) for (let i = 0; i < le.length; i += 2) [le[i], le[i + 1]] = [le[i + 1], le[i]];
  return le.toString("latin1");
};

const BATCH = [
  ...["mixed.csv", "dialects.csv", "bom-crlf.csv", "german.csv", "tab.tsv", "utf16.txt"].map((name) => [`the tool's ${name}`, data(name)]),
  ["semicolons and decimal commas", "id;weight;height;age;adc;sex\na;70,5;175;30;500;1\nb;\"60,0\";165,0;30;550;f\nc;70kg;175;30;500;1\nd;0,0;175;30;500;1\n"],
  ["tabs", "weight\theight\tage\tadc\tsex\tnote\n70\t175\t30\t500\t1\ta,b\n"],
  ["bars", "weight|height|age|adc|sex\n70|175|30|500|1\n60|165|30|550|2|x\n"],
  ["UTF-16LE with its byte order mark", utf16("id,weight,height,age,adc,sex\n\u00e9,70,175,30,500,1\n\ud83d\ude00,60,165,30,550,2\n", true)],
  ["UTF-16BE with its byte order mark", utf16("weight;height;age;adc;sex\n70,5;175;30;500;1\n", false)],
  ["UTF-16 with an odd last byte and a lone surrogate", utf16("weight,height,age,adc,sex,n\n70,175,30,500,1,\ud800x\n", true) + "\x41"],
  ["CRLF, BOM and blank lines", "\xEF\xBB\xBFweight,height,age,adc,sex\r\n\r\n70,175,30,500,1\r\n\n60,165,30,550,2\r\n"],
  ["columns in any order, case and blanks", " SEX ,id,\tadc,Age,HEIGHT,weight ,x\nm,a,500,30,175,70,\nF,b,550,30,165,60,tail\n"],
  ["quoted fields", 'id,weight,height,age,adc,sex,note\n"a,1","70","175",30,500,1,"say ""hi""\nagain"\n"b"x,60,165,30,550,2,ok\nc,"70""",175,30,500,1,\n'],
  ["quotes and CRs inside unquoted fields", 'id,weight,height,age,adc,sex\na"b,70,175,30,500,1\nc\rd,70,175,30,500,1\n70,175,30,500,1\r'],
  ["rows with too few or too many fields", "weight,height,age,adc,sex,note\n70,175,30,500,1\n70,175,30,500,1,a,b\n70\n,,,,,\n"],
  ["an unterminated quote at the end", 'weight,height,age,adc,sex,note\n70,175,30,500,1,"open\n70,175,30,500,1,x\n'],
  ["no line end at the end", "weight,height,age,adc,sex\n70,175,30,500,1"],
  ["a trailing comma", "weight,height,age,adc,sex,\n70,175,30,500,1,\n70,175,30,500,1,,\n"],
  ["malformed numbers", "weight,height,age,adc,sex\n70kg,175,30,500,1\n,175,30,500,1\n1e999,175,30,500,1\nnan,175,30,500,1\ninf,175,30,500,1\n" +
    "0x10,175,30,500,1\n1e,175,30,500,1\n1e-400,175,30,500,1\n70,175.5,30,500,1\n70,99999999999999999999,30,500,1\n" +
    '70,175,30,500,x\n70,175,30,500,"say ""x""\\"\n70,abc,3.0.0,-,+-1\n1\x01,175,30,500,1\n'],
  ["numbers the tool reads", "weight,height,age,adc,sex\n+70,175.0,30.00,500.,M\n 70 ,\t175\t,030,0500,Female\n.5e2,175,30,500,male\n" +
    "7e1,175,30,500,F\n1e-320,175,30,500,1\n3e-324,270,120,1000,2\n70.123456789012345678,175,30,500,1\n"],
  ["inputs out of range", "weight,height,age,adc,sex\n0,175,30,500,1\n-0,175,30,500,1\n220,1,1,1,1\n220.0001,175,30,500,1\n" +
    "100000,175,30,500,1\n1e-5,0,0,0,0\n-5.5,-3,-1,-7,-2\n1e308,271,121,1001,3\n0.0001,99999999999,30,500,1\n1.7976931348623157e308,175,30,500,1\n"],
  ["CR line ends", "id,weight,height,age,adc,sex\ra,70,175,30,500,1\r\"b\rc\",60,165,30,550,2\r\rd,0,1,1,1,1"],
  ["a CR that ends the input", "weight,height,age,adc,sex\n70,175,30,500,1\r"],
  ["carried columns named like the tool's own", "id,FatPercent, status ,weight,height,age,adc,sex,detail,obesitylevel,bmi2\n1,17,x,70,175,30,500,1,d,2,b\n"],
  ["numbers beyond the doubles and beyond 64 bits", "weight,height,age,adc,sex\n1e999,175,30,500,1\n-1e999,175,30,500,1\n1e-400,175,30,500,1\n" +
    "+2e-324,175,30,500,1\n70,99999999999999999999,30,500,1\n70,175,-99999999999999999999,500, 99999999999999999999.0 \n" +
    "70kg,300,30,500,1\nx,y,30,5000,9\n"],
  ["bytes that are not UTF-8, and UTF-8 beyond ASCII", "name,weight,height,age,adc,sex\n\xE9t\xE9,70,175,30,500,1\n\xC3\xA9t\xC3\xA9,70,175,30,500,1\n\xFF\xFE,7\xE90,175,30,500,1\n"],
];

test("batch files equal the tool's output byte for byte", () => {
  for (const [name, file] of BATCH) {
    const native = runTool(["batch", "--quiet"], latin1(file));
    const mine = pageBatch(file);
    assert.equal(native.status, 0, `${name}: the tool failed: ${native.stderr}`);
    assert.ok(mine.ok, `${name}: ${mine.message}`);
    assert.equal(mine.out, native.stdout, name);
  }
});

const BAD_HEADERS = [
  ["an empty file", ""],
  ["only blank lines", "\n\r\n\n"],
  ["a missing column", "weight,height,age,sex\n70,175,30,1\n"],
  ["a column twice", "weight,height,age,adc,sex,Weight\n"],
  ["a badly quoted header", 'weight,"height"x,age,adc,sex\n'],
  ["no delimiter gives every column", "weight;height,age|adc\tsex\n"],
  ["a header split between commas and semicolons", "weight,height;age;adc;sex\n70,5;175;30;500;1\n"],
];

test("bad headers stop batch and check with the tool's message", () => {
  for (const [name, file] of BAD_HEADERS) {
    for (const command of ["batch", "check"]) {
      const native = runTool([command, ...(command === "batch" ? ["--quiet"] : [])], latin1(file));
      assert.equal(native.status, 65, `${name}: ${command} exit status`);
      let message = null;
      try {
        if (command === "batch") bundle.batchCsv(corvane, latin1(file), () => {});
        else bundle.checkLog(corvane, latin1(file));
      } catch (e) {
        message = e.message;
      }
      assert.equal(`corvane: ${message}\n`, native.stderr, `${name}: ${command}`);
    }
  }
});

// splitmix64 over 32-bit halves is enough for junk rows: a fixed, reproducible sequence.
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

test("a seeded file of mostly valid and some broken rows equals the tool's output", () => {
  const next = random(17);
  const pick = (list) => list[Math.floor(next() * list.length)];
  const junk = ["", "x", "-1", "0", "1e3", " 5 ", '"7"', "3.0", "+2", "1e-9"];
  const lines = ["id,weight,height,age,adc,sex,fatPercent"];
  for (let i = 0; i < 20000; ++i) {
    const cells = [`r${i}`, (next() * 230).toFixed(Math.floor(next() * 4)), String(1 + Math.floor(next() * 275)),
      String(Math.floor(next() * 125)), String(Math.floor(next() * 1005)), pick(["1", "2", "m", "f", "male", "3"]),
      (next() * 50).toFixed(1)];
    if (next() < 0.05) cells[1 + Math.floor(next() * 5)] = pick(junk);
    lines.push(cells.join(","));
  }
  const file = lines.join("\n") + "\n";
  const native = runTool(["batch", "--quiet"], latin1(file));
  assert.equal(pageBatch(file).out, native.stdout);
  const check = runTool(["check"], latin1(file));
  assert.equal(bundle.checkLog(corvane, latin1(file)).report, check.stdout);
});

const CHECK = [
  ["the tool's own device log", data("device.csv")],
  ["semicolons and decimal commas", "weight;height;age;adc;sex;fatPercent;bmr\n70;175;30;500;1;17,7;1555\n70;175;30;500;1;17,8;1 555\n"],
  ["notations, blanks, empty cells and a repeated column", "weight,height,age,adc,sex, fatPercent ,bmr,bmi,fatPercent,obesityLevel,note\n" +
    "70,175,30,500,1,17.7,1555,22.8,1.77e1,2,a\n70,175,30,500,1, 17.8 ,1550,22.80000,17.700001,3,b\n" +
    "70,175,30,500,1,,,,,,c\n70,175,30,500,1,abc,1e3,-22.8,+17.7,2.0,d\n0,175,30,500,1,1,1,1,1,1,e\n70,175,30,500,x,1,1,1,1,1,f\n" +
    "70,175,30,500,1,1e308,1555.5,22.85,17.65,4\n"],
  ["a row shorter than the header", "weight,height,age,adc,sex,bmr,boneMass\n70,175,30,500,1,1556\n"],
  ["control characters in reported cells and details", 'weight,height,age,adc,sex,bmr\n70,175,30,500,1,"15\n\x1b[2J55"\n70,175,30,500,1,"\t1\x7f\xc2\x85\xc3\xa9"\n70,175,30,"5\r00",1,1\n'],
  ["every reported cell empty", "weight,height,age,adc,sex,bmr\n70,175,30,500,1,\n70,175,30,500,1, \n"],
  ["CR line ends", "weight,height,age,adc,sex,bmr\r70,175,30,500,1,1555\r70,175,30,500,1,1556\r"],
];

test("check reports equal the tool's", () => {
  for (const [name, file] of CHECK) {
    const native = runTool(["check"], latin1(file));
    const mine = bundle.checkLog(corvane, latin1(file));
    assert.equal(mine.report, native.stdout, name);
    assert.equal(native.status, mine.problem ? 65 : mine.allEqual ? 0 : 1, `${name}: exit status`);
    if (mine.problem) assert.match(native.stderr, new RegExp(`corvane: ${mine.problem}\n$`), name);
  }
  const none = runTool(["check"], latin1("weight,height,age,adc,sex,other\n70,175,30,500,1,1\n"));
  assert.throws(() => bundle.checkLog(corvane, latin1("weight,height,age,adc,sex,other\n70,175,30,500,1,1\n")),
    (e) => `corvane: ${e.message}\n` === none.stderr);
});

test("the compute table equals the tool's", () => {
  const explainSource = readFileSync(join(page, "explain.js"), "utf8");
  const explain = new Function(`${explainSource}\nreturn CORVANE_EXPLAIN;`)();
  const cases = [["70", "175", "30", "500", "male"], ["0.0001", "1", "1", "1", "f"], ["220", "270", "120", "1000", "2"],
    ["8", "60", "120", "1000", "female"], ["10", "1", "30", "500", "1"]];
  for (const texts of cases) {
    const r = spawnSync(tool, ["compute", "-w", texts[0], "-H", texts[1], "-a", texts[2], "-i", texts[3], "-s", texts[4]]);
    const m = bundle.readMeasurement(texts);
    assert.equal(m.malformed + m.outOfRange, "");
    assert.equal(bundle.computeTable(explain, corvane.compute(...m.inputs), m.inputs), r.stdout.toString("latin1"), texts.join(" "));
  }
  // The form's messages are compute's.
  for (const texts of [["70kg", "300", "30", "500", "x"], ["300", "175", "0", "500", "1"]]) {
    const r = spawnSync(tool, ["compute", "-w", texts[0], "-H", texts[1], "-a", texts[2], "-i", texts[3], "-s", texts[4]]);
    const m = bundle.readMeasurement(texts);
    assert.equal(`corvane: ${bundle.computeProblem(m)}\n`, r.stderr.toString("latin1"), texts.join(" "));
  }
});
