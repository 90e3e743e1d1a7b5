/*
 * Checks the text log that ScreenLog writes around questions: one header line, then for each
 * question a frame of "@" line, glyph rows and colour rows, followed by a "> " answer line. Most
 * tests attach a log to a test console's displays, queue the answers and let InputText drive it;
 * the failure test calls the log's two hooks directly. The last test runs the real program with a
 * fixed seed and compares its log cell by cell with a stored reference, after splitting both into
 * snapshots.
 */
#include "console/screen_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/screen.h"
#include "support/temp_folder.h"
#include "support/test_game.h"
#include "support/write_recorder.h"

namespace tickerhouse {

namespace {

// The newline that ends the text yields no extra empty entry, so a missing final newline goes
// unnoticed here and the tests check for it separately.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ScreenLog, SnapshotAndAnswerForm) {
  TestGame t;
  StringSink sink;
  // The largest 32-bit unsigned seed shows that the header prints it unsigned, not as -1.
  ScreenLog log(sink, 4294967295u);
  t.con().displays = {&log};
  t.Lines({"Zo\x9C", ""});
  ClearScreen(t.con());
  SetColour(t.con(), 31);
  PrintText(t.con(), "\x9C\x01\x1B");
  // The cells array counts from 0 while Locate counts from 1, so this is row 1, column 4.
  t.con().screen.cells[0][3] = Cell{0, 12};  // code 0: a blank of any colour
  t.con().screen.cells[0][4] = Cell{' ', 12};
  t.con().screen.cells[24][79] = Cell{'z', 0};  // colour 0 still has its digit
  Locate(t.con(), 3, 5);
  SetColour(t.con(), 10);
  EXPECT_EQ(InputText(t.con(), "Name", true), "Zo\x9C");
  EXPECT_EQ(InputText(t.con(), "Again", false), "");

  const std::string& out = sink.text();
  const std::vector<std::string> lines = Lines(out);
  ASSERT_EQ(lines.size(), 1u + 2 * (1 + 50 + 1));  // header, then @, 50 rows, answer
  EXPECT_EQ(lines[0], "tickerhouse screen log, seed 4294967295");
  // Frame number, cursor row, cursor column, colour: the prompt starts at column 5 and "Name? "
  // takes six cells, which leaves the cursor at column 11.
  EXPECT_EQ(lines[1], "@ 1 3 11 10");  // after "Name? "
  EXPECT_EQ(lines[2], "\xC2\xA3\xE2\x98\xBA\xE2\x86\x90" + std::string(77, ' '));
  EXPECT_EQ(lines[4], "    Name? " + std::string(70, ' '));
  EXPECT_EQ(lines[26], std::string(79, ' ') + "z");
  // Colour rows start 25 lines after their glyph rows, so this is row 1 again. Colours are single
  // digits that run on into letters: 10 is "a" and 31 is "v". Blank cells show "." whatever their
  // colour, as the two set to 12 do.
  EXPECT_EQ(lines[27], "vvv.." + std::string(75, '.'));
  EXPECT_EQ(lines[29], "....aaaaa." + std::string(70, '.'));
  EXPECT_EQ(lines[51], std::string(79, '.') + "0");
  EXPECT_EQ(lines[52], "> Zo\xC2\xA3");
  // The second prompt passes false and so gets no "? ": "Again" fills columns 1 to 5 and the
  // cursor waits at 6, one row below the first question.
  EXPECT_EQ(lines[53], "@ 2 4 6 10");
  EXPECT_EQ(lines[104], "> ");
  EXPECT_EQ(out.back(), '\n');
  EXPECT_EQ(out.find('\r'), std::string::npos);
}

// The header, each frame and each answer go out in one write apiece, so the
// log is cut, if at all, between frames.
TEST(ScreenLog, EachFrameIsOneWrite) {
  TestGame t;
  WriteRecorder buffer;
  ScreenLog log(buffer, 7);
  t.con().displays = {&log};
  t.Lines({"Zo", ""});
  PrintText(t.con(), "Hello");
  EXPECT_EQ(InputText(t.con(), "Name", true), "Zo");
  EXPECT_EQ(InputText(t.con(), "Again", false), "");
  // In order: header, frame, answer, frame, answer. The frames are therefore writes 1 and 3.
  ASSERT_EQ(buffer.writes.size(), 5u);
  EXPECT_EQ(buffer.writes[0], "tickerhouse screen log, seed 7\n");
  for (int frame : {1, 3}) {
    const std::string& text = buffer.writes[static_cast<std::size_t>(frame)];
    EXPECT_EQ(text.substr(0, 2), "@ ");
    EXPECT_EQ(Lines(text).size(), 1u + 2 * kScreenRows);
    EXPECT_EQ(text.back(), '\n');
  }
  EXPECT_EQ(buffer.writes[2], "> Zo\n");
  EXPECT_EQ(buffer.writes[4], "> \n");
}

// A sink whose disk fills after `good` writes.
struct FillingSink : TextSink {
  int good = 0;
  int tried = 0;
  Status fault;
  void Write(std::string_view) override {
    // Failed attempts are counted too, so a test can tell whether the log called again after the
    // fault. The first fault is kept.
    if (++tried > good && fault.ok()) fault = Status::Error("No space left on device");
  }
  Status Fault() const override { return fault; }
};

// The first failed write is the log's fault, named by its file; nothing
// more is tried after it.
TEST(ScreenLog, AFailedWriteIsItsFaultAndTheLast) {
  TestGame t;
  FillingSink sink;
  sink.good = 2;  // the header and the first frame
  ScreenLog log(sink, 7, "LOG");
  t.con().displays = {&log};
  t.Lines({"Zo", ""});
  log.BeforeAnswer(t.con().screen);
  EXPECT_TRUE(log.Fault().ok());
  log.AfterAnswer(t.con().screen, "Zo");
  EXPECT_EQ(log.Fault().reason(),
            "the screen log LOG could not be written: No space left on device");
  log.BeforeAnswer(t.con().screen);
  EXPECT_EQ(sink.tried, 3);
  // The sink is already full, so this log reports a fault without any frame, and without a file
  // name in the wording.
  ScreenLog unnamed(sink, 7);
  EXPECT_EQ(unnamed.Fault().reason(),
            "the screen log could not be written: No space left on device");
}

// Splits a row of glyphs into its cells (one UTF-8 character each).
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  for (char ch : row) {
    // UTF-8 continuation bytes have the form 10xxxxxx; any other byte opens a new cell. The bytes
    // C2 A3 E2 98 BA thus give two cells. A row must not begin with a continuation byte, as there
    // would be no cell to add it to.
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) cells.emplace_back();
    cells.back().push_back(ch);
  }
  return cells;
}

