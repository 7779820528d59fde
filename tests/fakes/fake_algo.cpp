// An algorithm library whose calls go to the journal as "<module>.<entry> <arguments>".
#include <algorithm>
#include <cstring>

#include "support/journal.h"
#include "tarv/algo_module.h"

using namespace tarv::test;

namespace {

// Does `operation` to every 16-bit sample on its way from each input port to the output port of the same number.
template <typename Operation>
void Transform(const algo_io_format_t* format, buffer_t* in, buffer_t* out, Operation operation) {
    for (int port = 0; port < std::min(format->inPortNum, format->outPortNum); ++port) {
        const auto* from = static_cast<const int16_t*>(in->data[port]);
        std::transform(from, from + in->size[port] / sizeof(int16_t), static_cast<int16_t*>(out->data[port]),
                       [&](int16_t sample) { return operation(sample, port); });
    }
}

template <const char* NAME, int16_t (*OPERATION)(int16_t, int port)>
struct Module {
    static std::string Entry(const char* entry) { return std::string(NAME) + "." + entry; }

    static constexpr algo_api_t API = {
        .create =
            [](void** handle) {
                const int result = Called(Entry("create"));
                *handle = result == 0 ? new int : nullptr;
                return result;
            },
        .destroy =
            [](void* handle) {
                delete static_cast<int*>(handle);
                return Called(Entry("destroy"));
            },
        .init =
            [](void*, const algo_io_format_t* format, uint32_t in, uint32_t out, uint32_t scene, void*) {
                Keep(Entry("format"), format);
                return Called(Entry("init"), in, out, scene);
            },
        .deinit = [](void*) { return Called(Entry("deinit")); },
        .reserved0 = nullptr,
        .refresh_devices = [](void*, uint32_t in, uint32_t out) { return Called(Entry("refresh_devices"), in, out); },
        .reserved1 = nullptr,
        .set_parameters = [](void*, const char* kv) { return Called(Entry("set_parameters"), kv); },
        // Answers its own name to a question that holds it.
        .get_parameters = [](void*,
                             const char* keys) { return std::strstr(keys, NAME) != nullptr ? strdup(NAME) : nullptr; },
        // A negative result writes nothing. A positive one is a warning, and writes as usual.
        .process =
            [](void*, const algo_io_format_t* format, buffer_t* in, buffer_t* out) {
                const int result = Called(Entry("process"));
                if (result >= 0) {
                    Transform(format, in, out, OPERATION);
                }
                return result;
            },
        .reserved2 = nullptr,
        .reserved3 = nullptr,
        .set_transmit_callback =
            [](algo_transmit_t transmit) {
                Keep(Entry("transmit"), reinterpret_cast<const void*>(transmit));
                return ResultOf(Entry("set_transmit_callback"));
            },
        .set_get_param_callback =
            [](algo_get_param_t getParam) {
                Keep(Entry("get_param"), reinterpret_cast<const void*>(getParam));
                return 0;
            },
        .receive = [](uint64_t src, void*, int size) { return Called(Entry("receive"), src, size); },
        // Declines, unless the test sets "<module>.takes_sub" to 1.
        .register_sub_module =
            [](void*, const algo_module_t* sub, const algo_io_format_t*) {
                return ResultOf(Entry("takes_sub")) == 1 ? Called(Entry("register_sub_module"), sub->uid) : -1;
            },
    };
};

constexpr char INCREMENT[] = "increment";
constexpr char TWICE[] = "twice";
constexpr char MARK_PORTS[] = "mark_ports";

int16_t Increment(int16_t sample, int /*port*/) {
    return static_cast<int16_t>(sample + 1);
}

int16_t Twice(int16_t sample, int /*port*/) {
    return static_cast<int16_t>(sample * 2);
}

// Adds 1 on port 0, 100 on port 1, 199 on port 2 and so on, so that a sample shows which port carried it.
int16_t MarkPorts(int16_t sample, int port) {
    return static_cast<int16_t>(sample + 1 + 99 * port);
}

// Only the two entries that a module needs, and no journal: it neither allocates nor locks in a period.
constexpr algo_api_t PassThroughApi() {
    algo_api_t api{};
    api.create = [](void** handle) {
        *handle = handle;
        return 0;
    };
    api.process = [](void*, const algo_io_format_t* format, buffer_t* in, buffer_t* out) {
        for (int port = 0; port < std::min(format->inPortNum, format->outPortNum); ++port) {
            std::memcpy(out->data[port], in->data[port], in->size[port]);
        }
        return 0;
    };
    return api;
}

constexpr algo_api_t PASS_THROUGH = PassThroughApi();

// A module that only takes parameters, and has no entry for a period.
constexpr algo_api_t ParametersOnlyApi() {
    algo_api_t api{};
    api.create = [](void** handle) {
        *handle = handle;
        return 0;
    };
    api.set_parameters = [](void*, const char* kv) { return Called("parameters_only.set_parameters", kv); };
    return api;
}

constexpr algo_api_t PARAMETERS_ONLY = ParametersOnlyApi();

}  // namespace

extern "C" const algo_module_t increment = {0, 1, 0, &Module<INCREMENT, Increment>::API};
extern "C" const algo_module_t twice = {0, 2, 0, &Module<TWICE, Twice>::API};
extern "C" const algo_module_t mark_ports = {0, 6, 0, &Module<MARK_PORTS, MarkPorts>::API};
extern "C" const algo_module_t pass = {0, 3, 0, &PASS_THROUGH};
extern "C" const algo_module_t no_api = {0, 4, 0, nullptr};
extern "C" const algo_module_t parameters_only = {0, 5, 0, &PARAMETERS_ONLY};
