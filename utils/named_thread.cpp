#include "utils/named_thread.h"

#include <cstring>

#include "utils/log.h"

namespace tarv {

bool NamedThread::Start(const char* threadName, std::function<void()> threadBody) {
    Join();
    name = threadName;
    body = std::move(threadBody);
    running = true;
    pthread_t id{};
    if (const int error = pthread_create(&id, nullptr, Run, this); error != 0) {
        running = false;
        TARV_LOGE("start thread %{public}s fail: %{public}s", name, std::strerror(error));
        return false;
    }
    thread = id;
    return true;
}

void NamedThread::Join() {
    if (thread) {
        pthread_join(*thread, nullptr);
        thread.reset();
    }
}

void* NamedThread::Run(void* self) {
    auto& owner = *static_cast<NamedThread*>(self);
    pthread_setname_np(pthread_self(), owner.name);
    owner.body();
    owner.running = false;
    return nullptr;
}

}  // namespace tarv
