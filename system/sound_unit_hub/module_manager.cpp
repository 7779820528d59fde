/*
 * Keeps the audio modules, event listeners and message handlers of the process in three tables
 * under one mutex. Calls out of here work on copies: Notify and DispatchMessage take what they
 * need, unlock and only then run the callback, so a callback may register or unregister without a
 * deadlock.
 */
#include "sound_unit_hub/module_manager.h"

#include <map>
#include <mutex>

#include "sound_unit_hub/workstation.h"

namespace {

std::mutex lock;  // guards the three tables
std::vector<std::shared_ptr<AudioBase>> modules;
std::map<AudioEvent, std::vector<AudioEventManager::Listener>> listeners;
std::map<std::string, std::shared_ptr<handler_node>> handlers;

}  // namespace

AudioBase::~AudioBase() = default;

void RegisterAudioModule(std::shared_ptr<AudioBase> module) {
    const std::lock_guard guard(lock);
    modules.push_back(std::move(module));
}

void UnregisterAudioModule(const std::shared_ptr<AudioBase>& module) {
    const std::lock_guard guard(lock);
    std::erase(modules, module);
}

std::vector<std::shared_ptr<AudioBase>> GetAudioModules() {
    const std::lock_guard guard(lock);
    return modules;
}

AudioEventManager& AudioEventManager::GetInstance() {
    static AudioEventManager instance;
    return instance;
}

int AudioEventManager::RegisterListener(AudioEvent event, Listener listener) {
    const std::lock_guard guard(lock);
    listeners[event].push_back(listener);
    return 0;
}

int AudioEventManager::UnRegisterListener(AudioEvent event, Listener listener) {
    const std::lock_guard guard(lock);
    // Removes every entry equal to `listener`, so one call undoes two registrations of it.
    return std::erase(listeners[event], listener) != 0 ? 0 : -1;
}

void AudioEventManager::Notify(AudioEvent event, audio_device* adev, const void* data) {
    std::unique_lock guard(lock);
    // The copy keeps the loop valid if a listener changes the list; a change counts from the next
    // event on.
    const std::vector<Listener> current = listeners[event];
    guard.unlock();
    for (const Listener listener : current) {
        listener(adev, data);
    }
}

int HandlerRegister(std::shared_ptr<handler_node> node) {
    const std::lock_guard guard(lock);
    // Looks up the slot before the move, which leaves `node` empty.
    std::shared_ptr<handler_node>& slot = handlers[node->name];
    slot = std::move(node);
    return 0;
}

int HandlerUnregister(const std::shared_ptr<handler_node>& node) {
    const std::lock_guard guard(lock);
    return handlers.erase(node->name) != 0 ? 0 : -1;
}

bool DispatchMessage(const std::string& name, audio_device* adev, std::string_view message) {
    std::unique_lock guard(lock);
    const auto found = handlers.find(name);
    if (found == handlers.end()) {
        return false;
    }
    // Copies the pointer out, as the node may go away once the lock is released.
    const auto handler = found->second->handler;
    guard.unlock();
    handler(adev, message.data(), message.size());
    return true;
}
