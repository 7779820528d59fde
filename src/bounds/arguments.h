#pragma once

#include <cstdarg>

namespace tarv::bounds {

// Walks a copy of a variable argument list. Unlike a va_list, it can be passed by reference on every processor.
// One thread.
class Arguments {
public:
    explicit Arguments(va_list source) { va_copy(list, source); }
    ~Arguments() { va_end(list); }
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    template <typename T>
    T Next() {
        return va_arg(list, T);
    }

private:
    va_list list;
};

}  // namespace tarv::bounds
