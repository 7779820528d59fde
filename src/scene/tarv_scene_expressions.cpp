// The scene engine's words, expression groups and device queries.
#include <optional>
#include <utility>

#include "platform/tarv_platform.h"
#include "scene/tarv_scene.h"
#include "stream/tarv_stream_in.h"
#include "stream/tarv_stream_out.h"
#include "stream/tarv_voice.h"
#include "utils/log.h"
#include "utils/misc_helps.h"
#include "utils/tarv_config.h"

namespace tarv {
namespace {

// Words beyond the library's sixteen share the last slot, and are asked every time.
enum WordSlot : size_t { OUT_DEVICES_SLOT, IN_DEVICES_SLOT, FIRST_FREE_SLOT, SHARED_SLOT = FIRST_FREE_SLOT + 16 };

// One walk through a group. It has its own device words, and asks every other word once.
class Query {
public:
    // Both device slots are filled here, so Holds finds them in known and does not call Ask, where
    // their empty functions would throw.
    Query(int handle, audio_devices_t outDevices, audio_devices_t inDevices) : handle(handle) {
        known[OUT_DEVICES_SLOT] = &values[OUT_DEVICES_SLOT].emplace(long{outDevices});
        known[IN_DEVICES_SLOT] = &values[IN_DEVICES_SLOT].emplace(long{inDevices});
    }

    template <typename Filter>
    const Expression* FindIn(std::span<const Expression> group, Filter filter) {
        // The order of the group decides: the first expression that holds wins, even if later ones
        // would hold too. The filter runs first, which spares the words' functions for expressions
        // that could not be used anyway.
        for (const Expression& expression : group) {
            if (filter(expression) && Holds(expression)) {
                if (TarvLog::GetDebug()) {
                    expression.Print();
                }
                return &expression;
            }
        }
        return nullptr;
    }

private:
    [[gnu::always_inline]] bool Holds(const Expression& expression) {
        for (const Factor& factor : expression.GetFactors()) {
            const Word* word = factor.GetWord();
            if (word == nullptr || !factor.Compare(known[word->slot] != nullptr ? *known[word->slot] : Ask(*word))) {
                return false;
            }
        }
        return true;
    }

    // With the detail log on nothing is kept, so that the log shows what each factor saw.
    [[gnu::noinline]] const Value& Ask(const Word& word) {
        // The reference is good until this slot is filled again, which for the shared slot is the
        // next word that uses it. So the caller must compare at once, as Holds does, and known
        // must not point at the shared slot.
        const Value& value = values[word.slot].emplace(word.func(handle));
        if (word.slot != SHARED_SLOT && !TarvLog::GetDebug()) {
            known[word.slot] = &value;
        }
        return value;
    }

