#include "scene/tarv_scene.h"
#include "stream/tarv_stream_in.h"
#include "utils/knode.h"
#include "utils/log.h"

namespace tarv {

// An ordinary recording.
class RecordScene : public TarvScene {
public:
    int Init() override;
    Value IsActive(int handle) override;

private:
    static Value IsVantorShellOn(int handle);
};

TARV_REGISTER_CLASS(TarvSceneRegister, RecordScene);

int RecordScene::Init() {
    RegisterWord("vantor_shell", IsVantorShellOn);
    return 0;
}

Value RecordScene::IsActive(int handle) {
    if (TarvStream::IsPlayBack(handle)) {
        return Value(false);
    }
    const audio_source_t source = TarvStreamIn::GetSource(handle);
    return Value(source == AUDIO_SOURCE_DEFAULT || source == AUDIO_SOURCE_MIC || source == AUDIO_SOURCE_CAMCORDER);
}

// Nothing announces the shell, so this word alone reads a node whenever it is asked.
Value RecordScene::IsVantorShellOn(int /*handle*/) {
    int attached = 0;
    KnodeReader("/sys/class/qz_usb/usb_extra_modem/attach_status").ReadStr2T(attached, 0, KnodeReader::DEC);
    TARV_LOGD("attach_status:%{public}d", attached);
    return Value(long{attached});
}

}  // namespace tarv
