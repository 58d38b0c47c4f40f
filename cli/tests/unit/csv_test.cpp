// SPDX-License-Identifier: MIT
// csv_test.cpp - the CSV reader record by record, whole and cut at every chunk boundary, and
// the one field writer.
#include "csv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "read_records.h"
#include "unit.h"

namespace corvane::cli {
namespace {

// Checks the CSV reader at two levels, then the field writer. parseAll drives parseRecord over a
// buffer in memory, one call a record, and turns each result into a Parsed that can be compared
// and printed whole. readAll sends bytes through a file and readRecords instead, so that the block
// size and the records in a chunk vary while the records read must not. The writer's cases put
// each value through both appendCsvField and putCsvField and expect the same text.
struct Parsed {
  std::vector<std::string> fields;
  std::string error;
  bool blank = false;
  // In the cases below a quote or a lone carriage return makes a record not plain; a CRLF at its
  // end, or being blank, does not.
  bool plain = true;
  std::uint64_t lines = 0;  // the line ends it passed

  // EXPECT_EQ compares the vectors element by element with this, so a member added to Parsed goes
  // unchecked until it is added here.
  bool operator==(const Parsed& o) const {
    return fields == o.fields && error == o.error && blank == o.blank && plain == o.plain &&
           lines == o.lines;
  }
};

std::ostream& operator<<(std::ostream& out, const Parsed& p) {
  out << "{";
  for (const std::string& f : p.fields) out << "[" << test::visible(f) << "]";
  return out << " error \"" << p.error << "\" blank " << p.blank << " plain " << p.plain
             << " lines " << p.lines << "}";
}

// Every record of bytes, as parseRecord reads them one after the other.
std::vector<Parsed> parseAll(std::string bytes, char delimiter) {
  std::vector<Parsed> out;
  // The parser gets writable characters, and bytes is this function's own copy, so the table's
  // text cannot change under it.
  char* p = bytes.data();
  char* end = p + bytes.size();
  // One Record serves all the calls, so parseRecord has to clear what the last one left: in the
  // blank-lines case a flag carried over would mark the third record blank.
  Record record;
  // The loop ends only because parseRecord moves p past the record it read. Empty input gives no
  // record at all.
  while (p != end) {
    Parsed parsed;
    // lines starts at zero in each new Parsed, so the count is the record's own and not a running
    // total.
    parseRecord(p, end, record, parsed.lines, delimiter);
    // The fields are views, copied into strings before the next call reuses record and before
    // bytes goes away.
    for (std::string_view field : record.fields) parsed.fields.emplace_back(field);
    parsed.error = record.error;
    parsed.blank = record.blank;
    parsed.plain = record.plain;
    out.push_back(std::move(parsed));
  }
  return out;
}

// An error does not empty a record: its fields are compared as well, so "a"b still yields ab. Line
// ends inside quotes count, which is why "x\ny" followed by a line feed passes two. In the
// unterminated case the comma and the line feed both become content, leaving one field, and one
// line end although none closes the record.
TEST(ParseRecord, FieldsErrorsAndLineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    char delimiter;
    std::vector<Parsed> expected;
  } cases[] = {
      {"plain", "a,b,c\n", ',', {{{"a", "b", "c"}, "", false, true, 1}}},
      {"no line end", "a,b", ',', {{{"a", "b"}, "", false, true, 0}}},
      {"empty fields", ",,\n", ',', {{{"", "", ""}, "", false, true, 1}}},
      {"crlf",
       "a,b\r\nc\r\n",
       ',',
       {{{"a", "b"}, "", false, true, 1}, {{"c"}, "", false, true, 1}}},
      {"blank lines",
       "\n\r\na\n",
       ',',
       {{{}, "", true, true, 1}, {{}, "", true, true, 1}, {{"a"}, "", false, true, 1}}},
      {"quoted delimiter, quote and line end",
       "\"a,b\",\"say \"\"hi\"\"\",\"x\ny\"\n",
       ',',
       {{{"a,b", "say \"hi\"", "x\ny"}, "", false, false, 2}}},
      {"quoted crlf keeps its cr", "\"x\r\ny\"\r\n", ',', {{{"x\r\ny"}, "", false, false, 2}}},
      {"lone cr in a field", "a\rb,c\n", ',', {{{"a\rb", "c"}, "", false, false, 1}}},
      {"quote inside an unquoted field",
       "a\"b,c\n",
       ',',
       {{{"a\"b", "c"}, "a quote inside an unquoted field", false, false, 1}}},
      {"text after a closing quote",
       "\"a\"b,c\n",
       ',',
       {{{"ab", "c"}, "text after a closing quote", false, false, 1}}},
      {"unterminated quote",
       "\"a,b\nc",
       ',',
       {{{"a,b\nc"}, "an unterminated quoted field", false, false, 1}}},
      {"semicolon", "70,5;175\n", ';', {{{"70,5", "175"}, "", false, true, 1}}},
      {"tab", "a b\tc\n", '\t', {{{"a b", "c"}, "", false, true, 1}}},
      {"bar", "a|\"b|c\"\n", '|', {{{"a", "b|c"}, "", false, false, 1}}},
      // Longer than the 16 bytes the vector path reads at once, and cut by its end.
      {"long plain record",
       "weight,height,age,adc,sex,a-much-longer-note\n",
       ',',
       {{{"weight", "height", "age", "adc", "sex", "a-much-longer-note"}, "", false, true, 1}}},
      {"long record with a quote late",
       "aaaaaaaaaaaaaaaaaaaa,bbbbbbbbbbbbbbb\"b,c\n",
       ',',
       {{{"aaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbb\"b", "c"},
         "a quote inside an unquoted field",
         false,
         false,
         1}}},
      {"long record with a lone cr late",
       "aaaaaaaaaaaaaaaaaaaa,b\rb\n",
       ',',
       {{{"aaaaaaaaaaaaaaaaaaaa", "b\rb"}, "", false, false, 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseAll(c.bytes, c.delimiter), c.expected) << c.name;
  }
}

}  // namespace

// In ReadRecord's namespace, where the test's failure messages look for it.
std::ostream& operator<<(std::ostream& out, const ReadRecord& r) {
  out << "line " << r.line << " {";
  for (const std::string& f : r.fields) out << "[" << test::visible(f) << "]";
  return out << "} \"" << r.error << "\"" << (r.blank ? " blank" : "")
             << (r.oversized ? " oversized" : "");
}

namespace {

using Read = ReadRecord;

// Every record of a file as ChunkReader cuts it and parseRecord reads the chunks.
std::vector<Read> readAll(const std::string& bytes, std::size_t blockSize, std::size_t maxRecords,
                          char delimiter, Encoding encoding = Encoding::utf8) {
  // file has to live until the read is done, since readRecords is handed only its descriptor.
  test::FileWith file(bytes);
  return readRecords(file.fd(), blockSize, maxRecords, encoding, delimiter);
}

TEST(ChunkReader, EveryChunkBoundaryGivesTheSameRecords) {
  struct Case {
    const char* name;
    std::string bytes;
    char delimiter;
    std::vector<Read> expected;  // with their first lines
  } cases[] = {
      {"lf",
       "h,i\n1,2\n3,4\n",
       ',',
       {{1, {"h", "i"}, "", false, false},
        {2, {"1", "2"}, "", false, false},
        {3, {"3", "4"}, "", false, false}}},
      {"quoted line ends span lines",
       "h\n\"a\nb\",c\n\"d\r\ne\"\nf",
       ',',
       {{1, {"h"}, "", false, false},
        {2, {"a\nb", "c"}, "", false, false},
        {4, {"d\r\ne"}, "", false, false},
        {6, {"f"}, "", false, false}}},
      {"crlf and blank lines",
       "h\r\n\r\n1\r\n\r\n",
       ',',
       {{1, {"h"}, "", false, false},
        {2, {}, "", true, false},
        {3, {"1"}, "", false, false},
        {4, {}, "", true, false}}},
      {"cr line ends",
       "h,i\r1,2\r\r3,4",
       ',',
       {{1, {"h", "i"}, "", false, false},
        {2, {"1", "2"}, "", false, false},
        {3, {}, "", true, false},
        {4, {"3", "4"}, "", false, false}}},
      {"cr line ends, a quoted cr kept and counted", "h,i\r\"a\rb\",2\r3,4", ',',
       {{1, {"h", "i"}, "", false, false},
        {2, {"a\rb", "2"}, "", false, false},
        {4, {"3", "4"}, "", false, false}}},
      {"crlf, a quoted lone cr in the header", "\"h\ri\"\r\n1\r\n", ',',
       {{1, {"h\ri"}, "", false, false}, {2, {"1"}, "", false, false}}},
      {"a lone cr ends the input",
       "h\r1\r",
       ',',
       {{1, {"h"}, "", false, false}, {2, {"1"}, "", false, false}}},
      {"doubled quotes across a boundary",
       "h\n\"\"\"\"\"\",x\n",
       ',',
       {{1, {"h"}, "", false, false}, {2, {"\"\"", "x"}, "", false, false}}},
      {"unterminated quote to the end",
       "h\n\"a\nb\n",
       ',',
       {{1, {"h"}, "", false, false},
        {2, {"a\nb\n"}, "an unterminated quoted field", false, false}}},
      {"semicolons, quoted",
       "h;i\n\"1;5\";2\n",
       ';',
       {{1, {"h", "i"}, "", false, false}, {2, {"1;5", "2"}, "", false, false}}},
  };
  for (const Case& c : cases) {
    // A block larger than the file and a limit of 1 << 20 records leave nothing to cut. This
    // reading is held against the table first, then serves as the reference for the cut ones.
    const std::vector<Read> whole =
        readAll(c.bytes, c.bytes.size() * 2 + 16, 1u << 20, c.delimiter);
    EXPECT_EQ(whole, c.expected) << c.name;
    // One-byte blocks put a boundary inside each CRLF and each doubled quote; the last size holds
    // the whole file with a byte to spare.
    for (std::size_t block = 1; block <= c.bytes.size() + 1; ++block) {
      // Limits of 1 to 3 end chunks by record count, while 1000 is more than any case holds and
      // leaves the cutting to the block size.
      for (std::size_t records : {1, 2, 3, 1000}) {
        EXPECT_EQ(readAll(c.bytes, block, records, c.delimiter), whole)
            << c.name << ", blocks of " << block << ", " << records << " records a chunk";
      }
    }
  }
}

TEST(ChunkReader, Utf16UnitsCutAnywhereDecodeTheSame) {
  // "h\né,x\n" in UTF-16LE with its byte order mark, and a surrogate pair (U+1F600).
  const std::string bytes(
      "\xFF\xFE"
      "h\0\n\0\xE9\0,\0\x3D\xD8\x00\xDE\n\0",
      16);
  // The byte order mark is not dropped: it comes out as the three bytes EF BB BF in front of h,
  // inside the first field. The pair D83D DE00 becomes the four bytes F0 9F 98 80.
  const std::vector<Read> expected = {{1, {"\xEF\xBB\xBFh"}, "", false, false},
                                      {2, {"\xC3\xA9", "\xF0\x9F\x98\x80"}, "", false, false}};
  // Odd sizes split a two-byte unit, and a block of 12 ends between the two halves of the
  // surrogate pair, which fill bytes 10 to 13.
  for (std::size_t block = 1; block <= bytes.size() + 1; ++block) {
    // The argument says utf8, yet the records expected are decoded from UTF-16, so the mark in the
    // file has to outrank it.
    EXPECT_EQ(readAll(bytes, block, 1000, ',', Encoding::utf8), expected) << "blocks of " << block;
  }
}

// Only the delimiter in use forces quotes, so a,b stays bare when the delimiter is a semicolon. A
// quote, a line feed or a carriage return forces them under any delimiter.
TEST(CsvFieldWriter, QuotesOnlyWhatNeedsIt) {
  struct Case {
    std::string value;
    char delimiter;
    std::string expected;
  } cases[] = {
      {"plain", ',', "plain"},
      {"", ',', ""},
      {"a,b", ',', "\"a,b\""},
      {"a,b", ';', "a,b"},
      {"a;b", ';', "\"a;b\""},
      {"a\tb", '\t', "\"a\tb\""},
      {"a|b", '|', "\"a|b\""},
      {"say \"hi\"", ',', "\"say \"\"hi\"\"\""},
      {"two\nlines", ',', "\"two\nlines\""},
      {"cr\ronly", ',', "\"cr\ronly\""},
      {"\"", ',', "\"\"\"\""},
  };
  for (const Case& c : cases) {
    // The x already there shows that appendCsvField adds to the string and does not replace it.
    std::string out = "x";
    appendCsvField(out, c.value, c.delimiter);
    EXPECT_EQ(out, "x" + c.expected) << test::visible(c.value);
    // Room for the longest result: each character a quote that is doubled, plus the two around the
    // field. The single quote fills it exactly, 2 * 1 + 2 = 4.
    std::string raw(2 * c.value.size() + 2, '\0');
    // putCsvField returns the position after the last character it wrote, and the difference is
    // the length to keep.
    raw.resize(
        static_cast<std::size_t>(putCsvField(raw.data(), c.value, c.delimiter) - raw.data()));
    EXPECT_EQ(raw, c.expected) << test::visible(c.value);
  }
}

}  // namespace
}  // namespace corvane::cli
