/*
 * Forwards the game's clock, date and random calls to the devices set in the Console, and
 * implements the clock and calendar on the system's local time. The pointers are used unchecked,
 * so they must be set before the first call.
 */
#include "console/devices.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <string>

#include "base/number_text.h"
#include "console/console.h"

namespace tickerhouse {

double ClockSeconds(Console& con) {
  return con.clock->Seconds();
}

std::string DateText(Console& con) {
  return con.calendar->DateText();
}

float RandomUnit(Console& con) {
  return con.random->Unit();
}

void SeedRandom(Console& con, std::uint32_t seed) {
  con.random->Seed(seed);
}

int DrawNumber(Console& con, int n) {
  return con.random->Draw(n);
}

float CurrentYear(Console& con) {
  const std::string date = DateText(con);
  return TextNumber(date.size() > 4 ? std::string_view(date).substr(date.size() - 4) : date);
}

// Seconds since local midnight, with the fraction: 13:30:15.25 gives 48615.25, and the count
// starts again from 0 each day.
double SystemClock::Seconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
}

void SystemClock::Sleep(double seconds) {
  if (seconds <= 0) return;
  timespec pause{};
  pause.tv_sec = static_cast<time_t>(seconds);
  // The fraction alone, as nanosleep needs fewer than 1e9 nanoseconds: 1.25 becomes 1 s and
  // 250000000 ns.
  pause.tv_nsec = static_cast<long>((seconds - static_cast<double>(pause.tv_sec)) * 1e9);
  nanosleep(&pause, nullptr);
}

std::string SystemCalendar::DateText() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char text[40];
  // CurrentYear relies on the year standing last in four digits.
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return text;
}

}  // namespace tickerhouse
