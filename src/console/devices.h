// The clock, the date and the draws, through the console's devices; and the
// machine's own clock and calendar.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/platform.h"

namespace tickerhouse {

struct Console;

double ClockSeconds(Console& con);
std::string DateText(Console& con);
float RandomUnit(Console& con);
void SeedRandom(Console& con, std::uint32_t seed);
// A draw from 1 to n: 1 + floor(n * RandomUnit), one draw.
int DrawNumber(Console& con, int n);
// The year of DateText, as the records take it: its last four characters.
float CurrentYear(Console& con);

// The machine's clock and date, in local time.
class SystemClock : public Clock {
 public:
  double Seconds() override;
  void Sleep(double seconds) override;
};

class SystemCalendar : public Calendar {
 public:
  std::string DateText() override;
};

}  // namespace tickerhouse
