#include "scene/tarv_scene.h"

#include <algorithm>

#include "algo/algo_config.h"
#include "dsp/dsp_algo_config.h"
#include "platform/tarv_platform.h"
#include "utils/log.h"
#include "utils/tarv_config.h"

namespace tarv {
namespace {

// The first Scene of that name that passes `test`, or an invalid reader.
ParseXml FindSceneNode(const ParseXml& section, const std::string& name, bool (*test)(const ParseXml&)) {
    for (const ParseXml& node : section.Children("-TScene")) {
        if (std::string nodeName; node.GetPropValue("name", nodeName) != 0) {
            TARV_LOGE("get scene name fail");
        } else if (nodeName == name && test(node)) {
            return node;
        }
    }
    return {};
}

template <typename Create>
bool CreateChains(const std::vector<ParseXml>& nodes, Create create, std::vector<int>& uids) {
    for (const ParseXml& node : nodes) {
        const int uid = create(node);
        if (uid == NO_CHAIN) {
            return false;
        }
        uids.push_back(uid);
    }
    return true;
}

void Append(std::vector<int>& uids, const std::vector<int>& more) {
    uids.insert(uids.end(), more.begin(), more.end());
}

}  // namespace

std::map<std::string, std::unique_ptr<TarvScene>, std::less<>> TarvScene::scenes;
std::vector<std::pair<std::string_view, TarvScene*>> TarvScene::scenesByPriority;
std::mutex TarvScene::muteLock;

TarvSceneRegister::TarvSceneRegister(const std::string& name, TarvScene::NewSceneFunc factory, bool needConfig) {
    if (factory) {
        TARV_LOGI("register scene class func for %{public}s enable=%{public}d", name, needConfig);
        TarvScene::RegisterClassFunc(name, std::move(factory), needConfig);
    }
}

TarvScene::Registry& TarvScene::GetClassMap() {
    static Registry registry;
    return registry;
}

void TarvScene::RegisterClassFunc(const std::string& name, NewSceneFunc factory, bool needConfig) {
    GetClassMap().Register(name, std::move(factory), needConfig);
}

int TarvScene::InitAllScenes() {
    const auto isWanted = [](const std::string& name, const Registry::Entry& entry) {
        const bool wanted = !entry.needConfig || IsConfigEnable(name);
        if (!wanted) {
            TARV_LOGI("tarv scene %{public}s is disabled", name);
        }
        return wanted;
    };
    GetClassMap().CreateAll(isWanted, [](const std::string& name, std::unique_ptr<TarvScene> scene) {
        scenes[name] = std::move(scene);
        TARV_LOGI("create tarv scene %{public}s", name);
    });
    RegisterPublicWords();
    const int result = InitExpressions() == 0 ? InitSceneAlgoConfigs() : -1;
    PrepareQueries();
    return result;
}

void TarvScene::DeInitAllScenes() {
    scenesByPriority.clear();
    scenes.clear();
    exprGroups.clear();
    groupList.clear();
    words.clear();
}

int TarvScene::InitSceneAlgoConfigs() {
    const ParseXml section = OpenMainXmlAt("-TScenes");
    if (!section.IsValid()) {
        TARV_LOGI("not need scenes node");
        return 0;
    }
    for (const ParseXml& node : section.Children("-TScene")) {
        if (ParseSceneAlgoConfigs(node) != 0) {
            TARV_LOGE("parse scene fail");
            return -1;
        }
    }
    return 0;
}

int TarvScene::ParseSceneAlgoConfigs(const ParseXml& node) {
    std::string name;
    if (node.GetPropValue("name", name) != 0) {
        TARV_LOGE("get scene name fail");
        return -1;
    }
    TarvScene* scene = GetScene(name);
    if (scene == nullptr) {
        TARV_LOGE("invalid scene name %{public}s", name);
        return 0;  // it may be one whose Init declined on this phone
    }
    TARV_LOGD("to parse algo config for scene %{public}s", name);
    if (node.GetPropValue("priority", scene->priority) != 0) {
        TARV_LOGE("get scene %{public}s priority fail", name);
        return -1;
    }
    return ParseAlgoConfigs(node, name) == 0 ? ParseDspAlgoConfigs(node, name) : -1;
}

int TarvScene::ParseAlgoConfigs(const ParseXml& node, const std::string& name) {
    int number = 0;
    const auto create = [&](const ParseXml& chain) {
        return AlgoChainConfig::Create(chain, "AlgoChain " + std::to_string(++number) + " of scene " + name);
    };
    if (!CreateChains(node.Children("-TAlgoChain"), create, GetScene(name)->algoChains)) {
        TARV_LOGE("parse algo chain for %{public}s fail", name);
        return -1;
    }
    return 0;
}

int TarvScene::ParseDspAlgoConfigs(const ParseXml& node, const std::string& name) {
    if (!CreateChains(node.Children("-TDspAlgoChain"), DspAlgoChainConfig::Create, GetScene(name)->dspAlgoChains)) {
        TARV_LOGE("parse dsp algo chain for %{public}s fail", name);
        return -1;
    }
    return 0;
}

// Works out once what every period would otherwise sort and join.
void TarvScene::PrepareQueries() {
    const TarvScene* common = GetScene(COMMON_SCENE);
    scenesByPriority.clear();
    for (const auto& [name, scene] : scenes) {
        scenesByPriority.emplace_back(name, scene.get());
        scene->streamChains = {scene->algoChains, scene->dspAlgoChains};
        if (common != nullptr && common != scene.get()) {
            Append(scene->streamChains.algoChains, common->algoChains);
            Append(scene->streamChains.dspAlgoChains, common->dspAlgoChains);
        }
    }
    std::ranges::sort(scenesByPriority, {},
                      [](const auto& named) { return std::pair(named.second->priority, named.first); });
}

void TarvScene::StartScene(TriggerSrc src, int handle) {
    for (const auto& [name, scene] : scenes) {
        scene->Start(src, handle);
    }
}

void TarvScene::StopScene(TriggerSrc src, int handle) {
    for (const auto& [name, scene] : scenes) {
        scene->Stop(src, handle);
    }
}

void TarvScene::UpdateScene(TriggerSrc src, int handle) {
    for (const auto& [name, scene] : scenes) {
        scene->Update(src, handle);
    }
}

std::string TarvScene::GetSceneParameters(const StrParams& keys) {
    return FirstAnswer(scenes, [&](const auto& named) { return named.second->GetParameters(keys); });
}

void TarvScene::SetSceneParameters(const StrParams& kv) {
    for (const auto& [name, scene] : scenes) {
        scene->SetParameters(kv);
    }
}

std::pair<std::string_view, TarvScene*> TarvScene::GetActiveScene(int handle) {
    for (const auto& named : scenesByPriority) {
        if (named.second->IsActive(handle).Bool()) {
            return named;
        }
    }
    return {};
}

TarvScene* TarvScene::GetScene(std::string_view name) {
    const auto found = scenes.find(name);
    return found != scenes.end() ? found->second.get() : nullptr;
}

bool TarvScene::IsConfigEnable(const std::string& name) {
    return FindSceneNode(OpenMainXmlAt("-TScenes"), name, [](const ParseXml&) { return true; }).IsValid();
}

ParseXml TarvScene::GetConfigParser(const std::string& sceneName) {
    const ParseXml section = OpenMainXmlAt("-TScenes");
    if (!section.IsValid()) {
        TARV_LOGI("not need scenes node");
        return {};
    }
    const auto hasConfigs = [](const ParseXml& node) { return node.Child("-TConfigs").IsValid(); };
    ParseXml configs = FindSceneNode(section, sceneName, hasConfigs).Child("-TConfigs");
    if (!configs.IsValid()) {
        TARV_LOGI("scene name = %{public}s not have config", sceneName);
    }
    return configs;
}

std::optional<bool> TarvScene::ReadConfigSwitch(const std::string& sceneName, std::string_view nodePath,
                                                std::string_view attribute) {
    const ParseXml node = GetConfigParser(sceneName).Child(nodePath);
    std::string text;
    if (node.IsValid() && node.GetPropValue(attribute, text) != 0) {
        return std::nullopt;
    }
    return text == "true";
}

std::unique_ptr<TarvLoopStream> TarvScene::CreateLoopStream(const std::string& sceneName, const std::string& nodePath) {
    const ParseXml node = GetConfigParser(sceneName).Child(nodePath);
    if (!node.IsValid()) {
        TARV_LOGW("get loop stream node fail");
        return nullptr;
    }
    std::unique_ptr<TarvLoopStream> loop = TarvPlatform::Instance()->CreateLoopStream(sceneName + nodePath);
    if (loop == nullptr) {
        TARV_LOGE("create loop stream fail");
        return nullptr;
    }
    if (loop->Init(node) != 0) {
        TARV_LOGE("init loop stream fail");
        return nullptr;
    }
    return loop;
}

}  // namespace tarv
