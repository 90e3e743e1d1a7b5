// The clock, the date and the game's one random generator.
#pragma once

#include <cstdint>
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
// `count` draws from 1 to n in a row, the same as as many DrawNumber calls.
void DrawNumbers(Console& con, int n, int* out, int count);
// The year of DateText, as the records take it: its last four characters.
float CurrentYear(Console& con);

// The game's generator: mt19937, 24 random bits per draw. It keeps its own
// state rather than a std::mt19937 so that a saved game's text of it is the
// same with every C++ library (each library prints its engine differently):
// the 624 words of the current block and how many of them are used, as
// libstdc++ prints its engine.
class MersenneRandom : public RandomSource {
 public:
  static constexpr int kWords = 624;

  explicit MersenneRandom(std::uint32_t seed = 5489u) { Seed(seed); }
  void Seed(std::uint32_t seed) override;
  float Unit() override { return static_cast<float>(Next() >> 8) * 0x1p-24f; }
  void Draws(int n, int* out, int count) override;
  // The engine's next 32-bit output, as std::mt19937 gives it.
  std::uint32_t Next();
  std::string StateText() const override;
  bool SetStateText(std::string_view text) override;

 private:
  void NextBlock();

  std::uint32_t words_[kWords] = {};
  int used_ = kWords;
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
