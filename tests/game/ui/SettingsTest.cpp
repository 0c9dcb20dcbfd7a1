#include "GameStartFixture.h"
#include "SoundProbe.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Moments.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/data/PrefsKeys.h"
#include "game/gameplay/GameplayManager.h"

#include <nlohmann/json.hpp>

#include <cmath>

using namespace rookmarch;

namespace {

constexpr const char* kPopup = "Canvas/PopupSetting";

class SettingsTest : public GameStartTest {
protected:
    void OpenSettings() {
        StartThroughLoading();
        ASSERT_EQ(ActiveScene(), "gameplay");
        Tap("Canvas/MainMenu/TopBar/SettingsButton");
        ASSERT_TRUE(Shown(kPopup));
    }
    // The int a key holds in prefs.json on disk, or -1 when the file does not have it.
    int SavedFlag(const char* key) const {
        // Parsed afresh on each call, so a check sees what the last tap wrote. The -1 keeps an
        // absent key apart from a stored 0.
        const nlohmann::json file = nlohmann::json::parse(PrefsFileText());
        const auto& values = file["values"];
        return values.contains(key) ? values[key]["int"].get<int>() : -1;
    }
};

TEST_F(SettingsTest, TheSwitchesFlipSoundAndVibrationInPrefsJson) {
    OpenSettings();
    // Gives the opening animation its frames; the moment is counted only once the popup is fully
    // open.
    Step(20);
    EXPECT_EQ(engine::Moments::Count("settings"), 1) << "marked when the popup has opened";
    // A fresh player has both on (an absent flag is on).
    EXPECT_TRUE(Shown("Canvas/PopupSetting/Panel/Sound/Switch/On"));
    EXPECT_TRUE(Shown("Canvas/PopupSetting/Panel/Vibration/Switch/On"));

    Tap("Canvas/PopupSetting/Panel/Sound/Switch");
    // Checked while the popup is still open: the flag must be saved by the tap itself, not on
    // closing.
    EXPECT_EQ(SavedFlag(managers::PrefsKeys::kSound), 0);
    EXPECT_FALSE(Shown("Canvas/PopupSetting/Panel/Sound/Switch/On"));
    EXPECT_FALSE(Data().IsOnSound());
    Tap("Canvas/PopupSetting/Panel/Vibration/Switch");
    EXPECT_EQ(SavedFlag(managers::PrefsKeys::kVibration), 0);
    EXPECT_FALSE(Shown("Canvas/PopupSetting/Panel/Vibration/Switch/On"));
    Tap("Canvas/PopupSetting/Panel/Sound/Switch");
    // Switching back on stores a 1; the key is not removed, which would read as -1 here.
    EXPECT_EQ(SavedFlag(managers::PrefsKeys::kSound), 1);
    EXPECT_TRUE(Shown("Canvas/PopupSetting/Panel/Sound/Switch/On"));
    EXPECT_EQ(SavedFlag(managers::PrefsKeys::kVibration), 0) << "one switch leaves the other alone";

    // Closing animates out, then hides the popup; opening again re-reads the flags.
    Tap("Canvas/PopupSetting/Panel/Close");
    Step(12);
    EXPECT_FALSE(Shown(kPopup));
    Tap("Canvas/MainMenu/TopBar/SettingsButton");
    // Sound was flipped twice and vibration once, so the reopened popup must show on and off.
    EXPECT_TRUE(Shown("Canvas/PopupSetting/Panel/Sound/Switch/On"));
    EXPECT_FALSE(Shown("Canvas/PopupSetting/Panel/Vibration/Switch/On"));
}

TEST_F(SettingsTest, ThePrivacyButtonOpensAPageSayingWhatIsKeptAndWhere) {
    OpenSettings();
    Step(20);
    Tap("Canvas/PopupSetting/Panel/Privacy");
    ASSERT_TRUE(Shown("Canvas/PopupSetting/PrivacyPage"));
    EXPECT_EQ(engine::Moments::Count("privacy"), 1);
    const std::string body = Find("Canvas/PopupSetting/PrivacyPage/Panel/Body")->GetComponent<engine::Text>()->text;
    for (const char* said : {"prefs.json", "analytics.jsonl", "Nothing is sent anywhere"})
        EXPECT_NE(body.find(said), std::string::npos) << said;
    // Where it is kept, said in words; the folder itself follows, smaller.
    const engine::GameObject* whereLine = Find("Canvas/PopupSetting/PrivacyPage/Panel/Where");
    const engine::GameObject* pathLine = Find("Canvas/PopupSetting/PrivacyPage/Panel/Path");
    ASSERT_TRUE(whereLine && pathLine) << "the page has a line in words and one with the folder";
    const engine::Text* where = whereLine->GetComponent<engine::Text>();
    const engine::Text* path = pathLine->GetComponent<engine::Text>();
    EXPECT_EQ(where->text, "Saved on this device, in this folder:");
    EXPECT_EQ(where->text.find('/'), std::string::npos) << "no raw path in the words a player reads";
    EXPECT_EQ(path->text, std::filesystem::absolute(dataDir_).lexically_normal().string());
    EXPECT_LT(path->fontSize, where->fontSize);
    EXPECT_TRUE(Shown("Canvas/PopupSetting/PrivacyPage/Panel/Path"));
    Tap("Canvas/PopupSetting/PrivacyPage/Panel/Ok");
    EXPECT_FALSE(Shown("Canvas/PopupSetting/PrivacyPage"));
    EXPECT_TRUE(Shown(kPopup));
}

TEST_F(SettingsTest, WhileTheSettingsAreOpenTheirBackdropTakesTheTouchesNotThePlayArea) {
    OpenSettings();
    // A tap on the dimmed game behind the popup starts no run.
    engine::Input::FeedTouchDown(0, {270, 120});
    Step();
    engine::Input::FeedTouchUp(0, {270, 120});
    Step();
    // The first touch to reach the play area clears this flag, so it still being true shows that
    // the backdrop took the touch.
    EXPECT_TRUE(managers::GameplayManager::MainMenu);
}

// Every press of a button answers with a click, except the press that turns the sound off.
TEST_F(SettingsTest, EveryButtonPressClicksThroughTheSoundSwitch) {
    OpenSettings();
    const managers::EffectManager& fx = *managers::EffectManager::Instance;
    EXPECT_EQ(SoundsInFlight(fx.uiClick), 1) << "the settings button";
    Tap("Canvas/PopupSetting/Panel/Vibration/Switch");
    EXPECT_EQ(SoundsInFlight(fx.uiClick), 2) << "the vibration switch";
    Tap("Canvas/PopupSetting/Panel/Sound/Switch");  // off
    EXPECT_EQ(SoundsInFlight(fx.uiClick), 2);
    Step(160);  // the clicks so far have ended
    ASSERT_EQ(SoundsInFlight(fx.uiClick), 0);
    Tap("Canvas/PopupSetting/Panel/Close");
    Step(12);
    Tap("Canvas/MainMenu/TopBar/SettingsButton");
    EXPECT_EQ(SoundsInFlight(fx.uiClick), 0) << "silent while the switch is off";
    Tap("Canvas/PopupSetting/Panel/Sound/Switch");  // on again: the switch confirms with a click
    EXPECT_EQ(SoundsInFlight(fx.uiClick), 1);
}

// The tune plays from the loading screen on, across the scene load, under the one-shot sounds;
// the switch fades it out and back in where it was.
TEST_F(SettingsTest, TheMusicLoopsUnderTheSoundSwitchAndResumesWhereItWas) {
    OpenSettings();
    const managers::EffectManager& fx = *managers::EffectManager::Instance;
    const engine::AudioSource* music = fx.musicSource.Get();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->loop);
    EXPECT_FLOAT_EQ(music->volume, fx.musicVolume);
    EXPECT_GT(fx.musicVolume, 0.1f);
    EXPECT_LT(fx.musicVolume, 0.5f);

    Tap("Canvas/PopupSetting/Panel/Sound/Switch");  // off
    Step(15);
    EXPECT_EQ(music->volume, 0.0f);
    EXPECT_TRUE(music->isPlaying()) << "silenced, not stopped";
    const float at = music->time();
    Tap("Canvas/PopupSetting/Panel/Sound/Switch");  // on
    Step(15);
    EXPECT_FLOAT_EQ(music->volume, fx.musicVolume);
    const float length = music->clip->Length();
    const float moved = std::fmod(music->time() - at + length, length);
    EXPECT_NEAR(moved, 17 * 0.02f, 0.03f) << "it went on from where it was";

    // Sent to the background the game is silent at once, and the tune waits where it was.
    const float before = music->time();
    engine::Engine::Get().SetApplicationPaused(true);
    EXPECT_TRUE(engine::AudioSystem::Installed()->device().IsPaused());
    Step(30);
    EXPECT_FLOAT_EQ(music->time(), before);
    engine::Engine::Get().SetApplicationPaused(false);
    Step(5);
    EXPECT_FALSE(engine::AudioSystem::Installed()->device().IsPaused());
    EXPECT_GT(music->time(), before);
}

}  // namespace
