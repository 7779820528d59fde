#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tarv {

// The classes derived from `Base` that the configuration can name, in name order. Written at load, read afterwards.
template <typename Base, typename... Args>
class ClassRegistry {
public:
    using Factory = std::function<std::unique_ptr<Base>(Args...)>;

    struct Entry {
        Factory factory;
        bool needConfig = false;  // made only where the configuration names it
    };

    template <typename Derived>
    struct FactoryOf {
        static std::unique_ptr<Base> NewInstance(Args... args) { return std::make_unique<Derived>(args...); }
    };

    // Replaces an earlier entry of that name.
    void Register(const std::string& name, Factory factory, bool needConfig = false) {
        entries[name] = {std::move(factory), needConfig};
    }

    const Entry* Find(const std::string& name) const {
        const auto found = entries.find(name);
        return found != entries.end() ? &found->second : nullptr;
    }

    // Hands an object of every wanted class to `keep`, unless its Init fails.
    template <typename Wanted, typename Keep>
    void CreateAll(Wanted wanted, Keep keep) const {
        for (const auto& [name, entry] : entries) {
            std::unique_ptr<Base> object = wanted(name, entry) ? entry.factory() : nullptr;
            if (object != nullptr && object->Init() == 0) {
                keep(name, std::move(object));
            }
        }
    }

private:
    std::map<std::string, Entry> entries;
};

}  // namespace tarv

// Registers `Class` under its own name at load. Further arguments go to the registrar.
#define TARV_REGISTER_CLASS(Registrar, Class, ...)                   \
    struct Class##Register : Registrar::Registry::FactoryOf<Class> { \
        static const Registrar rst;                                  \
    };                                                               \
    const Registrar Class##Register::rst {                           \
#Class, NewInstance, __VA_ARGS__                             \
    }
