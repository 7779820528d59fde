#pragma once

#include <cstdint>
#include <forward_list>
#include <memory_resource>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarv {

// The points of a period, in their order.
constexpr std::string_view TRACE_START = "start";
constexpr std::string_view TRACE_BEFORE_ALGO = "before_algo";
constexpr std::string_view TRACE_AFTER_ALGO = "after_algo";
constexpr std::string_view TRACE_STOP = "stop";

// One traced period. A point's ticks are the microseconds since the point before. Ticks and their sums stop at the
// limits of an int.
class TraceItem {
public:
    struct Point {
        std::string_view name;
        int32_t ticks;
    };

    static constexpr size_t USUAL_POINTS = 4;
    static constexpr size_t MAX_POINTS = 128;

    explicit TraceItem(int64_t base, std::pmr::memory_resource* memory = std::pmr::get_default_resource());

    // Empties the item and keeps its storage.
    void Restart(int64_t base);

    // `name` must outlive the item. Past MAX_POINTS, the time goes to the last point.
    void Dot(std::string_view name);

    int GetTotalTicks() const;

    // The ticks of the point `from` and of all points after it. Despite its name, `to` does not end the sum. If it
    // comes before `from`, or `from` is missing, the sum begins at the point after `to`.
    // The overrun limits rely on this.
    int GetTotalTicks(std::string_view from, std::string_view to) const;

    std::string ToString() const;
    int64_t GetLastTick() const { return lastTick; }
    const std::pmr::vector<Point>& GetPoints() const { return points; }

private:
    std::pmr::vector<Point> points;
    int64_t lastTick;
};

// The last few thousand periods of one stream, in a ring. Any thread.
class Trace {
public:
    static constexpr int DEFAULT_MAX_ITEMS = 5000;

    explicit Trace(std::string tag = {});
    virtual ~Trace();

    // TRACE_START begins a new item, and logs the one before if it took too long.
    void Dot(std::string_view name);

    void Clear();

    // The time of the newest point, or the current time while there is no item.
    int64_t GetLastTick();

    void SetTag(std::string newTag);

    // How many finished periods are kept, beside the newest one. 0 switches tracing off.
    void SetMaxItems(int items);

protected:
    // A period of this many microseconds or more is logged as slow. 0 switches that off.
    void SetItemTickThr(int ticks);

    // For these two, hold the lock. Item 0 is the newest.
    size_t ItemCount() const { return count; }
    TraceItem& ItemOfAge(size_t age) { return slots[(newest + slots.size() - age) % slots.size()]; }

    std::mutex lock;  // guards everything

private:
    static constexpr size_t MAX_NAMES = 256;

    int64_t LastTick();
    void BeginItem();
    std::string_view Intern(std::string_view name);
    void CheckThread();
    void CheckItemTickUsed();

    std::string tag;
    int maxItems = 0;
    int itemTickThr = 0;
    uint64_t frames = 0;
    uint16_t consumerThread;

    std::forward_list<std::string> names;  // of the points that are not the usual four
    size_t nameCount = 0;

    // Taken at construction, so that filling the ring allocates nothing on the audio thread.
    std::pmr::monotonic_buffer_resource pointMemory;
    std::vector<TraceItem> slots;
    size_t newest = 0;
    size_t count = 0;
};

}  // namespace tarv