    const int handle;
    // Null means that the word must still be asked. The pointers lead into values of the same
    // object, so a copied query would go on reading the one it was copied from.
    const Value* known[SHARED_SLOT + 1] = {};
    std::optional<Value> values[SHARED_SLOT + 1];
};

// Storing only a change keeps the cache line shared among the audio threads.
void Remember(std::atomic<audio_devices_t>& last, audio_devices_t devices) {
    if (last.load(std::memory_order_relaxed) != devices) {
        last.store(devices, std::memory_order_relaxed);
    }
}

// The getter picks the direction. Expressions without a device there are passed over, though
// device 0 counts as one. If none holds, customKey keeps what the caller put in it; otherwise it
// is overwritten, also by an expression that was given no key.
template <int (Expression::*GET_DEVICE)() const>
int ChooseDevice(Query& query, std::span<const Expression> group, std::string_view& customKey) {
    const Expression* chosen =
        query.FindIn(group, [](const Expression& expression) { return (expression.*GET_DEVICE)() != TARV_NO_DEVICE; });
    if (chosen == nullptr) {
        return TARV_NO_DEVICE;
    }
    customKey = chosen->GetCustomKey();
    return (chosen->*GET_DEVICE)();
}

}  // namespace

// Factors keep pointers to these entries. A map leaves its nodes in place as it grows, so words
// can still be added after expressions have been parsed.
std::map<std::string, Word, std::less<>> TarvScene::words;
std::map<std::string, std::vector<Expression>, std::less<>> TarvScene::exprGroups;
std::vector<std::string> TarvScene::groupList;
std::atomic<audio_devices_t> TarvScene::tOutDevice;
std::atomic<audio_devices_t> TarvScene::tInDevice;

void TarvScene::RegisterWord(const std::string& name, GetWordFunc func) {
    if (name.empty() || !func) {
        TARV_LOGE("invalid word %{public}s", name);
        return;
    }
    // The count of words gives a slot that no other word has, as long as none is erased. With 2
    // words present the next gets 2 + 2 = 4, with 15 it gets 17, and from 16 on it gets 18, the
    // shared slot.
    const size_t freeSlot = std::min<size_t>(FIRST_FREE_SLOT + words.size(), SHARED_SLOT);
    // A name registered again keeps its slot and its address, and only the function changes, so
    // factors parsed earlier call the new one.
    words.try_emplace(name, Word{nullptr, freeSlot}).first->second.func = std::move(func);
}

void TarvScene::RegisterActivityWord(const std::string& name) {
    // The function keeps a plain pointer to the scene, so the scene must live as long as the word
    // can be asked.
    RegisterWord(name, [this](int handle) { return IsActive(handle); });
}

// The device words have no function: each query brings their values.
void TarvScene::RegisterPublicWords() {
    words["audio_out_devices"] = {nullptr, OUT_DEVICES_SLOT};
    words["audio_in_devices"] = {nullptr, IN_DEVICES_SLOT};
    RegisterWord("mode", GetAudioMode);
    RegisterWord("source", GetAudioSource);
}

Value TarvScene::GetAudioMode(int /*handle*/) {
    return Value(long{TarvVoice::Mode()});
}

Value TarvScene::GetAudioSource(int handle) {
    return Value(long{static_cast<int32_t>(TarvStreamIn::GetSource(handle))});
}

// The words must be registered before this runs, because a factor with an unknown word makes the
// parsing fail. The first bad expression ends it with -1, and those added before it stay in their
// groups.
int TarvScene::InitExpressions() {
    const ParseXml section = OpenMainXmlAt("-Texpressions");
    if (!section.IsValid()) {
        TARV_LOGE("get expressions node fail");
        return -1;
    }
    for (const ParseXml& node : section.Children("-Texpression")) {
        if (ParseExpression(node, std::string(PRIMARY_GROUP)) != 0) {
            TARV_LOGE("parse expression fail");
            return -1;
        }
        groupList.emplace_back(PRIMARY_GROUP);
    }
    for (const ParseXml& node : section.Children("-TExpressionGroup")) {
        if (ParseExpressionGroup(node) != 0) {
            return -1;
        }
    }
    for (const auto& [name, group] : exprGroups) {
        std::ranges::for_each(group, &Expression::Print);
        TARV_LOGI("init expression group %{public}s ok, exprNum %{public}lu", name, group.size());
    }
    return 0;
}

int TarvScene::ParseExpressionGroup(const ParseXml& node) {
    std::string name;
    if (node.GetPropValue("name", name) != 0 || name.empty()) {
        TARV_LOGE("get ExpressionGroup name fail");
        return -1;
    }
    for (const ParseXml& child : node.Children("-Texpression")) {
        if (ParseExpression(child, name) != 0) {
            TARV_LOGE("parse expression fail");
            return -1;
        }
    }
    // A group without expressions is listed too, but gets no entry in exprGroups; GetGroup then
    // gives an empty span for it.
    groupList.push_back(name);
    return 0;
}

int TarvScene::ParseExpression(const ParseXml& node, const std::string& group) {
    std::string name;
    if (node.GetPropValue("name", name) != 0) {
        TARV_LOGE("get expression name fail");
        return -1;
    }
    std::string value;
    if (node.GetPropValue("value", value) != 0) {
        TARV_LOGE("get expression %{public}s value fail", name);
        return -1;
    }
    Expression expression(name);
    expression.SetInDevice(ParseExpressionDevice(node, "in_device", name, group));
    expression.SetOutDevice(ParseExpressionDevice(node, "out_device", name, group));
    if (expression.GetInDevice() == TARV_NO_DEVICE && expression.GetOutDevice() == TARV_NO_DEVICE) {
        TARV_LOGE("in and out id all invalid for %{public}s", name);
        return -1;
    }
    if (std::string key; node.GetPropValue("custom_key", key) == 0) {
        expression.SetCustomKey(key);
    }
    if (ParseFactors(expression, value) != 0) {
        TARV_LOGE("in expression \"%{public}s\" of group %{public}s", name, group);
        TARV_LOGE("parse expression factor fail");
        return -1;
    }
    // Only a fully parsed expression is added. Growing the vector can move the ones already in it,
    // so pointers returned by a query do not survive further parsing of the same group.
    exprGroups[group].push_back(std::move(expression));
    return 0;
}

// A name that the platform does not know is device 0, which lets an expression give a custom key alone. It is kept,
// and logged unless it is the name of no device.
int TarvScene::ParseExpressionDevice(const ParseXml& node, const char* attribute, const std::string& expression,
                                     const std::string& group) {
    std::string name;
    node.GetPropValue(attribute, name);
    if (name.empty()) {
        return TARV_NO_DEVICE;
    }
    const audio_devices_t id = TarvPlatform::Instance()->GetPlatformDeviceId(name);
    if (id == AUDIO_DEVICE_NONE && name != TarvPlatform::NO_DEVICE_NAME) {
        TARV_LOGE("unknown %{public}s %{public}s in expression \"%{public}s\" of group %{public}s", attribute, name,
                  expression, group);
    }
    return static_cast<int>(id);
}

int TarvScene::ParseFactors(Expression& expression, const std::string& value) {
    if (value.empty()) {
        TARV_LOGE("expression value is null");
        return -1;
    }
    for (const std::string& text : MiscHelps::SplitString(value, ",")) {
        if (ParseFactor(expression, text) != 0) {
            return -1;
        }
    }
    return 0;
}

int TarvScene::ParseFactor(Expression& expression, const std::string& text) {
    // The first operator that cuts the text into exactly two sides is final: an unknown word on
    // the left is then an error, not a reason to try the next operator.
    for (const std::string& opr : Factor::Oprs()) {
        const std::vector<std::string> sides = MiscHelps::SplitString(text, opr);
        if (sides.size() != 2) {
            continue;
        }
        const std::string& key = sides.front();
        const auto word = words.find(key);
        if (word == words.end()) {
            TARV_LOGE("invalid factor key %{public}s", key);
            return -1;
        }
        if (expression.AddFactor(key, opr, sides.back(), &word->second) != 0) {
            TARV_LOGE("add factor with key %{public}s fail", key);
            return -1;
        }
        return 0;
    }
    TARV_LOGE("expression factor %{public}s is illegal", text);
    return -1;
}

std::span<const Expression> TarvScene::GetGroup(std::string_view group) {
    const auto found = exprGroups.find(group);
    return found != exprGroups.end() ? found->second : std::span<const Expression>();
}

const Expression* TarvScene::GetExpression(int handle, std::string_view group,
                                           const std::function<bool(const Expression&)>& filter) {
    // This query is given no devices and uses those that the two device queries last remembered.
    // An empty filter accepts every expression; it is tested here because calling an empty
    // std::function throws.
    return Query(handle, tOutDevice, tInDevice).FindIn(GetGroup(group), [&](const Expression& expression) {
        return !filter || filter(expression);
    });
}

int TarvScene::GetSceneOutputDevice(int handle, audio_devices_t device, std::string_view group,
                                    std::string_view& customKey) {
    Remember(tOutDevice, device);
    Query query(handle, device, tInDevice);
    return ChooseDevice<&Expression::GetOutDevice>(query, GetGroup(group), customKey);
}

int TarvScene::GetSceneInputDevice(int handle, audio_devices_t device, std::string_view group,
                                   std::string_view& customKey) {
    // A factor of an input expression may ask for the output devices, so they are read anew here
    // instead of taking what the last query left in tOutDevice.
    const audio_devices_t outDevices = TarvStreamOut::GetAudioDevice();
    Remember(tOutDevice, outDevices);
    Remember(tInDevice, device);
    Query query(handle, outDevices, device);
    return ChooseDevice<&Expression::GetInDevice>(query, GetGroup(group), customKey);
}

const char* TarvScene::GetExprGroupName(int index) {
    // std::cmp_less compares by true value, so -1 would pass as less than the size; hence the
    // separate test. A caller can count up from 0 until it gets null.
    return index >= 0 && std::cmp_less(index, groupList.size()) ? groupList[index].c_str() : nullptr;
}

}  // namespace tarv
