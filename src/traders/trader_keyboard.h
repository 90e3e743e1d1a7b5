// Computer traders as hands at the keyboard. The game's keyboard is this
// one: at each prompt it looks at the screen, decides whose answer it is (a
// person's or a computer's), and either hands on the person's keys or types
// the computer's answer, key by key, at a pace a watcher can follow. It
// sees only what the screens show; it never touches the game or its
// generator, so every screen, draw and file is what the same answers typed
// by a person would give.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/platform.h"
#include "console/screen.h"
#include "traders/strategy.h"

namespace tickerhouse {

inline constexpr int kMaxComputers = 6;

// The name computer number `ordinal` (1..6) types at the name prompt.
std::string ComputerName(int ordinal);

// Install as the console's keyboard and as one of its displays.
//
// Who answers what, with K = `computers` (the last K seats are computers):
// - the player count: the person; with K = 6 the computers, with 6;
// - the saved-game question or list: the person; with K = 6 the computers,
//   with a new game;
// - a computer's name, slot, buy and sell: that computer;
// - a person's: that person;
// - the pauses (news, dividends, results, tables, statistics, end screen)
//   and the stop question: the person when one plays, else the computers,
//   after a pause (they stop on day 56).
// While a computer answers, the person's keys are dropped, except the help
// and chart keys, which open their pages as always; the computer waits
// while a page is up.
class TraderKeyboard : public Keyboard, public Display {
 public:
  // `person`, `clock` and `gameSeed` outlive this. `gameSeed` is the game's
  // seed (a resumed game's is its save's), which seeds the computers' own
  // generator afresh for each turn, from the day and the seat: a resumed
  // game plays on as it would have. With `noDelay` the computers answer at
  // once.
  TraderKeyboard(Keyboard& person, Clock& clock, const std::uint32_t& gameSeed, int computers,
                 bool noDelay, TradeChooser choose = ComputerTrade);

  Key ReadKey() override;
  void BeforeAnswer(const Screen& screen) override;
  void AfterAnswer(const Screen& screen, std::string_view line) override;
  void Present(const Screen&) override { pageUp_ = false; }
  void ShowPage(const Screen&) override { pageUp_ = true; }

 private:
  enum class Prompt { kCount, kName, kSlot, kBuy, kSell, kSavedGame, kSaveList, kStop, kOther };

  bool PersonPlays() const;
  bool ComputerSeat(int seat) const;
  // The computer's answer to the prompt, or nullopt when it is the person's.
  std::optional<std::string> ComputerAnswer(const Screen& screen, Prompt prompt);
  std::string TradeAnswer(const Screen& screen, Prompt prompt);
  // Waits, dropping the person's keys; gives a help or chart key at once.
  std::optional<Key> Wait(double seconds);

  Keyboard& person_;
  Clock& clock_;
  const std::uint32_t& gameSeed_;
  int computers_;
  bool noDelay_;
  TradeChooser choose_;

  // Notes of the screens seen: the players (from the count answered, or
  // today's floor), the names given since the count, today's day and the
  // turns opened on it, and the turn on now with its plan.
  int players_ = 0;
  int namesGiven_ = 0;
  int day_ = 0;
  int turnsToday_ = 0;
  int seat_ = 0;
  TradePlan plan_;
  Prompt prompt_ = Prompt::kOther;
  Prompt lastPrompt_ = Prompt::kOther;

  bool computerTypes_ = false;
  std::string typing_;     // the answer being typed, then Enter
  std::size_t typed_ = 0;  // its characters typed so far
  double nextWait_ = 0;
  bool pageUp_ = false;
};

}  // namespace tickerhouse
