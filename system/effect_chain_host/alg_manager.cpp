/*
 * Keeps the chain-matching callbacks by stream kind, asks them about a stream, and provides the
 * buffer and config helpers that modules call. Only the callback lists are shared state; the
 * helpers work on what the caller passes in.
 */
#include "effect_chain_host/alg_manager.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "effect_chain_host/workstation.h"

namespace {

// By audio format; the manager runs plain PCM only.
constexpr size_t SAMPLE_BYTES[] = {0, 2, 1, 4, 4, 4, 3};

std::mutex lock;  // guards matchers
std::vector<alg_chain_matcher> matchers[ALG_CHAIN_PLAYBACK + 1];

bool Match(alg_chain_kind kind, void* stream, alg_chain_info& info) {
    std::unique_lock guard(lock);
    // The callbacks run on a copy without the lock, so they may register or unregister themselves.
    // One that another thread removes meanwhile can still be called once more.
    const std::vector<alg_chain_matcher> current = matchers[kind];
    guard.unlock();
    return std::ranges::any_of(
        current, [&](alg_chain_matcher matcher) { return matcher(static_cast<audio_stream*>(stream), &info); });
}

}  // namespace

bool MatchAlgChain(stream_in& stream, alg_chain_info& info) {
    return Match(ALG_CHAIN_CAPTURE, &stream, info);
}

bool MatchAlgChain(stream_out& stream, alg_chain_info& info) {
    return Match(ALG_CHAIN_PLAYBACK, &stream, info);
}

int alg_chain_register(alg_chain_matcher matcher, alg_chain_kind kind) {
    const std::lock_guard guard(lock);
    matchers[kind].push_back(matcher);
    return 0;
}

int alg_chain_unregister(alg_chain_matcher matcher, alg_chain_kind kind) {
    const std::lock_guard guard(lock);
    // Removes every entry of this matcher, even if it was registered twice.
    return std::erase(matchers[kind], matcher) != 0 ? 0 : -ENOENT;
}

// A workstation has no module libraries to choose among.
int alg_chain_set_lib_info(alg_chain_info*, audio_device*) {
    return 0;
}

int copy_alg_cfg(alg_buffer_cfg* to, const alg_buffer_cfg* from) {
    *to = *from;
    return 0;
}

int copy_alg_module_cfg(alg_module_cfg* to, const alg_module_cfg* from) {
    *to = *from;
    return 0;
}

size_t get_alg_buffer_size(const alg_buffer_cfg* cfg) {
    // Packed 24-bit stereo with 480 frames gives 3 * 2 * 480 = 2880 bytes. A format beyond the
    // table gives 0.
    return cfg->format < std::size(SAMPLE_BYTES) ? SAMPLE_BYTES[cfg->format] * cfg->channels * cfg->period_size : 0;
}

int create_alg_buffer(alg_buffer_holder* holder) {
    const size_t size = get_alg_buffer_size(&holder->cfg);
    // Header and samples share one block, with the samples right behind the header, so a single
    // free releases both. A size of 0 still yields a buffer.
    holder->buffer = size <= INT32_MAX ? static_cast<alg_buffer*>(std::malloc(sizeof(alg_buffer) + size)) : nullptr;
    if (holder->buffer == nullptr) {
        return -ENOMEM;
    }
    *holder->buffer = {size, 0, holder->buffer + 1};
    return 0;
}

void destroy_alg_buffer(alg_buffer_holder* holder) {
    std::free(holder->buffer);
    // Makes a second destroy harmless, since free ignores null.
    holder->buffer = nullptr;
}

int copy_alg_buffer(alg_buffer* to, const alg_buffer* from) {
    if (to == nullptr || from == nullptr || from->data == nullptr) {
        return -EINVAL;
    }
    std::memcpy(to->data, from->data, std::min(to->size, from->size));
    return 0;
}
