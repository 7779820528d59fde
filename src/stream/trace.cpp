/*
 * Times the periods of a stream as named points and keeps them in a ring of reused items. Dot
 * takes the lock, begins a new item if one is due, swaps the name for a copy that outlives the
 * caller's, and adds the point to the newest item. A finished period is measured against the limit
 * only when the next one begins. The private helpers do not lock, because Dot already holds the
 * mutex and it is not recursive.
 */
#include "stream/trace.h"

#include <algorithm>

#include "portbase/osal.h"
#include "utils/log.h"
#include "utils/misc_helps.h"
#include "utils/text.h"

namespace tarv {
namespace {

// One slot more than the finished periods, for the one still being filled: 5001.
constexpr size_t DEFAULT_SLOTS = Trace::DEFAULT_MAX_ITEMS + 1;

int32_t Saturated(int64_t ticks) {
    return static_cast<int32_t>(std::clamp<int64_t>(ticks, INT32_MIN, INT32_MAX));
}

// Our own copy of one of a period's four names, or an empty text. Written out, the tests compile to a few instructions.
std::string_view UsualName(std::string_view name) {
    if (name == TRACE_START || name == TRACE_STOP) {
        return name == TRACE_START ? TRACE_START : TRACE_STOP;
    }
    if (name == TRACE_BEFORE_ALGO || name == TRACE_AFTER_ALGO) {
        return name == TRACE_BEFORE_ALGO ? TRACE_BEFORE_ALGO : TRACE_AFTER_ALGO;
    }
    return {};
}

uint16_t ThreadId() {
    return static_cast<uint16_t>(osal::GetTid());
}

}  // namespace

TraceItem::TraceItem(int64_t base, std::pmr::memory_resource* memory) : points(memory), lastTick(base) {
    points.reserve(USUAL_POINTS);
}

void TraceItem::Restart(int64_t base) {
    points.clear();
    lastTick = base;
}

void TraceItem::Dot(std::string_view name) {
    const int64_t now = MiscHelps::GetCurrentTimeUs();
    if (points.size() < MAX_POINTS) {
        points.push_back({name, Saturated(now - lastTick)});
    } else {
        points.back().ticks = Saturated(points.back().ticks + now - lastTick);
    }
    lastTick = now;
}

int TraceItem::GetTotalTicks() const {
    int64_t total = 0;
    for (const Point& point : points) {
        total += point.ticks;
    }
    return Saturated(total);
}

int TraceItem::GetTotalTicks(std::string_view from, std::string_view to) const {
    int64_t total = 0;
    // With start:5, before_algo:10, after_algo:20 and stop:3, counting from before_algo gives 33.
    // If `from` is missing and `to` is before_algo, the sum is 23, because `to` is tested after
    // its own ticks were passed over.
    bool counting = from.empty();
    for (const Point& point : points) {
        counting = counting || point.name == from;
        total += counting ? point.ticks : 0;
        counting = counting || point.name == to;
    }
    return Saturated(total);
}

std::string TraceItem::ToString() const {
    return Join(points, ",",
                [](const Point& point) { return std::string(point.name) + ":" + std::to_string(point.ticks); });
}

Trace::Trace(std::string tag)
    : tag(std::move(tag)),
      consumerThread(ThreadId()),
      pointMemory(DEFAULT_SLOTS * TraceItem::USUAL_POINTS * sizeof(TraceItem::Point)) {
    slots.reserve(DEFAULT_SLOTS);
    // Reserving this item's points makes the resource take its large first block now, not at the
    // first Dot. It also keeps slots from being empty, which the modulo by its size needs. The
    // item does not count yet.
    slots.emplace_back(0, &pointMemory);
    TARV_LOGI("create tracer by %{public}u", consumerThread);
}

Trace::~Trace() {
    CheckThread();
}

void Trace::Dot(std::string_view name) {
    const std::lock_guard guard(lock);
    if (maxItems <= 0) {
        return;
    }
    CheckThread();
    if (count == 0 || name == TRACE_START) {
        BeginItem();
    }
    const std::string_view usual = UsualName(name);
    slots[newest].Dot(usual.empty() ? Intern(name) : usual);
}

void Trace::BeginItem() {
    // Has to run while `newest` still names the finished period.
    CheckItemTickUsed();
    // Read before count changes: at count 0 this is the current time, afterwards it would be a
    // stale slot's tick. The gap between periods goes to the new item's first point, so a stop at
    // 1000 and a start at 1500 give start:500.
    const int64_t base = LastTick();
    if (count <= static_cast<size_t>(maxItems)) {
        ++count;
    }
    if (count > slots.size()) {
        // The ring grows only at its end, so the oldest item has to come first.
        std::rotate(slots.begin(), slots.begin() + static_cast<ptrdiff_t>(newest) + 1, slots.end());
        newest = slots.size() - 1;
        slots.emplace_back(base, &pointMemory);
    }
    newest = (newest + 1) % slots.size();
    slots[newest].Restart(base);
    ++frames;
}

// The host names its own points, so the names that are kept for it are bounded too.
std::string_view Trace::Intern(std::string_view name) {
    if (const auto known = std::ranges::find(names, name); known != names.end()) {
        return *known;
    }
    if (nameCount == MAX_NAMES) {
        return "other";
    }
    ++nameCount;
    // List nodes never move and none is removed, so the views held by items stay valid.
    return names.emplace_front(name);
}

void Trace::Clear() {
    const std::lock_guard guard(lock);
    CheckThread();
    // The slots keep their storage for reuse.
    count = 0;
}

int64_t Trace::GetLastTick() {
    const std::lock_guard guard(lock);
    return LastTick();
}

int64_t Trace::LastTick() {
    return count != 0 ? slots[newest].GetLastTick() : MiscHelps::GetCurrentTimeUs();
}

void Trace::SetTag(std::string newTag) {
    const std::lock_guard guard(lock);
    tag = std::move(newTag);
}

void Trace::SetMaxItems(int items) {
    const std::lock_guard guard(lock);
    maxItems = items;
}

void Trace::SetItemTickThr(int ticks) {
    const std::lock_guard guard(lock);
    itemTickThr = ticks;
}

void Trace::CheckThread() {
    if (const uint16_t thread = ThreadId(); thread != consumerThread) {
        TARV_LOGD("tracer consumer from %{public}u to %{public}u", consumerThread, thread);
        consumerThread = thread;
    }
}

void Trace::CheckItemTickUsed() {
    if (itemTickThr == 0 || count == 0) {
        return;
    }
    if (const int used = slots[newest].GetTotalTicks(); used >= itemTickThr) {
        TARV_LOGE("%{public}s frame %{public}lu process used %{public}d over %{public}d: %{public}s", tag, frames, used,
                  itemTickThr, slots[newest].ToString());
    }
}

}  // namespace tarv
