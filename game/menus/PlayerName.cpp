/*
 * Cleans, stores and shows the player's name. Typed, stored and signed-in names all pass through
 * CleanName, and the stored preference is the state the label and the input field share. A stored
 * name that differs from the default counts as chosen and is kept; while it is still the default,
 * the label looks for a signed-in name when enabled and then at intervals. The setter works
 * through the label when it has one and writes the preference itself otherwise.
 */
#include "game/menus/PlayerName.h"

#include "engine/platform/LeaderboardService.h"
#include "engine/ui/Utf8.h"
#include "game/core/ZeltPlayerPrefs.h"

namespace pitlane::menus {

using namespace pitlane::engine;
using game::ZeltPlayerPrefs;
namespace keys = game::keys;

namespace {
// Decodes one code point of valid UTF-8 at i and moves i past it.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    // The lead byte tells how many continuation bytes follow, each adding six bits. For E8 B5 9B,
    // two follow: 8, then 0x235, then 0x8D5B. i must be inside s on entry; the loop's bound keeps
    // a short sequence from reading past the end.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    ++i;
    for (int k = 0; k < extra && i < s.size(); ++k, ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return cp;
}

// Besides the control codes this covers line separators, zero-width characters, direction marks
// and the byte order mark, which would alter a label without being seen. Tab and newline count
// here and not as blanks, so "A", tab, "B" becomes "AB".
bool IsControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 ||
           (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
}

bool IsBlank(char32_t cp) {
    return cp == ' ' || cp == 0x3000 || cp == 0xA0;
}
} // namespace

std::string PlayerNameText::CleanName(std::string_view value) {
    const std::string valid = SanitizeUtf8(value);
    std::string kept;
    std::string pendingBlanks;
    for (size_t i = 0; i < valid.size();) {
        const size_t start = i;
        const char32_t cp = NextCodePoint(valid, i);
        if (IsControl(cp)) continue;
        const std::string_view piece(valid.data() + start, i - start);
        if (IsBlank(cp)) {
            // Blanks wait until a visible character follows. Leading ones are dropped because kept
            // is still empty, and trailing ones are never added: "  A  B " gives "A  B".
            if (!kept.empty()) pendingBlanks.append(piece);
            continue;
        }
        kept += pendingBlanks;
        pendingBlanks.clear();
        kept.append(piece);
    }
    // Cut only after trimming, so leading blanks do not use up any of the allowed length.
    std::string cut = Utf8Prefix(kept, MAX_LENGTH);
    // A cut may leave a blank at the end.
    while (!cut.empty() && cut.back() == ' ')
        cut.pop_back();
    return cut;
}

std::string PlayerNameText::StoredName() {
    // Cleaned on reading too, so a stored text that has nothing visible in it counts as no name.
    const std::string stored = CleanName(ZeltPlayerPrefs::GetString(keys::PLAYER_NAME, DEFAULT_NAME));
    return stored.empty() ? DEFAULT_NAME : stored;
}

std::string PlayerNameText::SignedInName() {
    const std::optional<LeaderboardService::UserProfile> user = LeaderboardService::Current().LocalUser();
    return user ? CleanName(user->userName) : std::string();
}

void PlayerNameText::Show(const std::string& name) {
    if (Text* label = text.Get()) label->SetText(name);
}

void PlayerNameText::OnEnable() {
    std::string name = StoredName();
    // A signed-in name replaces only the default, never a name the player has chosen.
    if (name == defaultName) {
        const std::string signedIn = SignedInName();
        if (!signedIn.empty()) name = signedIn;
    }
    Show(name);
    ZeltPlayerPrefs::SetString(keys::PLAYER_NAME, name);
}

void PlayerNameText::Start() {
    StartRoutine(WaitForSignIn());
}

Routine PlayerNameText::WaitForSignIn() {
    while (true) {
        co_await Wait::Seconds(SIGN_IN_CHECK_SECONDS);
        // Read again on each round, so a name typed during the wait ends the routine and is not
        // overwritten by a later sign-in.
        if (StoredName() != defaultName) co_return;
        const std::string signedIn = SignedInName();
        if (!signedIn.empty()) {
            Show(signedIn);
            ZeltPlayerPrefs::SetString(keys::PLAYER_NAME, signedIn);
            co_return;
        }
    }
}

void PlayerNameText::UpdateName(std::string_view value) {
    std::string name = CleanName(value);
    if (name.empty()) name = ResetName();
    Show(name);
    ZeltPlayerPrefs::SetString(keys::PLAYER_NAME, name);
}

std::string PlayerNameText::ResetName() {
    std::string name = SignedInName();
    if (name.empty()) name = defaultName;
    ZeltPlayerPrefs::SetString(keys::PLAYER_NAME, name);
    Show(name);
    return name;
}

void PlayerNameSetter::Awake() {
    if (InputField* field = input.Get()) {
        field->SetCharacterLimit(static_cast<int>(PlayerNameText::MAX_LENGTH));
        // The listener holds a Ref and looks the setter up at each call, so it does nothing once
        // the setter is gone.
        Ref<PlayerNameSetter> self(this);
        field->onEndEdit.AddListener([self](const std::string& value) {
            if (PlayerNameSetter* setter = self.Get()) setter->ValidateName(value);
        });
    }
}

void PlayerNameSetter::OnEnable() {
    if (InputField* field = input.Get())
        field->SetTextWithoutNotify(ZeltPlayerPrefs::GetString(keys::PLAYER_NAME, ""));
}

void PlayerNameSetter::ValidateName(const std::string& value) {
    const std::string name = PlayerNameText::CleanName(value);
    std::string shown;
    if (name.empty()) {
        if (PlayerNameText* label = playerNameText.Get()) {
            shown = label->ResetName();
        } else {
            // Without a label the same fallback is done here: the signed-in name first, then the
            // built-in default.
            shown = PlayerNameText::SignedInName();
            if (shown.empty()) shown = PlayerNameText::DEFAULT_NAME;
            ZeltPlayerPrefs::SetString(keys::PLAYER_NAME, shown);
        }
    } else {
        if (PlayerNameText* label = playerNameText.Get())
            label->UpdateName(name);
        else
            ZeltPlayerPrefs::SetString(keys::PLAYER_NAME, name);
        shown = name;
    }
    // The field gets the cleaned or replaced name, so it shows what was stored and not what was
    // typed.
    if (InputField* field = input.Get()) field->SetTextWithoutNotify(shown);
}

} // namespace pitlane::menus
