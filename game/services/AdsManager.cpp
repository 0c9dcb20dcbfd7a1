#include "game/services/AdsManager.h"

#include "engine/core/Dispatcher.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

#include <utility>

namespace rookmarch::managers {

engine::Ref<AdsManager> AdsManager::Instance;

using services::AdTicket;

// The facade's handlers. They run on the network's thread, so they touch only what is safe
// there and outlives the facade: copies of the continuation slots (locked), the answer marks
// (atomic), the dispatcher, and the network while it still exists.
class AdsManager::Events final : public services::IAdsEvents {
public:
    Events(const AdsManager& owner, std::weak_ptr<services::IAdsService> service)
        : rewardedVideoCallback_(owner.rewardedVideoCallback),
          interstitialCallback_(owner.interstitialCallback),
          answers_(owner.answers_),
          service_(std::move(service)) {}

    void OnRewardedVideoAdOpened(AdTicket t) override { Answered(t); }
    void OnRewardedVideoAdClosed(AdTicket t) override { Finished(t); }
    void OnRewardedVideoAdShowFailed(AdTicket t, const services::AdError&) override { Finished(t); }
    void OnRewardedVideoAdRewarded(const services::AdPlacementInfo& info) override {
        if (auto callback = rewardedVideoCallback_.Take(info.ticket))
            engine::MainThreadDispatcher::Get().Post(std::move(callback));
    }

    void OnInterstitialAdOpened(AdTicket t) override { Answered(t); }
    void OnInterstitialAdShowSucceeded(AdTicket t) override { Answered(t); }
    // An interstitial that cannot be shown stands between the player and the reward like a
    // missing one: the continuation still runs (in a later frame), or the reward would be lost.
    void OnInterstitialAdShowFailed(AdTicket t, const services::AdError&) override {
        Finished(t);
        if (auto callback = interstitialCallback_.Take(t)) engine::MainThreadDispatcher::Get().Post(std::move(callback));
    }
    void OnInterstitialAdClosed(AdTicket t) override {
        Finished(t);
        auto callback = interstitialCallback_.Take(t);
        if (!callback) return;
        engine::MainThreadDispatcher::Get().Post(std::move(callback));
        if (auto service = service_.lock()) service->LoadInterstitial();
    }

private:
    void Answered(AdTicket t) { answers_->answered.store(t); }
    void Finished(AdTicket t) {
        answers_->answered.store(t);
        answers_->finished.store(t);
    }

    const services::AdContinuation rewardedVideoCallback_;
    const services::AdContinuation interstitialCallback_;
    const std::shared_ptr<Answers> answers_;
    const std::weak_ptr<services::IAdsService> service_;
};

void AdsManager::Awake() {
    if (!Instance) {
        Instance = this;
        IAdsFacade::SetCurrent(this);
    }
    engine::DontDestroyOnLoad(gameObject());
}

void AdsManager::OnEnable() {
    if (events_) return;  // subscribed once, on the first activation
    service_ = services::AdsService::Installed();
    if (!service_) return;
    events_ = std::make_shared<Events>(*this, service_);
    service_->AddEvents(events_);
}

void AdsManager::Start() {
    if (!service_) return;
    service_->ValidateIntegration();
    service_->Init(appKey, {"rewardedvideo", "interstitial", "banner"});
    ShowBanner();
    service_->LoadInterstitial();
}

void AdsManager::Update() {
    if (pendingKind_ == ShowKind::None) return;
    if (answers_->finished.load() == pendingTicket_) {
        pendingKind_ = ShowKind::None;
        return;
    }
    // A network that never answers must not hold the game: past the timeout the show has failed,
    // and its continuation goes, so a very late answer pays nothing.
    if (answers_->answered.load() == pendingTicket_) return;
    if (engine::Time::unscaledTime() - pendingSince_ < kShowAnswerTimeout) return;
    // A silent interstitial still lets the player have the reward; a silent video pays nothing.
    if (pendingKind_ == ShowKind::RewardedVideo)
        rewardedVideoCallback.Drop(pendingTicket_);
    else if (auto callback = interstitialCallback.Take(pendingTicket_))
        engine::MainThreadDispatcher::Get().Post(std::move(callback));
    engine::Log::Warn("ads: the {} got no answer from the ad network in {:.0f} s; treated as failed",
                      pendingKind_ == ShowKind::RewardedVideo ? "rewarded video" : "interstitial", kShowAnswerTimeout);
    pendingKind_ = ShowKind::None;
}

void AdsManager::OnApplicationPause(bool paused) {
    if (service_) service_->OnApplicationPause(paused);
}

void AdsManager::OnDestroy() {
    if (service_ && events_) service_->RemoveEvents(events_);
    events_.reset();
    if (Instance == this) {
        Instance.Reset();
        IAdsFacade::SetCurrent(nullptr);
    }
}

void AdsManager::BeginShow(ShowKind kind, AdTicket ticket) {
    pendingKind_ = kind;
    pendingTicket_ = ticket;
    pendingSince_ = engine::Time::unscaledTime();
}

void AdsManager::ShowRewardedVideo(Callback callback, Callback fail) {
    if (service_ && service_->IsRewardedVideoAvailable()) {
        const AdTicket ticket = nextTicket_++;
        rewardedVideoCallback.Store(ticket, std::move(callback));
        BeginShow(ShowKind::RewardedVideo, ticket);
        service_->ShowRewardedVideo(ticket);
        return;
    }
    if (fail) fail();
}

void AdsManager::ShowInterstitial(Callback callback) {
    if (service_ && service_->IsInterstitialReady()) {
        const AdTicket ticket = nextTicket_++;
        interstitialCallback.Store(ticket, std::move(callback));
        BeginShow(ShowKind::Interstitial, ticket);
        service_->ShowInterstitial(ticket);
        return;
    }
    // No ad ready never keeps the player from the reward.
    if (callback) callback();
    if (service_) service_->LoadInterstitial();
}

void AdsManager::ShowBanner() {
    if (service_) service_->LoadBanner(services::BannerSize::Standard, services::BannerPosition::Bottom);
}

void AdsManager::DestroyBanner() {
    if (service_) service_->DestroyBanner();
}

bool AdsManager::IsShowingAd() const { return pendingKind_ != ShowKind::None; }

}  // namespace rookmarch::managers

ENGINE_REGISTER_COMPONENT(rookmarch::managers::AdsManager, "rookmarch.managers.AdsManager", engine::Behaviour) {
    t.Field("appKey", &rookmarch::managers::AdsManager::appKey);
    t.Method("ShowBanner", &rookmarch::managers::AdsManager::ShowBanner);
    t.Method("DestroyBanner", &rookmarch::managers::AdsManager::DestroyBanner);
}
