/*
 * Reads an algorithm's parameter file name and its on/off state from its XML element. The file
 * name can be made to depend on the amplifier's chip model, and the state comes from a node whose
 * path the element gives.
 */
#include "dsp/dsp_algo_attr.h"

#include "device/tarv_device.h"
#include "utils/knode.h"
#include "utils/log.h"

namespace tarv {

int DspAlgoAttr::Parse(const ParseXml& classElement) {
    if (classElement.GetPropValue("xml_name", xmlFile) != 0) {
        TARV_LOGE("get xml_name config fail");
    } else {
        TARV_LOGI("xml %{public}s", xmlFile);
    }
    if (bool related = false; classElement.GetPropValueBool("smartpa_related", related) == 0 && related) {
        xmlFile = GetPAChipModel() + "_" + xmlFile;
    } else {
        TARV_LOGI("xml file name is not related with smartpa");
    }
    ParseSwitchState(classElement);
    return 0;
}

void DspAlgoAttr::ParseSwitchState(const ParseXml& classElement) {
    std::string path;
    if (classElement.GetPropValue("switch", path) != 0) {
        TARV_LOGI("no switch config node");
        enable = true;
        return;
    }
    // Anything but "true" turns the algorithm off, whereas an element without a switch leaves it
    // on.
    enable = KnodeReader(path).ReadOr("false") == "true";
    TARV_LOGI("switch state %{public}d", enable);
}

std::string DspAlgoAttr::GetPAChipModel() {
    const std::string answer = TarvDevice::GetDeviceParameters(StrParams("show_RealTime_ChipModel"));
    // "abc_12" gives "abc"; without an underscore, find answers npos and the whole text is kept.
    return answer.substr(0, answer.find('_'));
}

}  // namespace tarv
