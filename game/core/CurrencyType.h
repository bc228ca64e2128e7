#pragma once
// The game's three currencies: the currency of rewards, prices and missions.

namespace pitlane::game {

enum class CurrencyType { COMMON = 0, PREMIUM = 1, ULTRA = 2 };

} // namespace pitlane::game
