/*
 * Runs the pause, prompt and stripe routines on a TestGame, whose clock, keyboard and random draws
 * are set by the test itself. A test first prepares the console (time, colour, cursor, typed lines
 * or draws), then makes one call and reads back the screen, the cursor and what the call used up.
 * Lines and draws must be queued before the call, because the routine takes them while it runs.
 */
#include "core/screen_routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "console/console.h"
#include "console/screen.h"
#include "support/test_game.h"

namespace tickerhouse {

namespace {

TEST(DelaySeconds, NegativeOrZeroReturnsAtOnce) {
  // NaN compares false with everything, so a check such as seconds <= 0 would not catch it.
  for (float seconds : {-5.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()}) {
    TestGame t;
    t.clock.now = 500;
    DelaySeconds(t.con(), seconds);
    EXPECT_EQ(t.clock.slept, 0) << seconds;
    // A blank screen reads as 24 line feeds: 25 rows with one between each two, their trailing
    // blanks left out.
    EXPECT_EQ(ScreenText(t.con().screen), std::string(24, '\n'));
  }
}

TEST(DelaySeconds, WaitsTheGivenTime) {
  TestGame t;
  t.clock.now = 500;
  DelaySeconds(t.con(), 3);
  EXPECT_NEAR(t.clock.slept, 3, 0.05);
  // The tolerance above would also pass a wait of 2.96 seconds; this bound rules out ending early.
  EXPECT_GE(t.clock.now - 500, 3);
  EXPECT_EQ(ScreenText(t.con().screen), std::string(24, '\n'));
}

TEST(DelaySeconds, NoDelayReturnsAtOnce) {
  TestGame t;
  t.con().noDelay = true;
  DelaySeconds(t.con(), 3);
  EXPECT_EQ(t.clock.slept, 0);
}

TEST(DelaySeconds, MidnightShowsTheErrorOnceAndWaitsAgain) {
  TestGame t;
  Console& con = t.con();
  // A day has 86400 seconds, so the wait crosses midnight after one of them.
  t.clock.now = 86399;
  SetColour(con, 14);
  Locate(con, 6, 1);
  DelaySeconds(con, 3);
  // One second to midnight, then the whole three seconds again.
  EXPECT_NEAR(t.clock.slept, 4, 0.05);
  EXPECT_EQ(TrimmedRow(con.screen, 6), "Timing Error! Game continues.");
  EXPECT_EQ(CellColour(con.screen, 6, 1), 4);
  EXPECT_EQ(TrimmedRow(con.screen, 7), "");
  EXPECT_EQ(con.screen.row, 7);
  EXPECT_EQ(con.screen.col, 1);
  EXPECT_EQ(con.screen.colour, 4);  // not set back
}

// A clock that is set back a little once, on the first pause.
struct SetBackClock : Clock {
  double now = 1000;
  bool setBack = false;
  double Seconds() override { return now; }
  void Sleep(double seconds) override {
    now += seconds;
    if (!setBack) {
      // From 1000 the time falls to about 950. That is far less than the drop at midnight, so the
      // wait must keep its end at 1003, with no error shown and no new start.
      now -= 50;
      setBack = true;
    }
  }
};

TEST(DelaySeconds, ClockSetBackALittleOnlyWaitsLonger) {
  TestGame t;
  SetBackClock clock;
  // The console holds only the address, so the clock must live until DelaySeconds has returned.
  t.con().clock = &clock;
  DelaySeconds(t.con(), 3);
  EXPECT_GE(clock.now - 1000, 3);
  EXPECT_NEAR(clock.now, 1003, 0.05);
  EXPECT_EQ(ScreenText(t.con().screen), std::string(24, '\n'));
}

TEST(PressReturn, EndsTheLineAndAcceptsAnEmptyLine) {
  TestGame t;
  Console& con = t.con();
  SetColour(con, 12);
  // The cursor is left in column 5 of row 1, so a prompt on row 2 shows that the line was ended
  // first.
  PrintText(con, "News");
  t.Lines({""});
  PressReturn(con);
  EXPECT_EQ(TrimmedRow(con.screen, 1), "News");
  EXPECT_EQ(TrimmedRow(con.screen, 2), "Press RETURN to continue");
  EXPECT_EQ(CellColour(con.screen, 2, 1), 7);
  EXPECT_EQ(con.screen.row, 3);
  EXPECT_TRUE(t.keyboard.Empty());
}

TEST(PressReturn, AnyLineEndsThePause) {
  TestGame t;
  t.Lines({"n, whatever"});
  PressReturn(t.con());
  EXPECT_TRUE(t.keyboard.Empty());
}

TEST(AskYesNo, AsksUntilExactlyYOrN) {
  TestGame t;
  Console& con = t.con();
  SetColour(con, 12);
  // The first five are refused: lower case, a longer word, a blank after the letter, nothing at
  // all. Each refusal asks again on a new row.
  t.Lines({"y", "Yes", "Y ", "", "n", "N"});
  EXPECT_EQ(AskYesNo(con), "N");
  EXPECT_EQ(TrimmedRow(con.screen, 1), "Yes (Y) or No (N) ? y");
  EXPECT_EQ(TrimmedRow(con.screen, 2), "Yes (Y) or No (N) ? Yes");
  EXPECT_EQ(TrimmedRow(con.screen, 5), "Yes (Y) or No (N) ? n");
  EXPECT_EQ(TrimmedRow(con.screen, 6), "Yes (Y) or No (N) ? N");
  EXPECT_EQ(CellColour(con.screen, 1, 1), 7);
  EXPECT_EQ(con.screen.row, 7);
  EXPECT_TRUE(t.keyboard.Empty());
}

TEST(AskYesNo, Acceptances) {
  // Leading blanks and tabs, enclosing quotes and whatever follows a comma are gone before the
  // answer is compared.
  const struct {
    const char* line;
    const char* answer;
  } cases[] = {{"Y", "Y"}, {" Y", "Y"}, {"\tN", "N"}, {"N", "N"}, {"Y,xyz", "Y"}, {"\"Y\"", "Y"}};
  for (const auto& c : cases) {
    TestGame t;
    t.Lines({c.line});
    EXPECT_EQ(AskYesNo(t.con()), c.answer) << c.line;
    EXPECT_TRUE(t.keyboard.Empty()) << c.line;
  }
}

TEST(ColourStripe, EightyDashesColouredByTheDraws) {
  TestGame t;
  Console& con = t.con();
  // One draw per dash: 0.75 picks the second colour for columns 1, 4, 7 and so on, 0.25 the first
  // colour for the others.
  for (int i = 0; i < 80; ++i) t.scripted.values.push_back(i % 3 == 0 ? 0.75f : 0.25f);
  Locate(con, 4, 1);
  ColourStripe(con, 9, 14);
  EXPECT_EQ(t.scripted.draws, 80);
  EXPECT_EQ(RowText(con.screen, 4), std::string(80, '-'));
  for (int col = 1; col <= 80; ++col) {
    EXPECT_EQ(CellColour(con.screen, 4, col), (col - 1) % 3 == 0 ? 14 : 9) << col;
  }
  EXPECT_EQ(con.screen.row, 5);
  EXPECT_EQ(con.screen.col, 1);
  EXPECT_EQ(con.screen.colour, 7);
}

}  // namespace

}  // namespace tickerhouse
