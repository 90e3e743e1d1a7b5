#include "traders/strategy.h"

#include <cmath>

namespace tickerhouse {

namespace {

constexpr float kFailureTestPrice = 77;  // below it, tested for failure tonight
constexpr float kLeavePrice = 78;        // held shares are sold below it
constexpr float kBuyPrice = 82;          // the cheapest company bought
constexpr float kLowDividend = 0.4f;     // below it the price falls on bad news
constexpr float kBuyBackPrice = 95;
constexpr float kBuyBackDividend = 1.1f;
// Yields this close to the best count as good as it: the cash goes to the
// one held least, so that one company's fall costs less.
constexpr float kCloseYield = 0.0005f;
// A swap costs a day with the cash idle: it must gain more than this.
constexpr float kSwapGain = 0.0005f;

bool SafeToBuy(const SlotView& slot) {
  return slot.listed && slot.price >= kBuyPrice && slot.dividend >= kLowDividend &&
         !BuyBackComing(slot);
}

// The safe slot with the best yield (the lower number of equal ones), or 0.
int BestSafeSlot(const FloorView& floor) {
  int best = 0;
  for (int c = 1; c <= kFloorSlots; ++c) {
    if (!SafeToBuy(floor.slots[c])) continue;
    if (best == 0 || SlotYield(floor.slots[c]) > SlotYield(floor.slots[best])) best = c;
  }
  return best;
}

TradePlan SellAll(const FloorView& floor, int seat, int slot) {
  return TradePlan{TradeKind::kSell, slot, floor.holdings[seat][slot]};
}

}  // namespace

float SlotYield(const SlotView& slot) {
  return slot.price > 0 ? slot.dividend / slot.price : 0;
}

bool BuyBackComing(const SlotView& slot) {
  return slot.price > kBuyBackPrice && slot.dividend < kBuyBackDividend;
}

TradePlan ComputerTrade(const FloorView& floor, int seat, RandomSource& own) {
  if (seat < 1 || seat > floor.players) return TradePlan{};
  const float* held = floor.holdings[seat];
  const SlotView* slots = floor.slots;
  const bool dividendDay = floor.daysToDividend == 0;

  // Out of a company before it can fail: the cheapest holding first.
  const float leaveBelow = dividendDay ? kFailureTestPrice : kLeavePrice;
  int cheapest = 0;
  for (int c = 1; c <= kFloorSlots; ++c) {
    if (!slots[c].listed || held[c] <= 0 || slots[c].price >= leaveBelow) continue;
    if (cheapest == 0 || slots[c].price < slots[cheapest].price) cheapest = c;
  }
  if (cheapest != 0) return SellAll(floor, seat, cheapest);

  // Cash is not left idle.
  const int best = BestSafeSlot(floor);
  if (best == 0) return TradePlan{};
  // Of the yields as good as the best, the one held least; of several held
  // alike, one at random.
  int pick = 0;
  int alike = 0;
  for (int c = 1; c <= kFloorSlots; ++c) {
    if (!SafeToBuy(slots[c]) || SlotYield(slots[best]) - SlotYield(slots[c]) > kCloseYield) {
      continue;
    }
    const double value = double(held[c]) * slots[c].price;
    const double least = pick == 0 ? 0 : double(held[pick]) * slots[pick].price;
    if (pick == 0 || value < least) {
      pick = c;
      alike = 1;
    } else if (value == least && own.Unit() * float(++alike) < 1) {
      pick = c;  // each of the alike ones with the same chance
    }
  }
  const float shares = static_cast<float>(std::floor(double(floor.cash) / slots[pick].price));
  if (shares >= 1) return TradePlan{TradeKind::kBuy, pick, shares};

  // Before the dividend day, out of a poor yield into a clearly better one:
  // sold today, bought tomorrow, held on the dividend day. Of several, the
  // one whose money gains the most.
  if (dividendDay) return TradePlan{};
  int worst = 0;
  double worstGain = 0;
  for (int c = 1; c <= kFloorSlots; ++c) {
    if (!slots[c].listed || held[c] <= 0 || c == best) continue;
    const float yield = BuyBackComing(slots[c]) ? 0 : SlotYield(slots[c]);
    const float gap = SlotYield(slots[best]) - yield;
    const double gain = double(gap) * held[c] * slots[c].price;
    if (gap > kSwapGain && gain > worstGain) {
      worst = c;
      worstGain = gain;
    }
  }
  if (worst != 0) return SellAll(floor, seat, worst);
  return TradePlan{};
}

}  // namespace tickerhouse
