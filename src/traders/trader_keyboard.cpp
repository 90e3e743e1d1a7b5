#include "traders/trader_keyboard.h"

#include <algorithm>
#include <cmath>

#include "base/answer_rules.h"
#include "traders/floor_view.h"

namespace tickerhouse {

namespace {

// The pace a watcher can follow: a moment to think, then the keys one by
// one; a pause that a person would read is given a little longer.
constexpr double kThinkSeconds = 0.6;
constexpr double kKeySeconds = 0.12;
constexpr double kReadSeconds = 1.5;
// How often the person's keyboard is looked at while a computer waits.
constexpr double kPollSeconds = 0.05;
// The computers stop when asked on this day or later.
constexpr int kStopDay = 56;

bool Ends(std::string_view text, std::string_view end) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!end.empty() && end.back() == ' ') end.remove_suffix(1);
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The computers' own generator starts afresh each turn, from the game's
// seed, the day and the seat (mixed, so that near seeds are far apart).
std::uint32_t TurnSeed(std::uint32_t seed, int day, int seat) {
  std::uint64_t x = (std::uint64_t{seed} << 20) ^ (std::uint64_t(day) << 3) ^ std::uint64_t(seat);
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return static_cast<std::uint32_t>(x ^ (x >> 31));
}

std::string WholeNumber(float value) {
  return std::to_string(static_cast<long long>(std::floor(value)));
}

}  // namespace

std::string ComputerName(int ordinal) {
  return "Computer Trader " + std::to_string(ordinal);
}

TraderKeyboard::TraderKeyboard(Keyboard& person, Clock& clock, const std::uint32_t& gameSeed,
                               int computers, bool noDelay, TradeChooser choose)
    : person_(person),
      clock_(clock),
      gameSeed_(gameSeed),
      computers_(std::clamp(computers, 0, kMaxComputers)),
      noDelay_(noDelay),
      choose_(choose) {}

bool TraderKeyboard::PersonPlays() const {
  if (computers_ >= kMaxComputers) return false;
  return players_ == 0 || computers_ < players_;
}

bool TraderKeyboard::ComputerSeat(int seat) const {
  return players_ > 0 && seat >= 1 && seat > players_ - computers_;
}

void TraderKeyboard::BeforeAnswer(const Screen& screen) {
  const std::string prompt = PromptAtCursor(screen);
  lastPrompt_ = prompt_;
  prompt_ = Ends(prompt, "How many players (1-6):")                      ? Prompt::kCount
            : Ends(prompt, "Human Player's Name (That's you, that is):") ? Prompt::kName
            : Ends(prompt, "Trade in which shares (1-8) or 0 to pass:")  ? Prompt::kSlot
            : Ends(prompt, "Buy how many (0 to sell)?")                  ? Prompt::kBuy
            : Ends(prompt, "Sell how many?")                             ? Prompt::kSell
            : prompt.rfind("Continue which game (", 0) == 0              ? Prompt::kSaveList
            : !Ends(prompt, "Yes (Y) or No (N) ?")                       ? Prompt::kOther
            : VisibleRow(screen, 1).rfind("A game saved on day", 0) == 0 ? Prompt::kSavedGame
                                                                         : Prompt::kStop;
  if (const int day = FloorDay(screen); day > 0 && day != day_) {
    day_ = day;
    turnsToday_ = 0;
  }
  if (prompt_ == Prompt::kSlot && OpensTurn(screen)) {
    seat_ = ++turnsToday_;
    FloorView floor;
    if (ReadFloor(screen, &floor)) players_ = floor.players;
  }

  const std::optional<std::string> answer = ComputerAnswer(screen, prompt_);
  computerTypes_ = answer.has_value();
  typing_.clear();
  typed_ = 0;
  if (!computerTypes_) return;
  typing_ = *answer;
  const bool reading = prompt_ == Prompt::kOther || prompt_ == Prompt::kStop;
  nextWait_ = reading ? kReadSeconds : kThinkSeconds;
}

