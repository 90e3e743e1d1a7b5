// How a computer trader plays: one trade a day, chosen from the trading
// floor alone. It is a player, not part of the rules: everything it knows
// is what the floor shows.
#pragma once

#include "base/generator.h"
#include "traders/floor_view.h"

namespace tickerhouse {

enum class TradeKind { kPass, kBuy, kSell };

struct TradePlan {
  TradeKind kind = TradeKind::kPass;
  int slot = 0;
  float shares = 0;  // a buy is cut to what the turn says can be afforded
};

// A way of choosing the day's trade for `seat` (1..6) from the floor of its
// turn; `own` is the trader's own generator (never the game's), seeded for
// this turn alone. Computer traders play ComputerTrade; the strength tool
// plays others beside it on the same games.
using TradeChooser = TradePlan (*)(const FloorView& floor, int seat, RandomSource& own);

// The computer's own way:
// - a holding that will be tested for failure tonight (under 77p) is sold
//   today; one under 78p too, except on a dividend day (it is not tested
//   tonight, and its dividend is paid);
// - spare cash buys as many shares as it allows of the best yield among the
//   safe companies (82p or more, a dividend of 0.4p or more, and no buy-back
//   coming: over 95p with a dividend under 1.1p), or of one as good that is
//   held less (of several held alike, one at random: on the first day,
//   when every company stands alike, each computer takes its own);
// - otherwise, before the dividend day, a holding whose yield is clearly
//   below the best safe one (a coming buy-back counts as none) is sold, the
//   one whose money gains the most, so that the cash is in the best by the
//   dividend day;
// - otherwise it passes.
TradePlan ComputerTrade(const FloorView& floor, int seat, RandomSource& own);

// The yield of a listed slot: its dividend per penny of price.
float SlotYield(const SlotView& slot);
// Over 95p with a dividend under 1.1p: the company buys its shares back
// after a few such days, a penny below the price.
bool BuyBackComing(const SlotView& slot);

}  // namespace tickerhouse
