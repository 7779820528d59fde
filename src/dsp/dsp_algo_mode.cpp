/*
 * Builds the messages that enter and leave one mode from the mode's XML element, and sends them
 * through a function that the caller passes. The constructor does all the reading: it finds the
 * element by the mode's name, then parses the list for entering, which must exist, and the one for
 * leaving, which may be missing. Each entry's type decides whether its content is a number, OEM
 * data or a scene of the parameter file. `valid` tells whether that reading succeeded, and without
 * it In and Exit send nothing.
 */
#include "dsp/dsp_algo_mode.h"

#include <optional>

#include "dsp/dsp_algo_xml.h"
#include "utils/log.h"
#include "utils/tarv_config.h"

namespace tarv {
namespace {

std::optional<DspMsgId> ReadId(const ParseXml& node) {
    std::string text;
    if (node.GetPropValue("id", text) != 0) {
        TARV_LOGE("msg id config fail");
        return std::nullopt;
    }
    if (const DspMsgId id(text); id.IsValid()) {
        return id;
    }
    TARV_LOGE("msg id value invalid %{public}s", text);
    return std::nullopt;
}

std::optional<DspMsgAttr> ReadAttr(const ParseXml& node) {
    std::string text;
    if (node.GetPropValue("attr", text) != 0) {
        TARV_LOGE("msg attr config fail");
        return std::nullopt;
    }
    if (const std::optional<DspMsgAttr> attr = DspMsgAttr::Parse(text); attr && attr->IsValid()) {
        return attr;
    }
    TARV_LOGE("msg attr value invalid %{public}s", text);
    return std::nullopt;
}

}  // namespace

// The factory reads this->attr because the parameter of the same name has already been moved from.
// This relies on the class declaring `attr` before `factory`, as members are initialised in the
// order of their declaration.
DspAlgoMode::DspAlgoMode(std::string mode, std::string place, const ParseXml& classElement, DspAlgoAttr attr)
    : mode(std::move(mode)), place(std::move(place)), attr(std::move(attr)), factory(this->attr.GetModuleId()) {
    const ParseXml node = GetConfigParser(classElement);
    valid = node.IsValid() && ParseInMsgList(node) && ParseEixtMsgList(node);
}

ParseXml DspAlgoMode::GetConfigParser(const ParseXml& classElement) const {
    for (const ParseXml& node : classElement.Children("-TMode")) {
        // An element without a name is logged and passed over; the search goes on behind it.
        if (std::string name; node.GetPropValue("name", name) != 0) {
            TARV_LOGE("get mode name fail");
        } else if (name == mode) {
            return node;
        }
    }
    return {};
}

bool DspAlgoMode::ParseInMsgList(const ParseXml& node) {
    const ParseXml listNode = node.Child("-TInMsgList");
    if (!listNode.IsValid()) {
        TARV_LOGE("get in msg list node fail");
        return false;
    }
    return ParseMsg(listNode, in);
}

bool DspAlgoMode::ParseEixtMsgList(const ParseXml& node) {
    const ParseXml listNode = node.Child("-TExitMsgList");
    if (!listNode.IsValid()) {
        TARV_LOGI("no exit msg list");
        // The mode stays valid, and Exit answers 0 for the empty list.
        return true;
    }
    return ParseMsg(listNode, exit);
}

bool DspAlgoMode::ParseMsg(const ParseXml& listNode, MessageList& list) const {
    for (const ParseXml& node : listNode.Children("-Tmsg")) {
        const std::optional<DspMsgId> id = ReadId(node);
        // ReadAttr runs only when the id was readable, so an empty msgAttr stands for the failure
        // of either and one test covers both.
        const std::optional<DspMsgAttr> msgAttr = id ? ReadAttr(node) : std::nullopt;
        if (!msgAttr) {
            return false;
        }
        std::string type;
        if (node.GetPropValue("type", type) != 0) {
            TARV_LOGE("msg type config fail");
            return false;
        }
        std::string value;
        if (node.GetPropValue("value", value) != 0) {
            // Not an error yet, since a plain message may go without a value; "oem" and "xml"
            // messages refuse an empty one when they are made.
            TARV_LOGD("msg value not config");
        }
        // A message that cannot be made is left out and the mode stays valid, whereas a missing
        // id, attr or type rejects the mode. If the second of three entries has no OEM data, the
        // list holds the first and the third. A list emptied this way makes In fail but not Exit.
        if (Message message = CreateMsg(*id, *msgAttr, type, value)) {
            list.push_back(std::move(message));
        }
    }
    return true;
}

DspAlgoMode::Message DspAlgoMode::CreateMsg(DspMsgId id, const DspMsgAttr& msgAttr, const std::string& type,
                                            const std::string& value) const {
    if (type == "oem") {
        return CreateOemMsg(id, msgAttr, value);
    }
    // Any other type goes to the factory's string overload, so it needs an empty value or a number
    // there.
    return type == "xml" ? CreateXmlMsg(id, msgAttr, value) : factory.Create(id, value, msgAttr);
}

DspAlgoMode::Message DspAlgoMode::CreateOemMsg(DspMsgId id, const DspMsgAttr& msgAttr, const std::string& name) const {
    std::vector<uint8_t> bytes;
    if (name.empty()) {
        TARV_LOGE("oem id is empty");
    } else if (OemManager::Read(name, bytes) != 0) {
        TARV_LOGE("oem read fail for %{public}s", name);
    } else if (bytes.empty()) {
        TARV_LOGE("oem value size error for %{public}s", name);
    } else {
        return factory.Create(id, bytes, msgAttr);
    }
    return nullptr;
}

DspAlgoMode::Message DspAlgoMode::CreateXmlMsg(DspMsgId id, const DspMsgAttr& msgAttr, const std::string& scene) const {
    if (scene.empty()) {
        TARV_LOGE("xml msg scene is empty");
        return nullptr;
    }
    const DspAlgoXml file(attr.GetXmlFile());
    if (!file.IsValid()) {
        TARV_LOGE("xml file %{public}s is not valid", attr.GetXmlFile());
        return nullptr;
    }
    // The place is matched before the scene, so one scene name can stand for different bytes at
    // different places.
    const std::vector<uint8_t> bytes = file.GetValue(place, scene);
    if (bytes.empty()) {
        TARV_LOGE("xml value size error for %{public}s", scene);
        return nullptr;
    }
    return factory.Create(id, bytes, msgAttr);
}

int DspAlgoMode::In(const SendFunc& send) {
    // An empty function object is refused too, as calling it would throw.
    return valid && send && !in.empty() ? SendMsgList(in, send) : -1;
}

int DspAlgoMode::Exit(const SendFunc& send) {
    if (!valid || !send) {
        return -1;
    }
    return exit.empty() ? 0 : SendMsgList(exit, send);
}

int DspAlgoMode::SendMsgList(MessageList& list, const SendFunc& send) {
    TARV_LOGI("to send msg size %{public}d", static_cast<int>(list.size()));
    for (Message& message : list) {
        // Sending stops at the first failure, and what has already gone out is not taken back. The
        // null test matters when a list is sent again after the sender has taken a message over.
        if (message == nullptr || send(message) != 0) {
            TARV_LOGE("msg send fail");
            return -1;
        }
    }
    return 0;
}

}  // namespace tarv