std::optional<std::string> TraderKeyboard::ComputerAnswer(const Screen& screen, Prompt prompt) {
  switch (prompt) {
    case Prompt::kCount:
      if (computers_ < kMaxComputers) return std::nullopt;
      return std::to_string(kMaxComputers);
    case Prompt::kSavedGame:
      if (computers_ < kMaxComputers) return std::nullopt;
      return "N";
    case Prompt::kSaveList:
      if (computers_ < kMaxComputers) return std::nullopt;
      return "0";
    case Prompt::kName: {
      const int seat = namesGiven_ + 1;
      if (!ComputerSeat(seat)) return std::nullopt;
      return ComputerName(seat - std::max(0, players_ - computers_));
    }
    case Prompt::kSlot:
    case Prompt::kBuy:
    case Prompt::kSell:
      if (!ComputerSeat(seat_)) return std::nullopt;
      return TradeAnswer(screen, prompt);
    case Prompt::kStop:
      if (PersonPlays()) return std::nullopt;
      return day_ >= kStopDay ? "Y" : "N";
    case Prompt::kOther:
      if (PersonPlays()) return std::nullopt;
      return "";
  }
  return std::nullopt;
}

// A question asked again (its answer was refused) is answered with 0, which
// every trade question takes: a computer never loops.
std::string TraderKeyboard::TradeAnswer(const Screen& screen, Prompt prompt) {
  if (prompt == Prompt::kSlot) {
    // Asked again, the question is no longer right below the money line.
    plan_ = TradePlan{};
    FloorView floor;
    if (OpensTurn(screen) && ReadFloor(screen, &floor)) {
      MersenneRandom own(TurnSeed(gameSeed_, floor.day, seat_));
      plan_ = choose_(floor, seat_, own);
    }
    if (plan_.kind == TradeKind::kPass || plan_.slot < 1 || plan_.slot > kFloorSlots) {
      plan_ = TradePlan{};
      return "0";
    }
    return std::to_string(plan_.slot);
  }
  // A buy or sell question right after itself is the same one asked again.
  const bool again = prompt == lastPrompt_;
  if (prompt == Prompt::kBuy) {
    if (again || plan_.kind != TradeKind::kBuy) return "0";
    const float shares = std::min(plan_.shares, AffordableShares(screen));
    return shares >= 1 ? WholeNumber(shares) : "0";
  }
  if (again || plan_.kind != TradeKind::kSell || plan_.shares <= 0) return "0";
  // A holding is sold as the floor shows it, fraction and all.
  if (plan_.shares == std::floor(plan_.shares)) return WholeNumber(plan_.shares);
  return std::to_string(plan_.shares);
}

void TraderKeyboard::AfterAnswer(const Screen&, std::string_view line) {
  computerTypes_ = false;
  typing_.clear();
  if (prompt_ == Prompt::kCount) {
    const float count = NumberAnswer(line);
    if (count >= 1 && count <= kMaxComputers) {
      players_ = static_cast<int>(std::floor(count));
      namesGiven_ = 0;
    }
  } else if (prompt_ == Prompt::kName && !TextAnswer(line).empty()) {
    ++namesGiven_;
  }
}

Key TraderKeyboard::ReadKey() {
  if (pageUp_ || !computerTypes_) return person_.ReadKey();
  if (std::optional<Key> page = Wait(nextWait_)) return *page;
  nextWait_ = kKeySeconds;
  if (typed_ >= typing_.size()) return Key{KeyKind::kEnter, 0};
  return Key{KeyKind::kChar, static_cast<unsigned char>(typing_[typed_++])};
}

std::optional<Key> TraderKeyboard::Wait(double seconds) {
  if (noDelay_) seconds = 0;
  const double start = clock_.Seconds();
  for (;;) {
    double left = seconds - (clock_.Seconds() - start);
    // The clock fell back at midnight: the wait is over.
    if (left > seconds) left = 0;
    const double slice = std::clamp(left, 0.0, kPollSeconds);
    const double before = clock_.Seconds();
    const std::optional<Key> key = person_.KeyWithin(slice);
    if (key && (key->kind == KeyKind::kHelp || key->kind == KeyKind::kChart)) return key;
    // Typed while a computer answers: dropped. (An input that has ended
    // gives no more keys to drop.)
    if (key && key->kind != KeyKind::kEnd) continue;
    // (A millisecond short counts as done: a clock's sum may not move.)
    if (left < 0.001) return std::nullopt;
    const double waited = clock_.Seconds() - before;
    if (waited >= 0 && waited < slice) clock_.Sleep(slice - waited);
  }
}

}  // namespace tickerhouse
