// The ads facade against the real local network, its thread included.
#include "tests/game/ads/AdsTestFixture.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/support/WebSkips.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>

namespace adstest {
namespace {

// Notes which thread raised each event, and the events' names in order.
class EventLog final : public IAdsEvents {
public:
    // Returns a copy made under the lock, so the test can compare it while the network's thread
    // may still be adding names.
    std::vector<std::string> Names() const {
        std::lock_guard lock(mutex_);
        return names_;
    }
    // An empty log gives false, so a run in which no event arrived cannot pass as one whose events
    // all came from another thread.
    bool AllOffThread(std::thread::id main) const {
        std::lock_guard lock(mutex_);
        return std::none_of(threads_.begin(), threads_.end(), [&](auto id) { return id == main; }) && !threads_.empty();
    }
    void OnRewardedVideoAvailabilityChanged(bool a) override { Note(a ? "video-available" : "video-unavailable"); }
    void OnRewardedVideoAdOpened(AdTicket) override { Note("video-opened"); }
    void OnRewardedVideoAdRewarded(const AdPlacementInfo&) override { Note("video-rewarded"); }
    void OnRewardedVideoAdClosed(AdTicket) override { Note("video-closed"); }
    void OnRewardedVideoAdShowFailed(AdTicket, const AdError&) override { Note("video-show-failed"); }
    void OnInterstitialAdReady() override { Note("interstitial-ready"); }
    void OnInterstitialAdLoadFailed(const AdError&) override { Note("interstitial-load-failed"); }
    void OnInterstitialAdClosed(AdTicket) override { Note("interstitial-closed"); }
    void OnBannerAdLoaded() override { Note("banner-loaded"); }

private:
    // Each handler above ends here, on whatever thread raised the event. Name and thread id go in
    // under one lock, so the two vectors stay the same length and one index means the same event
    // in both.
    void Note(const char* name) {
        std::lock_guard lock(mutex_);
        names_.push_back(name);
        threads_.push_back(std::this_thread::get_id());
    }
    // Mutable because the const readers have to lock it too.
    mutable std::mutex mutex_;
    std::vector<std::string> names_;
    std::vector<std::thread::id> threads_;
};

// Checks the start-up calls first, then steps past one latency at a time and sees the formats
// become ready one by one.
TEST_F(AdsFixture, FirstFrameStartsTheNetworkInOrderAndAdsLoadOnItsThreadWithTheirLatency) {
    // The last check wants a thread other than this one, which a build without threads cannot
    // give.
    ROOKMARCH_SKIP_WITHOUT_THREADS();
    Start();
    auto log = std::make_shared<EventLog>();
    // Added before any load has had time to finish, so the log hears all three.
    ads_->network().AddEvents(log);
    Step();
    // The registered facade is the one the screens reach.
    EXPECT_EQ(&rookmarch::managers::IAdsFacade::Current(), static_cast<rookmarch::managers::IAdsFacade*>(manager_));
    // Comparing the whole list fixes the order and also rules out any further call. Nothing here
    // loads a rewarded video, yet one becomes available below without being asked for.
    EXPECT_EQ(recorder_->Calls(), (std::vector<std::string>{"AddEvents", "ValidateIntegration",
                                                            "Init(rookmarch-test,rewardedvideo,interstitial,banner)",
                                                            "LoadBanner(standard,bottom)", "LoadInterstitial"}));
    EXPECT_FALSE(ads_->network().IsInterstitialReady());
    EXPECT_FALSE(ads_->network().IsRewardedVideoAvailable());
    EXPECT_FALSE(Screen()->IsBannerVisible());

    // Latencies: banner 0.5 s, interstitial 1.0 s, rewarded video 1.5 s.
    StepSeconds(0.6f);
    // The checks fall at about 0.6, 1.1 and 1.6 s, each 0.1 s past one latency and well short of
    // the next, so each finds exactly one more format ready.
    EXPECT_TRUE(Screen()->IsBannerVisible());
    EXPECT_FALSE(ads_->network().IsInterstitialReady());
    StepSeconds(0.5f);
    EXPECT_TRUE(ads_->network().IsInterstitialReady());
    EXPECT_FALSE(ads_->network().IsRewardedVideoAvailable());
    StepSeconds(0.5f);
    EXPECT_TRUE(ads_->network().IsRewardedVideoAvailable());
    // The full list also shows that nothing was reported twice and that no load failed.
    EXPECT_EQ(log->Names(), (std::vector<std::string>{"banner-loaded", "interstitial-ready", "video-available"}));
    EXPECT_TRUE(log->AllOffThread(std::this_thread::get_id()));
}

TEST_F(AdsFixture, BannerIsRequestedOncePerAppStartAcrossSceneLoads) {
    Start();
    StepSeconds(1.0f);
    // Creates another scene after the banner is up. The count below stays at 1 and the banner
    // stays visible, so the request belongs to the app's start and not to a scene.
    engine::Engine::Get().scenes().CreateEmptyScene("next");
    StepSeconds(1.0f);
    EXPECT_EQ(recorder_->Count("LoadBanner(standard,bottom)"), 1);
    EXPECT_TRUE(Screen()->IsBannerVisible());
    manager_->DestroyBanner();
    Step(2);
    EXPECT_FALSE(Screen()->IsBannerVisible());
}

TEST_F(AdsFixture, RewardedVideoWithNoneAvailableRunsTheFailCallbackInsideTheCallAndStoresNothing) {
    Start();
    Step();  // started, nothing loaded yet
    int paid = 0, failed = 0;
    manager_->ShowRewardedVideo([&] { ++paid; }, [&] { ++failed; });
    // Checked with no frame stepped since the call, so the callback can only have run inside it.
    EXPECT_EQ(failed, 1);
    // A callback left here could be paid by some later video that this caller never asked for.
    EXPECT_FALSE(manager_->rewardedVideoCallback.HasValue());
    EXPECT_EQ(recorder_->Count("ShowRewardedVideo"), 0);
    // Without a fail callback nothing happens at all.
    manager_->ShowRewardedVideo([&] { ++paid; });
    // Gives a delayed callback a second to show itself before the counts are read.
    StepSeconds(1.0f);
    EXPECT_EQ(paid, 0);
    EXPECT_FALSE(manager_->IsShowingAd());
}

TEST_F(AdsFixture, WatchedVideoPaysOnceInALaterFrameOnTheMainThread) {
    Start();
    ASSERT_TRUE(WaitForVideo());
    // The size counts the payments and the element keeps the thread, so one vector serves both
    // checks.
    std::vector<std::thread::id> paidOn;
    int paidFrame = -1;
    manager_->ShowRewardedVideo([&] {
        paidOn.push_back(std::this_thread::get_id());
        paidFrame = engine::Time::frameCount();
    });
    ASSERT_TRUE(WaitForAdOnScreen());
    EXPECT_EQ(Screen()->showingFormat(), AdFormat::RewardedVideo);
    EXPECT_TRUE(manager_->IsShowingAd());
    // More than 4 s are left just after the ad appears, and the 5.1 s below are enough to bring
    // the countdown to exactly 0.
    EXPECT_GT(Screen()->secondsToReward(), 4.0f);
    StepSeconds(5.1f);
    EXPECT_EQ(Screen()->secondsToReward(), 0.0f);
    ASSERT_TRUE(TapClose());
    // Read after the tap and before any further frame. If the tap ended in frame 400, the callback
    // has to report 401 or later, and Step(3) gives it three frames to do so.
    const int closedFrame = engine::Time::frameCount();
    Step(3);
    ASSERT_EQ(paidOn.size(), 1u);
    EXPECT_EQ(paidOn[0], std::this_thread::get_id());
    EXPECT_GT(paidFrame, closedFrame);
    EXPECT_FALSE(Screen()->IsShowing());
    EXPECT_FALSE(manager_->IsShowingAd());
    // A repeated reward or close event would have time to pay a second time here.
    StepSeconds(3.0f);
    EXPECT_EQ(paidOn.size(), 1u);
}

TEST_F(AdsFixture, TwoVideosInARowTheFirstClosedEarlyOnlyTheSecondCanEverPay) {
    Start();
    ASSERT_TRUE(WaitForVideo());
    int first = 0, second = 0;
    manager_->ShowRewardedVideo([&] { ++first; });
    ASSERT_TRUE(WaitForAdOnScreen());
    StepSeconds(1.0f);
    ASSERT_TRUE(TapClose());  // before the countdown: no pay
    StepSeconds(0.5f);
    EXPECT_FALSE(Screen()->IsShowing());
    EXPECT_TRUE(manager_->rewardedVideoCallback.HasValue());  // kept until the next show replaces it

    // The first show used up the loaded video, so the second has to wait for another.
    ASSERT_TRUE(WaitForVideo());
    manager_->ShowRewardedVideo([&] { ++second; });
    ASSERT_TRUE(WaitForAdOnScreen());
    StepSeconds(5.2f);
    ASSERT_TRUE(TapClose());
    StepSeconds(2.0f);
    // The first callback was still stored after its ad closed, so this shows that the second
    // video's reward did not reach it.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // Paying takes the callback out of the slot, unlike the early close above, which left it
    // there.
    EXPECT_FALSE(manager_->rewardedVideoCallback.HasValue());
}

TEST_F(AdsFixture, ContinueWithNoInterstitialReadyPaysInTheSameCallThenRequestsOne) {
    Start();
    Step();
    // Drops the start-up calls, which already hold one LoadInterstitial; with it the check inside
    // the callback would count 1.
    recorder_->Clear();
    int paid = 0;
    manager_->ShowInterstitial([&] {
        ++paid;
        EXPECT_EQ(recorder_->Count("LoadInterstitial"), 0);  // requested only afterwards
    });
    EXPECT_EQ(paid, 1);
    // The list holds no ShowInterstitial: with nothing ready the network is not asked to show,
    // only to load.
    EXPECT_EQ(recorder_->Calls(), std::vector<std::string>{"LoadInterstitial"});
    EXPECT_FALSE(manager_->interstitialCallback.HasValue());
}

TEST_F(AdsFixture, InterstitialShownAndClosedContinuesOnceInALaterFrameAndLoadsTheNext) {
    Start();
    ASSERT_TRUE(WaitForInterstitial());
    recorder_->Clear();
    int paid = 0;
    manager_->ShowInterstitial([&] { ++paid; });
    // An ad is ready this time, so the continuation has to wait for its close instead of running
    // inside the call.
    EXPECT_EQ(paid, 0);
    ASSERT_TRUE(WaitForAdOnScreen());
    EXPECT_EQ(Screen()->showingFormat(), AdFormat::Interstitial);
    EXPECT_EQ(Screen()->closeButton(), nullptr);  // the close button comes after a delay
    ASSERT_TRUE(StepUntil([&] { return Screen()->closeButton() != nullptr; }, 3.0f));
    // The touch is fed by hand instead of through TapClose() because the test counts single
    // frames: one for the press, one for the release, and one more in which the continuation may
    // run.
    const engine::Vec2 at = Screen()->closeButton()->GetComponent<engine::RectTransform>()->ScreenRect().center();
    engine::Input::FeedTouchDown(0, at);
    Step();
    engine::Input::FeedTouchUp(0, at);
    Step();  // the click, the close and the network's closed event all happen in this frame
    // The closed event has been raised by now, but the continuation is held over to the next
    // frame.
    EXPECT_EQ(paid, 0);
    Step();
    EXPECT_EQ(paid, 1);
    // Longer than the interstitial's 1.0 s latency, so the one requested after the close is ready
    // at the end. It also leaves time for a second continuation to show up.
    StepSeconds(1.5f);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(recorder_->Calls(), (std::vector<std::string>{"ShowInterstitial", "LoadInterstitial"}));
    EXPECT_TRUE(ads_->network().IsInterstitialReady());
}

TEST_F(AdsFixture, InterstitialClosedWithNoStoredContinuationRequestsNoNewOne) {
    Start();
    ASSERT_TRUE(WaitForInterstitial());
    recorder_->Clear();
    // The ad shows as usual, but its close finds no continuation to run, and no load follows. The
    // wait of 2 s below is twice the load latency, so a request would have been both recorded and
    // finished.
    manager_->ShowInterstitial(nullptr);
    ASSERT_TRUE(WaitForAdOnScreen());
    ASSERT_TRUE(StepUntil([&] { return Screen()->closeButton() != nullptr; }, 3.0f));
    ASSERT_TRUE(TapClose());
    StepSeconds(2.0f);
    EXPECT_EQ(recorder_->Calls(), std::vector<std::string>{"ShowInterstitial"});
    EXPECT_FALSE(ads_->network().IsInterstitialReady());
}

TEST_F(AdsFixture, AnAdOnScreenTakesEveryPointerFromTheGameBehindIt) {
    Start();
    // A full-screen touch field behind the ad, like the game's play area.
    struct Field : engine::Behaviour, engine::IPointerDownHandler {
        int downs = 0;
        void OnPointerDown(const engine::PointerEventData&) override { ++downs; }
    };
    Field* field = engine::GameObject::Create("Field")->AddComponent<Field>();
    ASSERT_TRUE(WaitForVideo());
    // The control: without an ad the field does get this tap, so a count that stays at 1 later is
    // the ad's doing and not a tap that misses the field.
    Tap({270, 500});
    EXPECT_EQ(field->downs, 1);
    manager_->ShowRewardedVideo([] {});
    ASSERT_TRUE(WaitForAdOnScreen());
    Tap({270, 500});
    // A second spot, to show that the ad covers more than the place tapped before.
    Tap({100, 100});
    EXPECT_EQ(field->downs, 1);
}

// One network mode and what a test should find in it. The two flags are expectations only; the
// network is given nothing but the mode.
struct ModeCase {
    const char* name;
    LocalAdMode mode;
    bool videoAvailable;  // after the loads
    bool interstitialOnScreen;
};

class AdsModeTest : public AdsFixture, public ::testing::WithParamInterface<ModeCase> {};

// In no mode but "available" does a video pay; nothing hangs and the asking screen stays usable.
TEST_P(AdsModeTest, NoVideoPaysAndNothingHangs) {
    const ModeCase& c = GetParam();
    LocalAdNetworkSettings s;
    s.mode = c.mode;
    Start(s);
    // Past all three load latencies, the longest being 1.5 s, so a format missing now stays
    // missing because of the mode.
    StepSeconds(2.0f);
    EXPECT_EQ(ads_->network().IsRewardedVideoAvailable(), c.videoAvailable);
    // The modes that fail a show or close it early still load a banner; only "none" goes without.
    EXPECT_EQ(Screen()->IsBannerVisible(), c.mode != LocalAdMode::None);

    int paid = 0, failed = 0;
    manager_->ShowRewardedVideo([&] { ++paid; }, [&] { ++failed; });
    // Read before any frame is stepped, so it counts only a refusal inside the call. With
    // "failshow" a video is available, the show is accepted, and 0 is expected here.
    EXPECT_EQ(failed, c.videoAvailable ? 0 : 1);
    // A viewer who waits for the reward (close-early closes before it anyway).
    StepSeconds(6.0f);
    // The result is ignored on purpose: by now there may be no ad left to close.
    TapClose();
    StepSeconds(1.0f);
    EXPECT_EQ(paid, 0);
    EXPECT_FALSE(Screen()->IsShowing());
    EXPECT_FALSE(manager_->IsShowingAd());

    int continued = 0;
    manager_->ShowInterstitial([&] { ++continued; });
    // A failed show answers in a later frame, so the check cannot come straight after the call.
    Step(2);
    EXPECT_EQ(Screen()->IsShowing(), c.interstitialOnScreen);
    if (c.interstitialOnScreen) {
        // Leaves time for the close button, which an interstitial shows only after a delay.
        StepSeconds(2.5f);
        ASSERT_TRUE(TapClose());
        Step(2);
        EXPECT_EQ(continued, 1);
    } else {
        // No fill pays at once, a failed show in a later frame: the reward is never lost.
        EXPECT_EQ(continued, 1);
        EXPECT_FALSE(manager_->IsShowingAd());
    }
}

// The last argument turns each case's name into the end of its test name, as in
// NoVideoPaysAndNothingHangs/closeearly. GoogleTest accepts only letters, digits and underscores
// there, and each name must be unique.
INSTANTIATE_TEST_SUITE_P(Modes, AdsModeTest,
                         ::testing::Values(ModeCase{"none", LocalAdMode::None, false, false},
                                           ModeCase{"failshow", LocalAdMode::FailShow, true, false},
                                           ModeCase{"closeearly", LocalAdMode::CloseEarly, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsFixture, PauseHoldsTheLoadsAndTheCountdown) {
    Start();
    Step();
    engine::Engine::Get().SetApplicationPaused(true);
    EXPECT_EQ(recorder_->Calls().back(), "Pause(true)");
    // Twice the video's 1.5 s latency. Had the loads gone on during the pause, a video would be
    // available now.
    StepSeconds(3.0f);
    EXPECT_FALSE(ads_->network().IsRewardedVideoAvailable());
    engine::Engine::Get().SetApplicationPaused(false);
    EXPECT_EQ(recorder_->Calls().back(), "Pause(false)");
    ASSERT_TRUE(WaitForVideo());

    manager_->ShowRewardedVideo([] {});
    ASSERT_TRUE(WaitForAdOnScreen());
    StepSeconds(1.0f);
    const float left = Screen()->secondsToReward();
    engine::Engine::Get().SetApplicationPaused(true);
    StepSeconds(3.0f);
    // The paused frames are stepped like any others, yet 3 s of them take nothing off the
    // countdown. The second after the resume does, so it was held and not ended.
    EXPECT_FLOAT_EQ(Screen()->secondsToReward(), left);
    engine::Engine::Get().SetApplicationPaused(false);
    StepSeconds(1.0f);
    EXPECT_LT(Screen()->secondsToReward(), left);
}

TEST_F(AdsFixture, EmptyApplicationKeyKeepsTheNetworkOffAndEveryAdAbsent) {
    // Has to exist before Start() to catch what is logged during start-up.
    engine::LogCapture capture;
    Start({}, "");
    StepSeconds(2.0f);
    // Exactly one message over two seconds of frames, so it is not repeated in each of them.
    EXPECT_EQ(capture.Count("no application key"), 1);
    EXPECT_FALSE(ads_->network().IsRewardedVideoAvailable());
    EXPECT_FALSE(Screen()->IsBannerVisible());
    int paid = 0;
    manager_->ShowInterstitial([&] { ++paid; });
    // The player's way on does not depend on the network: the continuation still runs, inside the
    // call.
    EXPECT_EQ(paid, 1);
}

// A handler stuck on the network's thread: the frame stops waiting for the network, the show
// that got no answer fails after 10 s, and the late answer pays nothing.
TEST_F(AdsFixture, NetworkThatStopsAnsweringNeverHoldsTheGameAndTheLateAnswerPaysNothing) {
    ROOKMARCH_SKIP_WITHOUT_THREADS();
    struct Stall final : IAdsEvents {
        std::mutex m;
        std::condition_variable cv;
        // Both flags are read on the network's thread and set on the test's, so they are touched
        // only under m.
        bool armed = false, released = false;
        void OnRewardedVideoAvailabilityChanged(bool available) override {
            // Only the change to "unavailable" can block, and only once armed, so the loads before
            // the show pass through undisturbed.
            if (available) return;
            std::unique_lock lock(m);
            if (!armed) return;
            // Waiting on the flag, not on the bare signal, covers a spurious wake-up and a
            // Release() that comes before the wait.
            cv.wait(lock, [&] { return released; });
        }
        void Release() {
            std::lock_guard lock(m);
            released = true;
            cv.notify_all();
        }
    };
    engine::LogCapture capture;
    LocalAdNetworkSettings s;
    s.lockstepWaitLimit = 0.2f;
    Start(s);
    auto stall = std::make_shared<Stall>();
    ads_->network().AddEvents(stall);
    // The video has to be loaded before the handler is armed. Showing it then makes the network
    // report that none is available, and that event is the one that gets stuck.
    ASSERT_TRUE(WaitForVideo());
    {
        std::lock_guard lock(stall->m);
        stall->armed = true;
    }
    int paid = 0;
    manager_->ShowRewardedVideo([&] { ++paid; });
    Step();  // this frame waits 0.2 s for the network, then goes on
    EXPECT_TRUE(ads_->network().IsHung());
    EXPECT_EQ(capture.Count("did not answer"), 1);
    // No answer is not yet a failure: the show still counts as running until its own timeout.
    EXPECT_TRUE(manager_->IsShowingAd());
    StepSeconds(AdsManager::kShowAnswerTimeout + 0.5f);
    EXPECT_FALSE(manager_->IsShowingAd());
    // The timeout also drops the stored callback, which is why the ad that appears later has
    // nothing to pay.
    EXPECT_FALSE(manager_->rewardedVideoCallback.HasValue());
    EXPECT_EQ(capture.Count("treated as failed"), 1);

    // The network comes back: its ad shows after all, is watched to the end, and pays nothing.
    stall->Release();
    ASSERT_TRUE(StepUntil([&] { return Screen()->IsShowing(); }, 2.0f));
    StepSeconds(5.2f);
    ASSERT_TRUE(TapClose());
    // Stepping frames no longer waits for the network's thread, so real time has to pass for its
    // events to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // no lockstep any more
    StepSeconds(1.0f);
    EXPECT_EQ(paid, 0);
}

// Continuations stored and taken from two threads at once: each is taken at most once and only
// by its own show.
TEST(AdContinuationTest, ConcurrentTakesHandEachContinuationOverAtMostOnceAndOnlyToItsShow) {
    ROOKMARCH_SKIP_WITHOUT_THREADS();
    constexpr AdTicket kShows = 2000;
    AdContinuation slot;
    // Only the taking thread runs callbacks, so these two are its own.
    std::vector<int> ranFor(kShows + 1, 0);
    AdTicket ranTicket = 0;
    std::atomic<int> wrong{0};
    std::atomic<AdTicket> current{0};
    std::thread taker([&] {
        for (AdTicket t = 1; t <= kShows; ++t) {
            while (current.load() < t) std::this_thread::yield();
            // For t = 1 this asks for ticket 0, which was never stored. In each round it must also
            // leave the continuation of show t in place for the next line.
            if (auto cb = slot.Take(t - 1)) ++wrong;  // an old show's late event
            if (auto cb = slot.Take(t)) {
                cb();
                // The callback wrote its own ticket into ranTicket, so a mismatch means another
                // show's continuation was handed over.
                if (ranTicket != t) ++wrong;
                ++ranFor[t];
            }
            if (auto cb = slot.Take(t)) ++wrong;  // a second take finds nothing
        }
    });
    for (AdTicket t = 1; t <= kShows; ++t) {
        slot.Store(t, [&ranTicket, t] { ranTicket = t; });
        // Published only after Store(), so a taker that sees t finds its continuation in the slot.
        // The wait that follows keeps the next Store() from replacing one not yet taken.
        current.store(t);
        while (slot.ticket() == t) std::this_thread::yield();
    }
    taker.join();
    EXPECT_EQ(wrong.load(), 0);
    // Counts the elements that equal 1, so a show that ran twice and one that never ran both make
    // the total fall short of 2000.
    EXPECT_EQ(std::count(ranFor.begin() + 1, ranFor.end(), 1), static_cast<long>(kShows));
}

}  // namespace
}  // namespace adstest