struct Snapshot {
  std::string header;
  std::vector<std::string> rows;  // 25 glyph rows, then 25 colour rows
  std::string answer;
};

// Skips the header line, then pairs each frame with the answer after it. A frame cut short by the
// end of the log keeps the rows it has, and one with no answer line keeps an empty answer.
std::vector<Snapshot> Snapshots(const std::vector<std::string>& lines) {
  std::vector<Snapshot> snapshots;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].rfind("@ ", 0) == 0) {
      Snapshot s;
      s.header = lines[i];
      for (std::size_t k = 1; k <= 50 && i + k < lines.size(); ++k) s.rows.push_back(lines[i + k]);
      snapshots.push_back(s);
      // Steps over the rows just taken, so that screen text beginning with "@ " or "> " is not
      // read as a new frame or an answer.
      i += 50;
    } else if (lines[i].rfind("> ", 0) == 0 && !snapshots.empty()) {
      snapshots.back().answer = lines[i];
    }
  }
  return snapshots;
}

// The credit line (row 4, columns 35 to 70) is each edition's own wording.
bool IsCreditCell(int rowIndex, int col) {
  // The row index counts from 0 through all 50 rows, so 3 is the glyph row and 28 (25 + 3) its
  // colour row; columns count from 1.
  return (rowIndex == 3 || rowIndex == 28) && col >= 35 && col <= 70;
}

TEST(ScreenLog, StartOfASeededGameMatchesTheReference) {
  TempFolder dir;
  // Three input lines serve four expected snapshots, so the last question meets the end of the
  // input. The cd makes the relative name LOG land in the temporary folder.
  const std::string command = "cd '" + dir.path + "' && printf '2\\nAnn\\nBob\\n' | '" +
                              TICKERHOUSE_BINARY +
                              "' --seed 7 --plain --no-delay --screen-log LOG >/dev/null 2>&1";
  // Only a failure to start the shell stops the test here; the game's exit status is not examined,
  // and the log's contents decide.
  ASSERT_NE(std::system(command.c_str()), -1);
  const std::string logText = GetBytes(dir.File("LOG"));
  const std::string refText =
      GetBytes(std::string(TICKERHOUSE_SOURCE_DIR) + "/tests/data/start-seed7.screenlog");

  const std::vector<std::string> logLines = Lines(logText);
  const std::vector<std::string> refLines = Lines(refText);
  ASSERT_FALSE(logLines.empty());
  EXPECT_EQ(logLines[0], "tickerhouse screen log, seed 7");
  EXPECT_EQ(logLines[0], refLines[0]);
  const std::vector<Snapshot> got = Snapshots(logLines);
  const std::vector<Snapshot> want = Snapshots(refLines);
  // The title, the two name questions and the trading floor of day 1.
  ASSERT_EQ(want.size(), 4u);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    SCOPED_TRACE("snapshot " + std::to_string(k + 1));
    EXPECT_EQ(got[k].header, want[k].header);
    EXPECT_EQ(got[k].answer, want[k].answer);
    // The loops below index 50 rows and 80 cells, so a short snapshot or row has to end the test
    // before they do.
    ASSERT_EQ(got[k].rows.size(), 50u);
    for (int r = 0; r < 50; ++r) {
      const std::vector<std::string> a = Cells(got[k].rows[r]);
      const std::vector<std::string> b = Cells(want[k].rows[r]);
      ASSERT_EQ(a.size(), 80u) << "row line " << r + 1;
      for (int c = 1; c <= 80; ++c) {
        if (IsCreditCell(r, c)) continue;
        EXPECT_EQ(a[c - 1], b[c - 1])
            << (r < 25 ? "glyph" : "colour") << " row " << r % 25 + 1 << " column " << c;
      }
    }
  }
}

}  // namespace

}  // namespace tickerhouse
