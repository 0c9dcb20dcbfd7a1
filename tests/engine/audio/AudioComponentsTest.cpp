/*
 * Runs audio sources and listeners as components inside a headless engine, stepping frames of 0.02
 * s and checking both the reported play state and the sound that was mixed. SetUp installs an
 * AudioDevice over a null backend and keeps a raw pointer to that backend, through which Heard()
 * reads the captured samples. Sources come from the speaker template or are built in code, and the
 * last test restarts the engine to see that sources still play.
 */
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class AudioComponents : public support::HeadlessEngineTest {
protected:
    AudioComponents() : HeadlessEngineTest({.assetRoot = support::FixturesDir("audio"), .frameDt = 1.0f / 50.0f}) {}

    void SetUp() override {
        HeadlessEngineTest::SetUp();
        auto backend = std::make_unique<NullAudioBackend>(8);
        // Taken before the move below: the device then owns the backend, and this pointer just
        // observes it.
        mixer = backend.get();
        AudioSystem::Install(std::make_unique<AudioDevice>(std::move(backend)));
        mixer->SetCapture(true);
    }
    // Energy per channel of what was heard since the last call.
    std::pair<double, double> Heard() {
        double l = 0, r = 0;
        const auto& s = mixer->Captured();
        // Samples are interleaved left, right. Testing i + 1 keeps the pair in bounds and copes
        // with an empty capture, where size() - 1 would wrap.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            l += s[i] * s[i];
            r += s[i + 1] * s[i + 1];
        }
        // Restarts the capture once the sums are done, since s refers to the mixer's own buffer.
        // Samples left over from an earlier reading would upset the left/right ratio in
        // ListenerFollowsItsTransform.
        mixer->SetCapture(true);
        return {l, r};
    }

    NullAudioBackend* mixer = nullptr;
};

TEST_F(AudioComponents, TemplateSourcePlaysOnAwakeForTheClipLengthAndSharesTheClip) {
    GameObject* speakerTemplate = AssetDatabase::Get().LoadTemplate("templates/speaker.json");
    GameObject* a = Instantiate(speakerTemplate);
    GameObject* b = Instantiate(speakerTemplate);
    auto* sa = a->GetComponent<AudioSource>();
    auto* sb = b->GetComponent<AudioSource>();
    ASSERT_TRUE(sa && sb);
    ASSERT_TRUE(sa->clip);
    EXPECT_EQ(sa->clip, sb->clip);  // synthesised once
    EXPECT_EQ(sa->clip->Name(), "sounds/beep.json");
    EXPECT_FLOAT_EQ(sa->clip->Length(), 0.3f);
    EXPECT_EQ(sa->priority, 10);
    EXPECT_TRUE(sa->isPlaying());

    Step(15);  // 0.3 s: the start frame plus 0.28 s of play
    EXPECT_TRUE(sa->isPlaying());
    // Two more frames bring the sound to 16 * 0.02 = 0.32 s, clearly past its 0.3 s. A single
    // frame would land on 0.30 exactly, where rounding decides.
    Step(2);
    EXPECT_FALSE(sa->isPlaying());
    EXPECT_FALSE(sb->isPlaying());
}

TEST_F(AudioComponents, DeactivationStopsAndReactivationReplays) {
    GameObject* speaker = Instantiate(AssetDatabase::Get().LoadTemplate("templates/speaker.json"));
    auto* source = speaker->GetComponent<AudioSource>();
    // Moves playback off zero, so that time() == 0 after reactivation proves a restart and not a
    // resume.
    Step(3);
    ASSERT_TRUE(source->isPlaying());
    speaker->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    speaker->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);

    // A looping source set from code keeps going; Stop ends it.
    source->loop = true;
    // 40 frames are 0.8 s, more than two passes of the 0.3 s clip, so a source that ignored loop
    // would have ended.
    Step(40);
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioComponents, ListenerFollowsItsTransform) {
    GameObject* camera = GameObject::Create("Camera");
    camera->AddComponent<AudioListener>();
    GameObject* speaker = GameObject::Create("Speaker");
    auto* source = speaker->AddComponent<AudioSource>();
    source->clip = AssetDatabase::Get().Load<AudioClip>("sounds/beep.json");
    // Fully spatial; with a blend of 0 the position would not pan the sound and both channels
    // would match.
    source->spatialBlend = 1;
    source->loop = true;
    speaker->transform()->SetPosition({10, 0, 0});
    source->Play();

    Step(2);
    auto [left, right] = Heard();
    EXPECT_EQ(left, 0.0);  // camera looks along +Z: the speaker is hard right
    EXPECT_GT(right, 1.0);

    // Turn the camera to face the speaker: centred.
    camera->transform()->SetRotation(math::Euler(0, 90, 0));
    // The yaw of 90 degrees turns the view from +Z to +X, where the speaker stands. The Heard()
    // call above already dropped the sound from before the turn.
    Step(2);
    std::tie(left, right) = Heard();
    EXPECT_GT(left, 1.0);
    EXPECT_NEAR(left / right, 1.0, 1e-6);
}

TEST_F(AudioComponents, MissingClipInATemplateNamesTheFile) {
    try {
        AssetDatabase::Get().LoadTemplate("templates/bad_clip.json");
        ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.json"), std::string::npos) << e.what();
    }
}

TEST_F(AudioComponents, SourcesWorkWithoutAnInstalledSystemAfterShutdown) {
    // SetUp's device goes with the systems, so this test judges by isPlaying() and leaves mixer
    // and Heard() alone. AudioSystem::Install is not called again after Init.
    Engine::Get().Shutdown();  // removes every system
    EngineSettings s;
    s.assetRoot = ROOKMARCH_FIXTURES_DIR "/audio";
    s.fixedClock = true;
    Engine::Get().Init(s);
    Engine::Get().scenes().CreateEmptyScene("again");
    GameObject* speaker = Instantiate(AssetDatabase::Get().LoadTemplate("templates/speaker.json"));
    auto* source = speaker->GetComponent<AudioSource>();
    EXPECT_TRUE(source->isPlaying());
    Step(20);
    EXPECT_FALSE(source->isPlaying());  // the system is back in the frame and timing the sound
}

}  // namespace
}  // namespace engine
