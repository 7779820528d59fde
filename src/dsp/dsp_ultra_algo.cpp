#include "dsp/dsp_ultra_algo.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "utils/log.h"
#include "utils/named_thread.h"

namespace tarv {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t MODULE_ID = 8;
constexpr uint32_t CMD_START = 0;
constexpr uint32_t CMD_STANDBY = 3;
constexpr uint32_t CMD_RESUME = 9;
constexpr std::chrono::seconds STANDBY_WINDOW(1);

// Held-back messages outlive the object that held them back. A command changes this state itself and only then wakes
// the thread, so nothing depends on when the thread runs.
std::mutex queueLock;  // guards the next three; taken inside the manager's lock
std::vector<std::unique_ptr<DspAlgoMsg>> queue;
std::optional<Clock::time_point> windowEnd;
bool stopping = false;
std::condition_variable changed;
NamedThread thread;  // started under the manager's lock

}  // namespace

TARV_REGISTER_CLASS(DspAlgoRegister, DspUltraAlgo);

DspUltraAlgo::DspUltraAlgo() : DspAlgo("DspUltraAlgo", MODULE_ID) {
    if (!thread.IsRunning()) {
        thread.Start("ultraStandby", StandbythreadLoop);
    }
}

void DspUltraAlgo::StopStandbyThread() {
    {
        const std::lock_guard guard(queueLock);
        stopping = true;
    }
    changed.notify_one();
    thread.Join();
}

int DspUltraAlgo::SendMsg(std::unique_ptr<DspAlgoMsg>& message) {
    const uint32_t cmd = message->GetMsgId().GetCmd();
    std::unique_lock guard(queueLock);
    TARV_LOGI("id.GetCmd() is %d, msgList size is %lu", cmd, queue.size());
    if (cmd == CMD_STANDBY) {
        standby = true;
        windowEnd = Clock::now() + STANDBY_WINDOW;
        changed.notify_one();
    } else if (cmd == CMD_START || cmd == CMD_RESUME) {
        standby = false;
        if (windowEnd) {
            TARV_LOGI("no need to close, skip");
            queue.clear();
            windowEnd.reset();
        }
    } else if (standby && thread.IsRunning()) {
        queue.push_back(std::move(message));
        TARV_LOGI("enter delay standby mode");
        return 0;
    }
    guard.unlock();
    return DspAlgo::SendMsg(message);
}

int DspUltraAlgo::Send(std::unique_ptr<DspAlgoMsg>& message) {
    TARV_LOGI("send msgId %{public}u", message->GetMsgId().GetCmd());
    const DspMsgResult* result = message->Send();
    return result != nullptr ? result->status : -1;
}

// It sends under the lock, so that a wake-up cannot overtake the messages that close the algorithm.
void DspUltraAlgo::StandbythreadLoop() {
    TARV_LOGI("In");
    std::unique_lock guard(queueLock);
    while (!stopping) {
        if (!windowEnd) {
            changed.wait(guard, [] { return stopping || windowEnd.has_value(); });
            continue;
        }
        const Clock::time_point end = *windowEnd;
        if (changed.wait_until(guard, end, [end] { return stopping || windowEnd != end; })) {
            continue;
        }
        for (std::unique_ptr<DspAlgoMsg>& message : queue) {
            TARV_LOGI("send left msgs");
            if (Send(message) != 0) {
                TARV_LOGE("send msg fail");
                break;
            }
        }
        queue.clear();
        windowEnd.reset();
    }
    TARV_LOGI("Exit");
}

}  // namespace tarv
