#pragma once

#include <memory>
#include <string>

namespace tarv {

// Owns one dlopen handle.
class SharedLibrary {
public:
    SharedLibrary() = default;

    // Binds every symbol at once. A bare name goes through the loader's search.
    explicit SharedLibrary(const char* name);

    // One more reference to the loaded library that holds `address`.
    static SharedLibrary Containing(const void* address);

    // Why this thread's last open or look-up failed.
    static std::string LastError();

    bool IsOpen() const { return handle != nullptr; }

    // Stores the address of a function or an object, or null, and answers whether there is one.
    template <typename T>
    bool Find(const char* symbol, T*& address) const {
        address = reinterpret_cast<T*>(Lookup(symbol));
        return address != nullptr;
    }

    void Close() { handle.reset(); }

    // Gives up the handle and leaves the library loaded for good.
    void Abandon() { static_cast<void>(handle.release()); }

private:
    struct Closer {
        void operator()(void* handle) const;
    };

    void* Lookup(const char* symbol) const;

    std::unique_ptr<void, Closer> handle;
};

}  // namespace tarv
