/*
 * Decides which tests are active for this run and lets images follow the decision. Awake turns
 * stored or newly drawn groups into _activeTests, the list behind Has, IsTestActive and
 * ForceTests. It must run before an image is enabled, because TestDependentImage asks only at that
 * moment and gets the inactive picture while there is no manager.
 */
#include "game/services/TestingManager.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Random.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Image.h"
#include "game/core/StoredKeys.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/services/AnalyticsManager.h"

#include <algorithm>

namespace pitlane::services {

// The name is part of the stored key, so changing it would lose the players' groups. Any value but
// WRENNA_ART gets the second name, so a new test needs its own case.
const char* TestingManager::TestName(E_TEST test) {
    return test == E_TEST::WRENNA_ART ? "WRENNA_ART" : "AGGR_CONTENT";
}

bool TestingManager::IsTestActive(E_TEST test) {
    TestingManager* manager = Instance();
    return manager && manager->Has(test);
}

bool TestingManager::Has(E_TEST test) const {
    return std::find(_activeTests.begin(), _activeTests.end(), test) != _activeTests.end();
}

void TestingManager::Awake() {
    Singleton<TestingManager>::Awake();
    if (isDuplicate()) return;
    _activeTests.clear();
    auto* store = engine::Runtime::Current().GetService<engine::PrefsStore>();
    for (E_TEST test : availableTests) {
        const std::string name = TestName(test);
        const std::string key = game::keys::TestGroupKey(name);
        // GetBool with a default of false cannot tell "control group" from "never assigned", hence
        // the separate key lookup.
        const bool stored = store && store->HasKey(key);
        if (game::ZeltPlayerPrefs::GetInt(game::keys::NUM_SESSIONS, 0) != 0) {
            game::Util::LogFormat("用于测试AGGR内容的旧用户路径 {0}", name);
            // A returning player without a group is kept out of the test.
            if (!stored)
                game::ZeltPlayerPrefs::SetBool(key, false);
            else if (game::ZeltPlayerPrefs::GetBool(key, false))
                _activeTests.push_back(test);
            continue;
        }
        game::Util::LogFormat("新用户路径测试  {0}", name);
        // A group already stored is kept even while the session count is still 0, so a launch that
        // ended before the count was saved is not drawn again.
        if (!stored) game::ZeltPlayerPrefs::SetBool(key, game::Util::Random().Range(0, 2) == 0);
        const bool active = game::ZeltPlayerPrefs::GetBool(key, false);
        if (active) _activeTests.push_back(test);
        // Reached on the new-player path only; returning players have already left through the
        // continue above.
        AnalyticsManager::ReportTestState(test, active);
    }
    PrintTestStates();
}

void TestingManager::ForceTests(const std::vector<E_TEST>* activate, const std::vector<E_TEST>* deactivate) {
    bool changed = false;
    if (activate) {
        for (E_TEST test : *activate) {
            // Keeps each test in the list at most once.
            if (Has(test)) continue;
            _activeTests.push_back(test);
            changed = true;
        }
    }
    // Runs after activation, so a test named in both lists ends up inactive. A null list changes
    // nothing.
    if (deactivate) {
        for (E_TEST test : *deactivate) {
            if (!Has(test)) continue;
            std::erase(_activeTests, test);
            changed = true;
        }
    }
    if (changed) PrintTestStates();
}

void TestingManager::PrintTestStates() const {
    // Walks availableTests, so a forced test that this build does not list is active but not
    // logged.
    for (E_TEST test : availableTests) {
        if (Has(test))
            game::Util::LogFormat("用户在ACTIVE组中进行测试 {0}", TestName(test));
        else
            game::Util::LogFormat("用户在CONTROL组中进行测试 {0}", TestName(test));
    }
}

void TestDependentImage::Awake() {
    _image = engine::Ref<engine::Image>(gameObject()->GetComponent<engine::Image>());
}

void TestDependentImage::OnEnable() {
    engine::Image* image = _image.Get();
    if (!image) return;
    // A ForceTests call while the image is showing takes effect at its next enable.
    image->SetSprite(TestingManager::IsTestActive(test) ? activeSprite : inactiveSprite);
}

} // namespace pitlane::services
