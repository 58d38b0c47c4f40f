// SPDX-License-Identifier: MIT
// readme.mjs TEMPLATE PACKAGE_FOLDER [NPM] - writes the package's README.md from TEMPLATE,
// with the sizes of this build in place of @SIZES@: each module's bytes and gzipped bytes,
// and the tarball's as `npm pack` makes it (README included, so it is written until the
// figures it states are those of the tarball it is in).
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";

const [template, folder, npm] = process.argv.slice(2);
const kB = (bytes) => `${(bytes / 1000).toFixed(1)} kB`;
const modules = [
  ["corvane.mjs", "browsers, workers and bundlers"],
  ["corvane.cjs", "Node, by `require` and, through `corvane.node.mjs`, by `import`"],
];
const rows = modules.map(([file, use]) => {
  const bytes = readFileSync(join(folder, file));
  return `| \`${file}\` | ${use} | ${kB(bytes.length)} | ${kB(gzipSync(bytes, { level: 9 }).length)} |`;
});
const table = ["| file | loaded by | size | gzipped |", "| --- | --- | --- | --- |", ...rows].join("\n");

function pack() {
  const out = execFileSync(npm, ["pack", "--dry-run", "--json"], { cwd: folder, encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
  const [{ filename, size, unpackedSize }] = JSON.parse(out);
  return `The tarball, \`${filename}\`, is ${kB(size)} (${kB(unpackedSize)} unpacked).`;
}

const source = readFileSync(template, "utf8");
const target = join(folder, "README.md");
let tarball = npm ? "The tarball's size: `npm pack --dry-run`." : "";
for (let round = 0; ; ++round) {
  writeFileSync(target, source.replace("@SIZES@", `${table}\n\n${tarball}`.trimEnd()));
  if (!npm) break;
  const stated = tarball;
  tarball = pack();
  if (tarball === stated) break;
  if (round === 5) throw new Error(`readme.mjs: the tarball's size does not settle (${tarball})`);
}
if (!npm) console.warn("readme.mjs: no npm, so no tarball size in the README");
