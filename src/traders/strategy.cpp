#include "traders/strategy.h"

#include <cmath>

namespace {

constexpr float kFailureTestPrice = 77;  // below it, tested for failure tonight
constexpr float kLeavePrice = 80;        // held shares are sold below it
constexpr float kBuyPrice = 88;          // the cheapest company bought
constexpr float kLowDividend = 0.4f;     // below it the price falls on bad news
constexpr float kBuyBackPrice = 95;
constexpr float kBuyBackDividend = 1.1f;
// A swap costs a day with the cash idle: it must gain this much yield.
constexpr float kSwapGain = 0.002f;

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

TradePlan ComputerTrade(const FloorView& floor, int seat) {
  if (seat < 1 || seat > floor.players) return TradePlan{};
  const float* held = floor.holdings[seat];
  const bool dividendDay = floor.daysToDividend == 0;

  // Out of a company before it can fail: the cheapest holding first.
  const float leaveBelow = dividendDay ? kFailureTestPrice : kLeavePrice;
  int cheapest = 0;
  for (int c = 1; c <= kFloorSlots; ++c) {
    const SlotView& slot = floor.slots[c];
    if (!slot.listed || held[c] <= 0 || slot.price >= leaveBelow) continue;
    if (cheapest == 0 || slot.price < floor.slots[cheapest].price) cheapest = c;
  }
  if (cheapest != 0) return SellAll(floor, seat, cheapest);

  // Cash is not left idle.
  const int best = BestSafeSlot(floor);
  if (best != 0) {
    const float shares = static_cast<float>(std::floor(double(floor.cash) / floor.slots[best].price));
    if (shares >= 1) return TradePlan{TradeKind::kBuy, best, shares};
  }

  // Before the dividend day, out of the worst yield into a clearly better one.
  if (best != 0 && !dividendDay) {
    int worst = 0;
    float worstYield = 0;
    for (int c = 1; c <= kFloorSlots; ++c) {
      const SlotView& slot = floor.slots[c];
      if (!slot.listed || held[c] <= 0 || c == best) continue;
      const float yield = BuyBackComing(slot) ? 0 : SlotYield(slot);
      if (worst == 0 || yield < worstYield) {
        worst = c;
        worstYield = yield;
      }
    }
    if (worst != 0 && SlotYield(floor.slots[best]) - worstYield > kSwapGain) {
      return SellAll(floor, seat, worst);
    }
  }
  return TradePlan{};
}
