#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tarv_loop_stream.h"
#include "scene/expression.h"
#include "utils/class_registry.h"
#include "utils/str_params.h"

namespace tarv {

// One audio use case, and the engine that holds them all and chooses a stream's devices.
//
// The engine's tables change only at initialisation and shutdown. A scene is called on any thread. IsActive and its
// words run in every period: they must not allocate, nor wait for a lock that is held across anything slow. No scene
// holds a lock across ReSelectDevices.
class TarvScene {
public:
    using Registry = ClassRegistry<TarvScene>;
    using NewSceneFunc = Registry::Factory;
    using GetWordFunc = std::function<Value(int handle)>;

    enum TriggerSrc : int32_t {
        TriggerStream = 0,  // with a stream's handle, or TARV_ALL_STREAMS
        TriggerVoice = 1,   // with handle 0
    };

    struct ChainIds {
        std::vector<int> algoChains;
        std::vector<int> dspAlgoChains;
    };

    static constexpr std::string_view PRIMARY_GROUP = "primary";
    static constexpr std::string_view COMMON_SCENE = "CommonScene";

    // The scenes. Broadcasts and queries run in name order.

    static Registry& GetClassMap();
    static void RegisterClassFunc(const std::string& name, NewSceneFunc factory, bool needConfig);

    // 0 or -1. After a failure, what was made and read before it stays.
    static int InitAllScenes();
    static void DeInitAllScenes();

    static void StartScene(TriggerSrc src, int handle);
    static void StopScene(TriggerSrc src, int handle);
    static void UpdateScene(TriggerSrc src, int handle);
    static std::string GetSceneParameters(const StrParams& keys);
    static void SetSceneParameters(const StrParams& kv);

    // The active scene with the lowest priority number, by name among equals; or an empty name and null.
    static std::pair<std::string_view, TarvScene*> GetActiveScene(int handle);
    static TarvScene* GetScene(std::string_view name);

    static bool IsConfigEnable(const std::string& name);

    // The scene's Configs element; invalid when it has none.
    static ParseXml GetConfigParser(const std::string& sceneName);

    // From the child of Configs that `nodePath` matches; null when the platform has no loop streams.
    static std::unique_ptr<TarvLoopStream> CreateLoopStream(const std::string& sceneName, const std::string& nodePath);

    // The expressions.

    // From a scene's Init. Replaces an earlier word of that name.
    static void RegisterWord(const std::string& name, GetWordFunc func);
    static void RegisterPublicWords();
    static int InitExpressions();

    // The first expression of the group that holds for the stream and passes `filter` (if it is set); or null.
    static const Expression* GetExpression(int handle, std::string_view group,
                                           const std::function<bool(const Expression&)>& filter);

    // The device id, or TARV_NO_DEVICE with `customKey` left alone. The key is valid until shutdown.
    static int GetSceneOutputDevice(int handle, audio_devices_t device, std::string_view group,
                                    std::string_view& customKey);
    static int GetSceneInputDevice(int handle, audio_devices_t device, std::string_view group,
                                   std::string_view& customKey);

    // Null past the end. "primary" stands in the list once for each of its expressions.
    static const char* GetExprGroupName(int index);

    virtual ~TarvScene() = default;

    // Any result but 0 drops the scene. It runs before the scene's priority and chains are read from the XML.
    virtual int Init() = 0;

    virtual Value IsActive(int /*handle*/) { return Value(false); }
    virtual void Start(TriggerSrc /*src*/, int /*handle*/) {}
    virtual void Stop(TriggerSrc /*src*/, int /*handle*/) {}
    virtual void Update(TriggerSrc /*src*/, int /*handle*/) {}
    virtual std::string GetParameters(const StrParams& /*keys*/) { return {}; }
    virtual void SetParameters(const StrParams& /*kv*/) {}

    const std::vector<int>& GetAlgoChains() const { return algoChains; }
    const std::vector<int>& GetDspAlgoChains() const { return dspAlgoChains; }
    int32_t GetPrority() const { return priority; }

    // What a stream of this scene chooses from: its own chains, then those of the common scene.
    const ChainIds& GetStreamChains() const { return streamChains; }

protected:
    // Registers an expression word whose value is IsActive.
    void RegisterActivityWord(const std::string& name);

    // Whether an attribute of a child of the scene's Configs is "true". Nothing when the child lacks the attribute.
    static std::optional<bool> ReadConfigSwitch(const std::string& sceneName, std::string_view nodePath,
                                                std::string_view attribute);

    // SosScene and RideModeScene set the same mute switches on the DSP. Each holds this from deciding to sending.
    static std::mutex muteLock;

private:
    static constexpr int32_t LOWEST_PRIORITY = 65535;

    static int InitSceneAlgoConfigs();
    static int ParseSceneAlgoConfigs(const ParseXml& node);
    static int ParseAlgoConfigs(const ParseXml& node, const std::string& name);
    static int ParseDspAlgoConfigs(const ParseXml& node, const std::string& name);
    static void PrepareQueries();

    static int ParseExpressionGroup(const ParseXml& node);
    static int ParseExpression(const ParseXml& node, const std::string& group);
    static int ParseExpressionDevice(const ParseXml& node, const char* attribute, const std::string& expression,
                                     const std::string& group);
    static int ParseFactors(Expression& expression, const std::string& value);
    static int ParseFactor(Expression& expression, const std::string& text);
    static std::span<const Expression> GetGroup(std::string_view group);
    static Value GetAudioMode(int handle);
    static Value GetAudioSource(int handle);

    static std::map<std::string, std::unique_ptr<TarvScene>, std::less<>> scenes;
    static std::vector<std::pair<std::string_view, TarvScene*>> scenesByPriority;
    static std::map<std::string, Word, std::less<>> words;
    static std::map<std::string, std::vector<Expression>, std::less<>> exprGroups;
    static std::vector<std::string> groupList;

    // The last values of the words audio_out_devices and audio_in_devices, for a query that does not set that word.
    static std::atomic<audio_devices_t> tOutDevice;
    static std::atomic<audio_devices_t> tInDevice;

    std::vector<int> algoChains;
    std::vector<int> dspAlgoChains;
    int32_t priority = LOWEST_PRIORITY;
    ChainIds streamChains;
};

// For TARV_REGISTER_CLASS.
struct TarvSceneRegister {
    using Registry = TarvScene::Registry;
    TarvSceneRegister(const std::string& name, TarvScene::NewSceneFunc factory, bool needConfig = false);
};

// For a scene that is made only where the Scenes section names it.
constexpr bool NEEDS_CONFIG = true;

}  // namespace tarv
