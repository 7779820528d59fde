#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dsp/dsp_algo_attr.h"
#include "dsp/dsp_algo_msg.h"

namespace tarv {

// The messages that enter and leave one configured mode. It is built anew from the XML each time that the mode is
// entered or left.
class DspAlgoMode {
public:
    // Answers 0 on success, and may take the message over.
    using SendFunc = std::function<int(std::unique_ptr<DspAlgoMsg>&)>;

    DspAlgoMode(std::string mode, std::string place, const ParseXml& classElement, DspAlgoAttr attr);

    // 0, or -1 at the first message that fails.
    // Entering also fails when the mode has no message for it; leaving does not.
    int In(const SendFunc& send);
    int Exit(const SendFunc& send);

    const std::string& GetName() const { return mode; }
    const std::string& GetPlace() const { return place; }

private:
    using Message = std::unique_ptr<DspAlgoMsg>;
    using MessageList = std::vector<Message>;

    ParseXml GetConfigParser(const ParseXml& classElement) const;
    bool ParseInMsgList(const ParseXml& node);
    bool ParseEixtMsgList(const ParseXml& node);
    bool ParseMsg(const ParseXml& listNode, MessageList& list) const;
    Message CreateMsg(DspMsgId id, const DspMsgAttr& msgAttr, const std::string& type, const std::string& value) const;
    Message CreateOemMsg(DspMsgId id, const DspMsgAttr& msgAttr, const std::string& name) const;
    Message CreateXmlMsg(DspMsgId id, const DspMsgAttr& msgAttr, const std::string& scene) const;
    static int SendMsgList(MessageList& list, const SendFunc& send);

    const std::string mode;
    const std::string place;
    const DspAlgoAttr attr;
    const DspAlgoMsgFactory factory;
    bool valid = false;
    MessageList in;
    MessageList exit;
};

}  // namespace tarv
