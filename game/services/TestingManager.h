#pragma once
// Feature tests: each player is put into the active or the control group of every test this build runs,
// once, at the first launch, and keeps that group (stored bool "test_" + the test's name). Game code asks
// IsTestActive to pick between two variants of some content. The assignment must run before the game
// state counts the session: only a stored session count of 0 marks a new player, who is split at
// random; a returning player without a stored group is put into the control group.

#include "engine/core/GameObject.h"
#include "game/core/Singleton.h"

#include <string>
#include <vector>

namespace pitlane::engine {
class Image;
}

namespace pitlane::services {

class TestingManager : public game::Singleton<TestingManager> {
  public:
    const char* TypeName() const override { return "TestingManager"; }

    enum class E_TEST { WRENNA_ART = 0, AGGR_CONTENT = 1 };
    static const char* TestName(E_TEST test);

    // Scene data: the tests this build runs, in order.
    std::vector<E_TEST> availableTests;

    // False when there is no manager.
    static bool IsTestActive(E_TEST test);
    // Puts tests into or out of the active group for this run only; the stored groups stay.
    void ForceTests(const std::vector<E_TEST>* activate, const std::vector<E_TEST>* deactivate);
    void PrintTestStates() const;

    const std::vector<E_TEST>& activeTests() const { return _activeTests; }

    void Awake() override;

  private:
    bool Has(E_TEST test) const;

    std::vector<E_TEST> _activeTests;
};

// An image that shows one of two pictures by a feature test's group, chosen each time it is enabled.
class TestDependentImage : public engine::Component {
  public:
    const char* TypeName() const override { return "TestDependentImage"; }

    TestingManager::E_TEST test = TestingManager::E_TEST::WRENNA_ART;
    std::string activeSprite;
    std::string inactiveSprite;

    void Awake() override;
    void OnEnable() override;

  private:
    engine::Ref<engine::Image> _image;
};

} // namespace pitlane::services
