// The game's one random generator, apart from every device: a pure
// function of its seed, so a replayed game draws the same numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tickerhouse {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void Seed(std::uint32_t seed) = 0;
  // One draw, uniform in [0, 1).
  virtual float Unit() = 0;
  // A draw from 1 to n: 1 + floor(n * Unit()), one unit.
  virtual int Draw(int n);
  // The generator's whole state as text, for a saved game; a generator that
  // cannot be saved gives "" and refuses every state.
  virtual std::string StateText() const { return ""; }
  virtual bool SetStateText(std::string_view) { return false; }
};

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
  int Draw(int n) override;
  // The engine's next 32-bit output, as std::mt19937 gives it.
  std::uint32_t Next();
  std::string StateText() const override;
  bool SetStateText(std::string_view text) override;

 private:
  void NextBlock();

  std::uint32_t words_[kWords] = {};
  int used_ = kWords;
};

}  // namespace tickerhouse
