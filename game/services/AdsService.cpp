/*
 * Holds the process-wide ad service behind one mutex; Installed hands out shared ownership.
 */
#include "game/services/IAdsService.h"

#include <mutex>
#include <utility>

namespace rookmarch::services {
namespace {
std::mutex& InstalledMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<IAdsService>& InstalledService() {
    static std::shared_ptr<IAdsService> service;
    return service;
}
}  // namespace

IAdsService* AdsService::Get() { return Installed().get(); }

std::shared_ptr<IAdsService> AdsService::Installed() {
    std::lock_guard lock(InstalledMutex());
    return InstalledService();
}

void AdsService::Install(std::shared_ptr<IAdsService> service) {
    // Declared outside the locked block so the replaced service is destroyed after unlocking; its
    // destructor could otherwise deadlock by calling Installed on this non-recursive mutex.
    std::shared_ptr<IAdsService> old;
    {
        std::lock_guard lock(InstalledMutex());
        old = std::exchange(InstalledService(), std::move(service));
    }
}

void AdsService::Reset() { Install(nullptr); }

}  // namespace rookmarch::services
