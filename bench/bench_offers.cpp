// What the special offers cost: making one small offer from the player's state, choosing one big
// offer from the shipped catalogue, and one garage frame with the offer popup open (its count-down and
// the tabs refreshed once a second).

#include "bench/BenchFixture.h"
#include "game/menus/OfferManager.h"
#include "game/menus/OfferPopup.h"

#include <benchmark/benchmark.h>

namespace {

using pitlane::bench::GameRuntime;
using pitlane::menus::OfferPtr;
using pitlane::menus::SpecialOfferManager;

void BM_GenerateSmallOffer(benchmark::State& state) {
    GameRuntime game;
    game.store.SetInt("highestMergeUnlock", 20);
    game.store.SetInt("reviewOfferShown", 1);
    game.store.SetInt("reviewOfferAccepted", 1);
    game.LoadGarage();
    game.runtime->RunFrames(2);
    SpecialOfferManager* manager = SpecialOfferManager::Instance();
    for (auto _ : state) {
        OfferPtr offer = manager->GenerateSmallOffer();
        benchmark::DoNotOptimize(offer);
    }
}
BENCHMARK(BM_GenerateSmallOffer);

void BM_ChooseBigOffer(benchmark::State& state) {
    GameRuntime game;
    game.store.SetInt("beatBossRace", 2);
    game.LoadGarage();
    game.runtime->RunFrames(2);
    SpecialOfferManager* manager = SpecialOfferManager::Instance();
    for (auto _ : state) {
        bool isBig = false;
        OfferPtr offer = manager->GetNextOffer(true, false, isBig);
        benchmark::DoNotOptimize(offer);
    }
}
BENCHMARK(BM_ChooseBigOffer);

void BM_GarageFrameOfferPopupOpen(benchmark::State& state) {
    GameRuntime game;
    game.store.SetInt("highestMergeUnlock", 10);
    game.LoadGarage();
    game.runtime->RunSeconds(2);
    SpecialOfferManager* manager = SpecialOfferManager::Instance();
    game.deviceClock.Advance(120);
    OfferPtr offer;
    while (!offer)
        offer = manager->GenerateSmallOffer();
    offer->expiryTime = game.cheatResistantClock.Now().AddDays(30);
    manager->activeOffers.push_back(offer);
    manager->OpenOffer(offer);
    game.runtime->RunFrames(60);
    for (auto _ : state)
        game.runtime->Step();
    state.counters["popup"] = pitlane::menus::SpecialOfferPopup::Instance()->currentOffer() ? 1 : 0;
}
BENCHMARK(BM_GarageFrameOfferPopupOpen)->Unit(benchmark::kMicrosecond);

} // namespace
