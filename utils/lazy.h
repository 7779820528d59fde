#pragma once

#include <mutex>
#include <optional>

namespace tarv {

// A process-wide object that is made on first use. Any thread.
//
// A function-local static would be destroyed ahead of everything that was made at load, even of what still needs it.
// A Lazy at namespace scope takes its place in the order of destruction at load, whenever its object is made.
template <typename T>
class Lazy {
public:
    T& Get() {
        std::call_once(made, [this] { object.emplace(); });
        return *object;
    }

private:
    std::once_flag made;
    std::optional<T> object;
};

}  // namespace tarv
