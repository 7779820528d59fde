#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <utility>
#include <vector>

#include "utils/rw_lock.h"

namespace tarv {

// A stream, or null, that no list change can destroy while this lives.
template <typename T>
struct TarvStreamItem {
    T* stream = nullptr;
    std::shared_lock<RwLock> poolLock;
};

// Owns the streams of one direction: those that are open but stand by, and those that run. Any thread.
//
// Work on a stream holds `lock` shared, so a list change waits for it. A question about the streams goes through Peek,
// which takes only `listLock` and so waits for no such work. Scenes, devices and the amplifier's kit can therefore ask
// about the streams of either pool from inside a period, even while a change is waiting for that period.
template <typename T>
class TarvStreamPool {
public:
    using Streams = std::span<const std::unique_ptr<T>>;

    // Calls `fill`, with the stream's own lock held, on the standby stream of that handle or on a new one. A running
    // stream of that handle is destroyed first.
    template <typename Fill>
    void Open(int handle, Fill fill) {
        if (Holds(actives, handle)) {
            const std::lock_guard guard(lock);
            Take(actives, handle);
        }
        if (With(handle, [&](T& stream) { stream.Locked(fill); })) {
            return;
        }
        auto stream = std::make_unique<T>(handle);
        stream->Locked(fill);
        const std::scoped_lock guard(lock);
        const std::scoped_lock listGuard(listLock);
        standbys.push_back(std::move(stream));
        Recount();
    }

    void Start(int handle) { Move(handle, standbys, actives); }

    // Moves the stream to those that stand by, and hands it out for the work of a stop, also if it was there already.
    TarvStreamItem<T> DoStop(int handle) {
        Move(handle, actives, standbys);
        std::shared_lock guard(lock);
        T* stream = Find(handle);
        return stream != nullptr ? TarvStreamItem<T>{stream, std::move(guard)} : TarvStreamItem<T>{};
    }

    void Erase(int handle) {
        const std::lock_guard guard(lock);
        Take(standbys, handle);
        Take(actives, handle);
    }

    void Clear() {
        const std::lock_guard guard(lock);
        for (List* list : {&actives, &standbys}) {
            while (!list->empty()) {
                Take(*list, list->front()->Handle());
            }
        }
    }

    // Whether some thread is working on a stream or changing a list.
    bool IsBusy() const { return lock.IsHeld(); }

    // In place of Clear, for a process that exits while a pool is busy: the streams are never destroyed.
    void Abandon() {
        const std::lock_guard guard(listLock);
        abandoned = new std::pair(std::move(actives), std::move(standbys));
        Recount();
    }

    // Calls `visit` until it answers false.
    template <typename Visit>
    void Foreach(Visit visit, bool withStandbys = false) {
        const std::shared_lock guard(lock);
        const auto visitAll = [&](const List& list) {
            return std::ranges::all_of(list, [&](const auto& stream) { return visit(*stream); });
        };
        if (visitAll(actives) && withStandbys) {
            visitAll(standbys);
        }
    }

    // Calls `use` on the stream, and answers whether there is one.
    template <typename Use>
    bool With(int handle, Use use) {
        const std::shared_lock guard(lock);
        return UseIfFound(Find(handle), use);
    }

    template <typename Use>
    bool WithActive(int handle, Use use) {
        const std::shared_lock guard(lock);
        return UseIfFound(FindIn(actives, handle), use);
    }

    // Calls `look` with the running streams and gives its answer. It may use only those members of a stream that need
    // no lock, and must not call a pool.
    template <typename Look>
    auto Peek(Look look) const {
        const std::shared_lock guard(listLock);
        return look(Streams(actives));
    }

    // The same for one stream, running or not.
    template <typename Answer, typename Look>
    Answer Peek(int handle, Answer absent, Look look) const {
        const std::shared_lock guard(listLock);
        const T* stream = Find(handle);
        return stream != nullptr ? look(*stream) : absent;
    }

    bool IsActive(int handle) const { return Holds(actives, handle); }
    int ActiveCount() const { return activeCount; }
    int StandbyCount() const { return standbyCount; }

private:
    using List = std::vector<std::unique_ptr<T>>;  // in order of entry

    static auto Position(auto& list, int handle) {
        return std::ranges::find_if(list, [handle](const auto& stream) { return stream->Handle() == handle; });
    }

    static T* FindIn(const List& list, int handle) {
        const auto found = Position(list, handle);
        return found != list.end() ? found->get() : nullptr;
    }

    template <typename Use>
    static bool UseIfFound(T* stream, Use& use) {
        if (stream != nullptr) {
            use(*stream);
        }
        return stream != nullptr;
    }

    T* Find(int handle) const {
        T* active = FindIn(actives, handle);
        return active != nullptr ? active : FindIn(standbys, handle);
    }

    bool Holds(const List& list, int handle) const {
        const std::shared_lock guard(listLock);
        return FindIn(list, handle) != nullptr;
    }

    // Removes the stream from `from`, and appends it to `into` or else destroys it. The caller holds `lock`
    // exclusively. The stream is destroyed after listLock is released, so that Peek does not wait for that.
    void Take(List& from, int handle, List* into = nullptr) {
        const auto found = Position(from, handle);
        if (found == from.end()) {
            return;
        }
        std::unique_ptr<T> stream;
        const std::lock_guard guard(listLock);
        stream = std::move(*found);
        from.erase(found);
        if (into != nullptr) {
            into->push_back(std::move(stream));
        }
        Recount();
    }

    // Takes the exclusive lock, which holds up periods, only when there is a stream to move.
    void Move(int handle, List& from, List& to) {
        if (Holds(from, handle)) {
            const std::lock_guard guard(lock);
            Take(from, handle, &to);
        }
    }

    void Recount() {
        standbyCount = static_cast<int>(standbys.size());
        activeCount = static_cast<int>(actives.size());
    }

    // A list changes under both locks, taken in this order, so either one is enough to read it.
    RwLock lock;
    mutable RwLock listLock;
    List standbys;
    List actives;
    std::pair<List, List>* abandoned = nullptr;  // so that no leak checker reports them
    std::atomic<int> standbyCount = 0;
    std::atomic<int> activeCount = 0;
};

}  // namespace tarv
