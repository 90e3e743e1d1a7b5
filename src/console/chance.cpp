/*
 * Passes requests for time, date and random numbers to the devices the Console points to, which
 * must be set first since no pointer is checked. The system devices read the machine's local time,
 * and the generator's state goes out and back as text.
 */
#include "console/chance.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <string>

#include "console/console.h"
#include "console/number_text.h"

double ClockSeconds(Console& con) { return con.clock->Seconds(); }

std::string DateText(Console& con) { return con.calendar->DateText(); }

float RandomUnit(Console& con) { return con.random->Unit(); }

void SeedRandom(Console& con, std::uint32_t seed) { con.random->Seed(seed); }

int DrawNumber(Console& con, int n) {
  // The product is taken in double so that a unit just below 1 cannot round up to n and give n +
  // 1; with n = 6, a unit of 0.5 gives 4.
  return 1 + static_cast<int>(std::floor(n * static_cast<double>(RandomUnit(con))));
}

float CurrentYear(Console& con) {
  const std::string date = DateText(con);
  return TextNumber(date.size() > 4 ? std::string_view(date).substr(date.size() - 4) : date);
}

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
  pause.tv_nsec = static_cast<long>((seconds - static_cast<double>(pause.tv_sec)) * 1e9);
  nanosleep(&pause, nullptr);
}

std::string SystemCalendar::DateText() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return text;
}

std::string MersenneRandom::StateText() const {
  std::ostringstream out;
  out << engine_;
  return out.str();
}

bool MersenneRandom::SetStateText(std::string_view text) {
  std::istringstream in{std::string(text)};
  // Read into a local engine first, so a refused text leaves the current state as it was.
  std::mt19937 engine;
  in >> engine;
  if (in.fail()) return false;
  in >> std::ws;
  if (!in.eof()) return false;
  engine_ = engine;
  return true;
}
