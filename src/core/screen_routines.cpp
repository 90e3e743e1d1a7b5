#include "core/screen_routines.h"

#include "console/console.h"
#include "console/devices.h"
#include "console/input.h"
#include "console/screen.h"

namespace tickerhouse {

namespace {
constexpr double kPollSeconds = 0.01;
}

void DelaySeconds(Console& con, float seconds) {
  if (con.noDelay) return;
  if (!(seconds >= 0)) seconds = 0;  // a negative (or not-a-number) wait is none
  PresentScreen(con);                // what was written so far shows during the wait
  double mark = ClockSeconds(con);
  for (;;) {
    if (ClockSeconds(con) - mark >= seconds) return;
    if (ClockSeconds(con) - mark < -100) {  // the clock went past midnight
      mark = ClockSeconds(con);
      SetColour(con, kWarningColour);
      PrintText(con, "Timing Error! Game continues.");
      EndLine(con);
      PresentScreen(con);
    }
    con.clock->Sleep(kPollSeconds);
  }
}

void PressReturn(Console& con) {
  EndLine(con);
  SetColour(con, kTextColour);
  ReadAnswerLine(con, "Press RETURN to continue", false);  // whatever is typed is let go
}

std::string AskYesNo(Console& con) {
  std::string answer;
  while (answer != "Y" && answer != "N") {
    SetColour(con, kTextColour);
    answer = InputText(con, "Yes (Y) or No (N) ", true);
  }
  return answer;
}

void ColourStripe(Console& con, int colourA, int colourB) {
  for (int i = 0; i < kScreenCols; ++i) {
    SetColour(con, DrawNumber(con, 2) == 1 ? colourA : colourB);
    PrintText(con, "-");
  }
  SetColour(con, kTextColour);
}

}  // namespace tickerhouse
