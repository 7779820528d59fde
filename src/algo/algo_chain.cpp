/*
 * Builds a stream's software chain from its configured steps and runs each period of audio through
 * it. The constructor creates the steps, initialises those that no other step took over, and sizes
 * two buffers to suit them all. A period enters through the raw buffers, passes from step to step
 * between the two buffers, and ends up back in raw memory. The list of steps stays fixed from the
 * constructor to the destructor, so reading it needs no lock. AlgoChainWrap guards the chain
 * itself: replacing it excludes its users, who may otherwise run side by side.
 */
#include "algo/algo_chain.h"

#include <algorithm>
#include <array>
#include <utility>

#include "tarv/bounds.h"
#include "utils/log.h"
#include "utils/text.h"

namespace tarv {
namespace {

std::string Framed(const std::string& lines) {
    return "\n\n----------------------\n" + lines + "----------------------\n";
}

}  // namespace

AlgoChain::AlgoChain(const Info& info)
    : stream(info.stream),
      uid(info.uid),
      scene(info.scene),
      playback(AlgoChainConfig::Get(uid).PlayBack()),
      inDevice(info.inDevice),
      outDevice(info.outDevice) {
    // The buffers come second because their sizes are taken from the steps. A configuration
    // without algos gives no ports, and SetPort's refusal of an empty list makes the build fail
    // here. Past this check there is at least one step, which the calls of front() rely on.
    if (CreateAlgos(info.format) != 0 || CreateAlgoBuffer() != 0) {
        DestroyAlgos();
        return;
    }
    putBack = EndsWithTheSpreadChannels();
    if (AlgoChainConfig::Get(uid).algos.front().Class() != "AlgoPrepare") {
        TARV_LOGE("stream %{public}d, chain uid=%{public}d gets no audio: its first step is not an AlgoPrepare", stream,
                  uid);
    }
}

AlgoChain::~AlgoChain() {
    TARV_LOGI("stream %{public}d: desturct chain uid=%{public}d", stream, uid);
    DestroyAlgos();
}

void AlgoChain::DestroyAlgos() {
    second.FreePortBuf();
    first.FreePortBuf();
    // From the last to the first, the reverse of their creation; clear() promises no order.
    while (!steps.empty()) {
        steps.pop_back();
    }
}

int AlgoChain::CreateAlgos(const AlgoFormat& format) {
    for (const AlgoConfig& config : AlgoChainConfig::Get(uid).algos) {
        std::unique_ptr<Algo> algo = Algo::Create(uid, config, stream, format);
        if (algo == nullptr || CheckPortSizes(*algo) != 0) {
            return -1;
        }
        if (algo->CreateHandle() != 0) {
            TARV_LOGE("stream %{public}d, algo %{public}s_%{public}s create handle fail for scene %{public}s", stream,
                      algo->Name(), algo->Module(), scene);
            return -1;
        }
        // Offered to the last step that was kept, so several sub-modules in a row go to the same
        // holder. One that was taken over is absent from steps, and the loop below does not
        // initialise it.
        if (steps.empty() || !steps.back().algo->Merge(algo)) {
            // Worked out before the move, which leaves algo null, and before the push, because the
            // tag depends on the steps already there.
            std::vector<OutPort> outPorts = GetOutPorts(*algo);
            steps.push_back({std::move(algo), std::move(outPorts)});
        }
    }
    for (const Step& step : steps) {
        if (step.algo->Init(scene, inDevice, outDevice) != 0) {
            TARV_LOGE("stream %{public}d, algo %{public}s_%{public}s init fail for scene %{public}s", stream,
                      step.algo->Name(), step.algo->Module(), scene);
            return -1;
        }
    }
    TARV_LOGI("stream %{public}d, chain size=%{public}d", stream, static_cast<int>(steps.size()));
    return 0;
}

// Before a module sees the format, since it sizes its own memory by it.
int AlgoChain::CheckPortSizes(const Algo& algo) const {
    for (int port = 0; port < std::max(algo.GetInPortNum(), algo.GetOutPortNum()); ++port) {
        if (algo.GetInPortBufSize(port) == Algo::TOO_LARGE || algo.GetOutPortBufSize(port) == Algo::TOO_LARGE) {
            TARV_LOGE("stream %{public}d, algo %{public}s_%{public}s port %{public}d is too large", stream, algo.Name(),
                      algo.Module(), port);
            return -1;
        }
    }
    return 0;
}

std::vector<AlgoChain::OutPort> AlgoChain::GetOutPorts(const Algo& algo) const {
    std::vector<OutPort> ports;
    ports.reserve(algo.GetOutPortNum());
    for (int port = 0; port < algo.GetOutPortNum(); ++port) {
        ports.push_back(
            {GetAlgoDumpTag(algo) + "_port" + std::to_string(port), static_cast<size_t>(algo.GetOutPortBufSize(port))});
    }
    return ports;
}

// For the step that is joining the chain. Tools read these names, so only a step that repeats the tag of an earlier one
// also gets its position, which would otherwise share one file.
std::string AlgoChain::GetAlgoDumpTag(const Algo& algo) const {
    const auto tagOf = [this](const Algo& step) {
        return (playback ? "out_after_" : "in_after_") + step.Name() + "_" + step.Module();
    };
    // Earlier steps are compared by the bare tag, so a third use of it is noticed as well. A
    // repeat that joins two earlier steps ends in _step3, while the first user keeps the bare tag.
    const std::string tag = tagOf(algo);
    const bool repeated = std::ranges::any_of(steps, [&](const Step& step) { return tagOf(*step.algo) == tag; });
    return repeated ? tag + "_step" + std::to_string(steps.size() + 1) : tag;
}

// Both buffers get the same ports, each large enough for every step's input and output.
int AlgoChain::CreateAlgoBuffer() {
    const std::vector<int> sizes = GetPortBufSize();
    if (first.SetPort(sizes) != 0 || second.SetPort(sizes) != 0) {
        TARV_LOGE("stream %{public}d, create fail ports=%{public}d", stream, static_cast<int>(sizes.size()));
        return -1;
    }
    TARV_LOGI("stream %{public}d, in %{public}s", stream, first.ToString());
    TARV_LOGI("stream %{public}d, out %{public}s", stream, second.ToString());
    return 0;
}

std::vector<int> AlgoChain::GetPortBufSize() const {
    std::vector<int> sizes(GetMaxPortNum());
    for (int port = 0; port < std::ssize(sizes); ++port) {
        sizes[port] = GetMaxPortBufSize(port);
    }
    return sizes;
}

int AlgoChain::GetMaxPortNum() const {
    int count = 0;
    for (const Step& step : steps) {
        count = std::max({count, step.algo->GetInPortNum(), step.algo->GetOutPortNum()});
    }
    TARV_LOGI("stream %{public}d, max port num is %{public}d", stream, count);
    return count;
}

int AlgoChain::GetMaxPortBufSize(int port) const {
    // A step without this port counts as 0. Steps that need 3840 and 1920 bytes here give 3840.
    int largest = 0;
    for (const Step& step : steps) {
        largest = std::max({largest, step.algo->GetInPortBufSize(port), step.algo->GetOutPortBufSize(port)});
    }
    TARV_LOGI("stream %{public}d, max port size is %{public}d for %{public}d", stream, largest, port);
    return largest;
}

void AlgoChain::Process(RawBufs raws, StreamDump& dump) {
    if (steps.empty() || !HasAudio(raws) || !steps.front().algo->Accepts(raws)) {
        return;
    }
    first.SetRaw(raws);
    AlgoBuffer* in = &first;
    AlgoBuffer* out = &second;
    // Each step reads what the one before it wrote. With three steps the output goes to second,
    // first and second, and the swap after the last leaves in on the final result, which is why
    // the copy back reads in.
    for (const Step& step : steps) {
        TARV_LOGD("stream %{public}d: process by algo %{public}s", stream, step.algo->Name());
        step.algo->Process(*in, *out);
        if (dump.IsStarted()) {
            DumpAlgoBuffer(dump, step, *out->GetPortBuffer());
        }
        std::swap(in, out);
    }
    if (!putBack || !steps.front().algo->PutBack(*in->GetPortBuffer(), raws)) {
        CopyBackToRaw(steps.back(), *in->GetPortBuffer(), raws.front(), steps.front().algo->BlockBytes(raws.front()));
    }
    dump.DumpAudio("back_to_raw", raws.front());
}

void AlgoChain::DumpAlgoBuffer(StreamDump& dump, const Step& step, const buffer_t& ports) {
    for (size_t port = 0; port < step.outPorts.size(); ++port) {
        // The step's own size and not the port's, which may be larger for the sake of another
        // step.
        dump.DumpAudio(step.outPorts[port].dumpKey, {ports.data[port], step.outPorts[port].bytes});
    }
}

// Whether the last step gives two ports that carry what the first one spread, channel for channel: the microphones and
// the echo reference, which a copy of one port after the other would scramble.
bool AlgoChain::EndsWithTheSpreadChannels() const {
    const Algo& spread = *steps.front().algo;
    const Algo& last = *steps.back().algo;
    const AlgoChainConfig& config = AlgoChainConfig::Get(uid);
    // Equal maps mean the same channels in the same order. The ports must also agree in format and
    // size, because the first step puts them back as if they were its own output.
    if (last.GetOutPortNum() != ALGO_PORT_EC + 1 || config.GetAlgoConfig(spread.Name(), spread.Module()).GetOutMap() !=
                                                        config.GetAlgoConfig(last.Name(), last.Module()).GetOutMap()) {
        return false;
    }
    return std::ranges::all_of(std::array{ALGO_PORT_MAIN, ALGO_PORT_EC}, [&](int port) {
        return last.GetPortFormat(false, port) == spread.GetPortFormat(false, port) &&
               last.GetOutPortBufSize(port) == spread.GetOutPortBufSize(port);
    });
}

void AlgoChain::CopyBackToRaw(const Step& step, const buffer_t& ports, const RawBuf& raw, size_t block) {
    size_t total = 0;
    for (const OutPort& port : step.outPorts) {
        total += port.bytes;
    }
    // A result that does not fit is dropped whole, and the raw buffer keeps what it had. The flag
    // limits the log to one line per chain, as the sizes are the same every period.
    if (total > raw.size) {
        if (!std::exchange(reportedOverflow, true)) {
            TARV_LOGE("stream %{public}d, algo %{public}s_%{public}s out bytes %{public}d over %{public}d", stream,
                      step.algo->Name(), step.algo->Module(), static_cast<int>(total), static_cast<int>(raw.size));
        }
        return;
    }
    size_t offset = 0;
    for (size_t port = 0; port < step.outPorts.size(); ++port) {
        // Port n goes to n * block. With 3840 raw bytes, blocks of 1920 and three ports of 960,
        // ports 0 and 1 go to 0 and 1920. Port 2 would need room up to 5760, so it is left out,
        // although the total of 2880 passed the check above.
        if (block != 0 && (port + 1) * block > raw.size) {
            return;  // past the host's channels
        }
        // A port shorter than its block leaves the rest of the block as it was; a longer one is
        // cut, so as not to run into the next channel.
        const size_t bytes = block != 0 ? std::min(step.outPorts[port].bytes, block) : step.outPorts[port].bytes;
        if (memcpy_s(static_cast<std::byte*>(raw.data) + offset, raw.size - offset, ports.data[port], bytes) != 0) {
            TARV_LOGE("memcpy_s fail");
        }
        offset += block != 0 ? block : bytes;
    }
}

std::string AlgoChain::GetParameters(const StrParams& params) const {
    return FirstAnswer(steps, [&](const Step& step) { return step.algo->GetParameters(params); });
}

void AlgoChain::SetParameters(const StrParams& params) const {
    for (const Step& step : steps) {
        step.algo->SetParameters(params);
    }
}

void AlgoChain::RefDevices(audio_devices_t in, audio_devices_t out) {
    const std::lock_guard guard(devicesLock);
    // The steps hear only of changes: Init has already given them the first pair.
    if (in == inDevice && out == outDevice) {
        return;
    }
    TARV_LOGD(
        "stream %{public}d: chain "
        "uid=%{public}d,in_devices=0x%{public}x:0x%{public}x,out_devices=0x%{public}x:0x%{public}x",
        stream, uid, inDevice, in, outDevice, out);
    inDevice = in;
    outDevice = out;
    for (const Step& step : steps) {
        step.algo->RefDevices(in, out);
    }
}

std::string AlgoChain::GetDesc() const {
    // A step a with module b, followed by a step c without a module, gives a_b->c.
    return Join(steps, "->", [](const Step& step) {
        return step.algo->Name() + (step.algo->Module().empty() ? "" : "_") + step.algo->Module();
    });
}

std::string AlgoChain::DumpInfo() const {
    return Framed("stream algo chain:\nscene=" + scene + "\nuid=" + std::to_string(uid) + "\ndescription=" + GetDesc() +
                  "\n");
}

// The old chain goes only after the new one is built, so a library that both use stays loaded.
int AlgoChainWrap::Create(const AlgoChain::Info& info) {
    const std::lock_guard guard(lock);
    chain = std::make_unique<AlgoChain>(info);
    uid = info.uid;
    return chain->IsEmpty() ? -1 : 0;
}

void AlgoChainWrap::Reset() {
    const std::lock_guard guard(lock);
    // Cleared ahead of the chain, so that readers of uid, who take no lock, see no chain before it
    // is torn down.
    uid = NO_CHAIN;
    chain.reset();
}

void AlgoChainWrap::Process(RawBufs raws, StreamDump& dump) const {
    // The shared lock keeps the chain alive for the period but does not keep out a second Process;
    // that is up to the caller.
    WithChain([&](AlgoChain& held) { held.Process(raws, dump); });
}

std::string AlgoChainWrap::GetParameters(const StrParams& params) const {
    return WithChain([&](const AlgoChain& held) { return held.GetParameters(params); });
}

void AlgoChainWrap::SetParameters(const StrParams& params) const {
    WithChain([&](const AlgoChain& held) { held.SetParameters(params); });
}

void AlgoChainWrap::RefDevices(audio_devices_t in, audio_devices_t out) const {
    WithChain([&](AlgoChain& held) { held.RefDevices(in, out); });
}

std::string AlgoChainWrap::GetDesc() const {
    return WithChain([](const AlgoChain& held) { return held.GetDesc(); });
}

std::string AlgoChainWrap::GetScene() const {
    // The lambda's deduced return type drops the reference, so the scene is copied under the lock
    // and the caller's string may outlive the chain.
    return WithChain([](const AlgoChain& held) { return held.GetScene(); });
}

std::string AlgoChainWrap::DumpInfo() const {
    // Takes the lock itself, because WithChain would give an empty text where there is no chain.
    const std::shared_lock guard(lock);
    return chain != nullptr ? chain->DumpInfo() : Framed("stream algo chain is empty\n");
}

}  // namespace tarv
