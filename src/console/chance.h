// The clock, the date and the game's one random generator.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "console/platform.h"

struct Console;

double ClockSeconds(Console& con);
std::string DateText(Console& con);
float RandomUnit(Console& con);
void SeedRandom(Console& con, std::uint32_t seed);
// A draw from 1 to n: 1 + floor(n * RandomUnit), one draw.
int DrawNumber(Console& con, int n);
// The year of DateText, as the records take it: its last four characters.
float CurrentYear(Console& con);

// The game's generator: mt19937, 24 random bits per draw.
class MersenneRandom : public RandomSource {
 public:
  explicit MersenneRandom(std::uint32_t seed = 5489u) : engine_(seed) {}
  void Seed(std::uint32_t seed) override { engine_.seed(seed); }
  float Unit() override { return static_cast<float>(engine_() >> 8) * 0x1p-24f; }
  std::string StateText() const override;
  bool SetStateText(std::string_view text) override;

 private:
  std::mt19937 engine_;
};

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
