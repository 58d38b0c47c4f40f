// SPDX-License-Identifier: MIT
// options.js - the options of `corvane batch` and `corvane check` that the page offers, with the
// tool's choices and defaults: a control each, and the arguments they make. Field names for
// --column and --tolerance come from `corvane explain --format json`; a test holds these
// choices against the tool's --help (web/test/page.test.mjs). --jobs is left out: the page's
// build of the tool runs one thread. -o and --quiet are the page's own business.
"use strict";

const CORVANE_PAGE_OPTIONS = {
  // How the input file is written: both commands.
  input: [
    { id: "encoding", flag: "--encoding", label: "Encoding", default: "utf-8",
      choices: [["utf-8", "UTF-8"], ["latin1", "Latin-1"], ["cp1252", "Windows-1252"], ["utf-16", "UTF-16"]],
      hint: "a byte order mark decides for UTF-8 and UTF-16" },
    { id: "delimiter", flag: "--delimiter", label: "Delimiter", default: "auto",
      choices: [["auto", "from the header"], [",", ", comma"], [";", "; semicolon"], ["tab", "tab"], ["|", "| bar"]] },
    { id: "decimal-comma", flag: "--decimal-comma", label: "Decimal commas (70,5)", kind: "flag",
      hint: "on by itself with a ; delimiter" },
  ],
  batch: [
    { id: "format", flag: "--format", label: "Output format", default: "csv",
      choices: [["csv", "CSV"], ["jsonl", "JSON Lines"]] },
    { id: "output-delimiter", flag: "--output-delimiter", label: "Output delimiter", default: "",
      choices: [["", "the input's"], [",", ", comma"], [";", "; semicolon"], ["tab", "tab"], ["|", "| bar"]],
      when: { format: "csv" } },
    { id: "numbers", flag: "--numbers", label: "Results as numbers (17.7 rather than 17.700000)", kind: "flag" },
    { id: "strict", flag: "--strict", label: "Stop at the first bad row (--strict)", kind: "flag" },
  ],
  check: [
    { id: "format", flag: "--format", label: "Report format", default: "text",
      choices: [["text", "text"], ["csv", "CSV"], ["json", "JSON"]] },
    { id: "tolerance", flag: "--tolerance", label: "Tolerance, every field", kind: "text",
      hint: "a difference up to this counts as matching; empty: none" },
  ],
  // The download's name: the input's stem and these.
  suffix: {
    batch: { csv: "-results.csv", jsonl: "-results.jsonl" },
    check: { text: "-check.txt", csv: "-check.csv", json: "-check.json" },
  },
};
