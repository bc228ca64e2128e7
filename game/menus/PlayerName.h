#pragma once
// The player's display name, stored under "playerName": PlayerNameText shows it (the racer's default
// name until the player or the signed-in leaderboard player gives one), PlayerNameSetter edits it in a
// text field. A name is cleaned before it is stored or shown: control characters go, blanks at either
// end go, and it is cut to MAX_LENGTH characters; a name that ends up empty restores the default.

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/ui/Ui.h"

#include <string>
#include <string_view>

namespace pitlane::menus {

class PlayerNameText : public engine::Component {
  public:
    static constexpr const char* DEFAULT_NAME = "赛车手";
    static constexpr size_t MAX_LENGTH = 16; // characters (code points)
    static constexpr float SIGN_IN_CHECK_SECONDS = 10;

    const char* TypeName() const override { return "PlayerNameText"; }

    // ---- scene data ----
    engine::Ref<engine::Text> text;
    std::string defaultName = DEFAULT_NAME;

    // Shows and stores a name (cleaned; an empty result restores the default).
    void UpdateName(std::string_view value);
    // The signed-in player's name when there is one, else the default; stored and returned.
    std::string ResetName();

    // The stored name, the default when none is stored.
    static std::string StoredName();
    // The name as it may be stored: valid UTF-8 without control characters, trimmed, at most MAX_LENGTH
    // characters; empty when nothing is left.
    static std::string CleanName(std::string_view value);
    // The signed-in leaderboard player's name, cleaned; empty when nobody (or no name) is signed in.
    static std::string SignedInName();

    void OnEnable() override;
    void Start() override;

  private:
    void Show(const std::string& name);
    engine::Routine WaitForSignIn();
};

class PlayerNameSetter : public engine::Component {
  public:
    const char* TypeName() const override { return "PlayerNameSetter"; }

    // ---- scene data ----
    engine::Ref<engine::InputField> input;
    engine::Ref<PlayerNameText> playerNameText;

    // The end of editing: a name left after cleaning is stored, an empty one is replaced by ResetName.
    void ValidateName(const std::string& value);

    void Awake() override;
    void OnEnable() override;
};

} // namespace pitlane::menus
