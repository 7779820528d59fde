#pragma once

#include <atomic>
#include <mutex>
#include <optional>

namespace tarv {

// A process-wide object that is made on first use. Any thread.
//
// A function-local static that is made after load is destroyed before everything that was made at load, including the
// code that takes the library apart and still needs it. A Lazy at namespace scope is destroyed in link order instead,
// however late its object is made.
template <typename T>
class Lazy {
public:
    T& Get() {
        if (!ready) [[unlikely]] {
            std::call_once(made, [this] { object.emplace(); });
            ready = true;
        }
        return *object;
    }

private:
    std::atomic<bool> ready = false;  // spares the audio thread the cost of call_once
    std::once_flag made;
    std::optional<T> object;
};

}  // namespace tarv
