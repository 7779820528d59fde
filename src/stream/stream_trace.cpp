#include "stream/stream_trace.h"

#include <utility>

#include "config/environment.h"
#include "utils/log.h"
#include "utils/misc_helps.h"
#include "utils/text.h"

namespace tarv {
namespace {

constexpr int DEFAULT_ITEM_TICKS = 50000;
constexpr int DYNAMIC_FRAME_ITEM_TICKS = 90000;
constexpr size_t LINES_PER_WRITE = 1000;
constexpr int64_t PERCENT = 100;

int ReadLimit(std::string_view property, int def) {
    std::string text;
    MiscHelps::PropertyGetValue(property, text, "");
    return text.starts_with('-') ? def : ParseNumber<int>(text).value_or(def);
}

}  // namespace

StreamTrace::StreamTrace() {
    RefMaxItems();
    RefItemTickThr();
}

void StreamTrace::RefMaxItems() {
    SetMaxItems(ReadLimit("vendor.tarv.audio.trace.items", DEFAULT_MAX_ITEMS));
}

void StreamTrace::RefItemTickThr() {
    SetItemTickThr(ReadLimit("vendor.tarv.audio.trace.ticks", DEFAULT_ITEM_TICKS));
}

void StreamTrace::RefItemTickThr(const TarvStreamConfig& config) {
    if (Environment::Instance()->GetBoolPara("support_dynamic_frame") && config.Dir() == DIR_OUT &&
        (config.Flags() == AUDIO_OUTPUT_FLAG_PRIMARY || config.Flags() == AUDIO_OUTPUT_FLAG_NONE)) {
        SetItemTickThr(DYNAMIC_FRAME_ITEM_TICKS);
        TARV_LOGD("itemTickThr=%{public}d", DYNAMIC_FRAME_ITEM_TICKS);
    }
}

void StreamTrace::SetParameters(const StrParams& params) {
    if (const std::optional<std::string> state = params.Find("screen_state")) {
        TARV_LOGI("screen_state=%{public}s", *state);
    }
}

void StreamTrace::Dump(StreamDump& dump) {
    RefMaxItems();
    RefItemTickThr();
    WriteHead(dump);
    WriteTrace(dump);
}

void StreamTrace::WriteHead(StreamDump& dump) {
    WriteString(dump, "point,used\n");
}

void StreamTrace::WriteTrace(StreamDump& dump) {
    const std::lock_guard guard(lock);
    std::string batch;
    size_t lines = 0;
    for (size_t age = ItemCount(); age-- > 0;) {
        for (const TraceItem::Point& point : ItemOfAge(age).GetPoints()) {
            batch.append(point.name).append(",").append(std::to_string(point.ticks)).append("\n");
            ++lines;
        }
        if (lines >= LINES_PER_WRITE || age == 0) {
            WriteString(dump, batch);
            batch.clear();
            lines = 0;
        }
    }
}

void StreamTrace::WriteString(StreamDump& dump, std::string_view text) {
    dump.DumpText("TarvStreamTrace", text, ".csv");
}

std::optional<int> StreamTrace::CountSlow(std::string_view from, std::string_view to, int64_t ticks, int periods) {
    const std::lock_guard guard(lock);
    if (periods < 1 || std::cmp_less(ItemCount(), periods)) {
        return std::nullopt;
    }
    int slow = 0;
    for (int age = 0; age < periods; ++age) {
        slow += ItemOfAge(age).GetTotalTicks(from, to) >= ticks ? 1 : 0;
    }
    return slow;
}

bool StreamTrace::CheckOverrun(const std::string& from, const std::string& to, int thresholdUs, int times) {
    const int periods = std::max(times, 1);
    if (CountSlow(from, to, thresholdUs, periods) != periods) {
        return false;
    }
    TARV_LOGE("overrun: %{public}s-%{public}s,%{public}d times over %{public}d", from, to, times, thresholdUs);
    return true;
}

bool StreamTrace::CheckOverrun(const std::string& from, const std::string& to, int thresholdUs, int count,
                               int percent) {
    const std::optional<int> slow = CountSlow(from, to, int64_t{thresholdUs} + 1, count);
    if (!slow || *slow * PERCENT <= int64_t{percent} * count) {
        return false;
    }
    TARV_LOGE("overrun: %{public}s-%{public}s,%{public}d times over %{public}d in %{public}d", from, to, *slow,
              thresholdUs, count);
    return true;
}

}  // namespace tarv
