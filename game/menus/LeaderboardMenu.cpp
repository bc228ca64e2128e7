/*
 * Loads the board, merges in the player's own score and builds one row for each player whose
 * profile is found. RefreshRoutine starts the load and waits on a flag that the score handler, a
 * failure or a deadline releases. The score handler stores the merged list and asks for profiles;
 * ShowProfiles later reads that list to fill the rows. Earlier results stay visible during a
 * reload, and the flags keep two refreshes from overlapping.
 */
#include "game/menus/LeaderboardMenu.h"

#include "engine/core/Time.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/menus/PlayerName.h"
#include "game/services/ServerSideSettings.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

namespace pitlane::menus {

using namespace pitlane::engine;

void LeaderboardEntry::Populate(const std::string& rank, const std::string& name, const std::string& value) {
    if (Text* t = rankText.Get()) t->SetText(rank);
    if (Text* t = nameText.Get()) t->SetText(name);
    if (Text* t = valueText.Get()) t->SetText(value);
}

MergedScores MergeScores(const std::optional<LeaderboardScore>& own,
                         const std::vector<LeaderboardScore>& scores) {
    MergedScores merged;
    merged.list = scores;
    auto isOwn = [&own](const LeaderboardScore& s) { return own && s.userID == own->userID; };
    // The own score is added only when the board lacks that user id, so a copy already on the
    // board keeps the board's value.
    if (own && std::none_of(merged.list.begin(), merged.list.end(), isOwn)) merged.list.push_back(*own);
    // User ids break ties so that equal scores keep the same order on each load. With a at 80, c
    // at 50 and an own score b at 50, the order is a, b, c and the own rank becomes 2.
    std::stable_sort(merged.list.begin(), merged.list.end(),
                     [](const LeaderboardScore& a, const LeaderboardScore& b) {
                         if (a.value != b.value) return a.value > b.value;
                         return a.userID < b.userID;
                     });
    // An own entry in last place is removed even if it came with the board. If b had 10 in the
    // example above, the list would end as a, c.
    if (!merged.list.empty() && isOwn(merged.list.back())) merged.list.pop_back();
    // The starting value holds when the own entry is not in the list: the service's rank, or one
    // past the end without an own score, such as 3 for a list of two. A position found below
    // replaces it.
    merged.ownRank = own ? own->rank : static_cast<int>(merged.list.size()) + 1;
    for (size_t i = 0; i < merged.list.size(); ++i)
        if (isOwn(merged.list[i])) {
            merged.ownRank = static_cast<int>(i) + 1;
            break;
        }
    return merged;
}

void LeaderboardMenu::Refresh() {
    // OnEnable and OnOpened can both ask for the same opening; the flag turns the second request
    // away. The routine checks it again for the case where two were started before either ran.
    if (_refreshing) return;
    StartRoutine(RefreshRoutine());
}

void LeaderboardMenu::OnOpened() {
    // A routine needs an active object; when the panel is not up yet, OnEnable starts the refresh
    // instead.
    if (gameObject()->activeInHierarchy()) Refresh();
}

void LeaderboardMenu::OnDisable() {
    // A routine stopped by closing the menu never reaches its own resets, and a flag left set
    // would block later refreshes.
    _refreshing = false;
    _fetchingLeaderboardResults = false;
}

void LeaderboardMenu::ShowRefreshingUI() {
    // Only the ranks inside the menu are blanked; the main menu's rank text keeps its last value.
    for (const Ref<Text>& rank : myRankTexts)
        if (Text* t = rank.Get()) t->SetText(NO_RANK);
    if (GameObject* o = loadingUI.Get()) o->SetActive(true);
    if (GameObject* o = loadingFailedUI.Get()) o->SetActive(false);
    if (Transform* c = content.Get()) c->gameObject()->SetActive(false);
    if (GameObject* o = myScoreEntry.Get()) o->SetActive(false);
}

void LeaderboardMenu::ShowRefreshFailUI() {
    if (GameObject* o = loadingUI.Get()) o->SetActive(false);
    if (GameObject* o = loadingFailedUI.Get()) o->SetActive(true);
    if (Transform* c = content.Get()) c->gameObject()->SetActive(false);
    if (GameObject* o = myScoreEntry.Get()) o->SetActive(false);
}

Routine LeaderboardMenu::RefreshRoutine() {
    if (_refreshing) co_return;
    _refreshing = true;
    if (!_haveLeaderboardResults) ShowRefreshingUI();
    _fetchingLeaderboardResults = true;
    // Cleared for this round, whereas _haveLeaderboardResults is left alone because it remembers
    // any earlier successful load.
    _refreshed = false;
    const bool pageByPage = services::ServerSideSettings::CurrentSettings().FetchScoresProgressive();
    // A fixed deadline in game time: a load started at 20 s gives up at 25 s, or at 30 s page by
    // page.
    const double waitUntil = Time::time() + (pageByPage ? PROGRESSIVE_WAIT_SECONDS : LOAD_WAIT_SECONDS);
    if (!pageByPage)
        if (LeaderboardManager* manager = LeaderboardManager::Instance()) {
            Ref<LeaderboardMenu> self(this);
            manager->LoadLifetimeEarnings(
                [self](const std::optional<LeaderboardScore>& own,
                       const std::vector<LeaderboardScore>& scores, int bad) {
                    if (LeaderboardMenu* menu = self.Get()) menu->HandleLifetimeEarnings(own, scores, bad);
                },
                [self] {
                    // A failed load ends the wait at once.
                    if (LeaderboardMenu* menu = self.Get()) menu->_fetchingLeaderboardResults = false;
                },
                false);
        }
    // Until the load has answered or failed, for at most the wait.
    const double* until = &waitUntil;
    // The condition points at waitUntil, a local of this coroutine, which stays alive while the
    // routine is suspended here.
    WaitSpec wait =
        Wait::Until([this, until] { return !_fetchingLeaderboardResults || Time::time() >= *until; });
    co_await wait;
    // Scores count as results before their profiles arrive, so a slow profile answer leaves the
    // loading state up rather than showing a failure.
    if (!_refreshed && !_haveLeaderboardResults) ShowRefreshFailUI();
    _fetchingLeaderboardResults = false;
    _refreshing = false;
}

void LeaderboardMenu::HandleLifetimeEarnings(const std::optional<LeaderboardScore>& own,
                                             const std::vector<LeaderboardScore>& scores, int /*badCount*/) {
    // Kept as members because ShowProfiles runs later, when the profile request is answered, and
    // reads both.
    _own = own;
    _merged = MergeScores(own, scores);
    for (const LeaderboardScore& s : _merged.list)
        game::Util::LogFormat("{0} score {1}", s.userID, s.value);
    _haveLeaderboardResults = true;
    // Drop the rows of an earlier load.
    if (Transform* c = content.Get())
        for (size_t i = c->childCount(); i-- > 0;)
            Destroy(c->GetChild(i)->gameObject());
    std::vector<std::string> ids;
    for (const LeaderboardScore& s : _merged.list)
        ids.push_back(s.userID);
    Ref<LeaderboardMenu> self(this);
    LeaderboardService::Current().LoadUsers(
        ids, [self](const std::vector<LeaderboardService::UserProfile>& profiles) {
            if (LeaderboardMenu* menu = self.Get()) menu->ShowProfiles(profiles);
        });
    // Ends the routine's wait as soon as the scores are in; the profiles may still be on their
    // way.
    _fetchingLeaderboardResults = false;
}

void LeaderboardMenu::ShowProfiles(const std::vector<LeaderboardService::UserProfile>& profiles) {
    std::map<std::string, std::string> names;
    for (const LeaderboardService::UserProfile& p : profiles)
        names.emplace(p.id, p.userName); // the first one wins
    if (Transform* c = content.Get()) c->gameObject()->SetActive(true);
    const std::string storedName = PlayerNameText::StoredName();
    const std::string ownValue = LeaderboardManager::LeaderboardEncodingToFormattedCurrency(0);
    int rank = 0;
    for (const LeaderboardScore& s : _merged.list) {
        auto found = names.find(s.userID);
        // A score without a profile gets no row and uses up no number, so the shown ranks run 1,
        // 2, 3 without gaps.
        if (found == names.end() || !entryProto || !content) continue;
        ++rank;
        GameObject* row = Instantiate(entryProto, content.Get());
        // The player's own row shows the name stored on this device instead of the one in the
        // service's profile.
        const bool mine = _own && s.userID == _own->userID;
        if (auto* entry = row->GetComponent<LeaderboardEntry>())
            entry->Populate(
                std::to_string(rank), mine ? storedName : found->second,
                LeaderboardManager::LeaderboardEncodingToFormattedCurrency(static_cast<int>(s.value)));
        row->SetActive(true);
    }
    // The own entry is filled only when the player's profile is among those loaded; otherwise it
    // keeps its present state.
    if (_own && names.count(_own->userID)) {
        const std::string ownRank = std::to_string(_merged.ownRank);
        for (const Ref<Text>& t : myRankTexts)
            if (Text* label = t.Get()) label->SetText(ownRank);
        if (Text* t = mainMenuRankText.Get()) t->SetText(ownRank);
        if (Text* t = myNameText.Get()) t->SetText(storedName);
        if (Text* t = myScoreText.Get()) t->SetText(ownValue);
        if (GameObject* o = myScoreEntry.Get()) o->SetActive(true);
    }
    _refreshed = true;
    _refreshing = false;
    // The failure state is cleared as well, since an answer can arrive after the deadline has
    // already shown it.
    if (GameObject* o = loadingUI.Get()) o->SetActive(false);
    if (GameObject* o = loadingFailedUI.Get()) o->SetActive(false);
    if (Animator* anim = animator.Get()) anim->SetTrigger(UPDATE_TRIGGER);
}

int LeaderboardMenu::RowCount() const {
    const Transform* c = content.Get();
    if (!c) return 0;
    int rows = 0;
    for (size_t i = 0; i < c->childCount(); ++i) {
        const GameObject* row = c->GetChild(i)->gameObject();
        // Rows of an earlier load may still be children while their destruction is pending, so
        // they are left out of the count.
        if (row->activeSelf() && !row->pendingDestroy()) ++rows;
    }
    return rows;
}

void LeaderboardMenu::Describe(nlohmann::ordered_json& out) const {
    SubmenuShell::Describe(out);
    out["refreshing"] = _refreshing;
    out["refreshed"] = _refreshed;
    out["haveResults"] = _haveLeaderboardResults;
    out["loading"] = loadingUI && loadingUI->activeSelf();
    out["failed"] = loadingFailedUI && loadingFailedUI->activeSelf();
    out["rows"] = RowCount();
}

} // namespace pitlane::menus
