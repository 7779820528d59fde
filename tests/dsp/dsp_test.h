/*
 * Builds the XML for DSP modes and the record lines expected from them, and gives the fixture that
 * runs requests through the VirtualDsp singleton. A test composes messages with Msg or Mark, wraps
 * them with Mode and Algo, writes them with Configure, then compares what Open or Close returns
 * with Marks.
 */
#pragma once

#include <cerrno>
#include <initializer_list>
#include <string>
#include <vector>

#include "dsp/virtual_dsp.h"
#include "support/phone_test.h"

namespace tarv::test {

inline const std::string PSZ = "DspPszAlgo";
inline const std::string ULTRA = "DspUltraAlgo";
inline const std::string ASYNC = "async c00c4170 ";

inline std::string Msg(const std::string& id, const std::string& attr, const std::string& type,
                       const std::string& value) {
    return "<msg id='" + id + "' attr='" + attr + "' type='" + type + "' value='" + value + "'/>";
}

// A message that reaches the DSP as nothing but its mark, for tests of order.
inline std::string Mark(int mark, int cmd = 1) {
    // Without a packet the id stays off the wire, so `cmd` can steer an algorithm that looks at it
    // while the bytes stay the same.
    return Msg("1,0," + std::to_string(cmd), "NoResult,NoPacket", "int", std::to_string(mark));
}

// What the DSP sees of such messages.
inline Lines Marks(std::initializer_list<char> marks) {
    Lines messages;
    for (const char mark : marks) {
        // A 32-bit int with the low byte first: mark 10 becomes 0a000000.
        messages.push_back(ASYNC + Hex({&mark, 1}) + "000000");
    }
    return messages;
}

inline std::string Mode(const std::string& name, const std::string& in, const std::string& exit = "") {
    return "<Mode name='" + name + "'><InMsgList>" + in + "</InMsgList>" +
           (exit.empty() ? "" : "<ExitMsgList>" + exit + "</ExitMsgList>") + "</Mode>";
}

inline std::string Algo(const std::string& name, const std::string& modes, const std::string& attributes = "") {
    return "<" + name + " " + attributes + ">" + modes + "</" + name + ">";
}

class DspTest : public LibraryTest {
protected:
    void Configure(const std::string& algos) const { WriteConfig("<VirtualDsp>" + algos + "</VirtualDsp>"); }

    // Both answer what reached the DSP.
    Lines Open(int handle, const std::string& algo, const std::string& mode, int priority = 0) const {
        VirtualDsp::Instance()->Open(handle, {{priority, {algo, mode}}});
        // Taking the record empties it, so each call answers for itself alone.
        return TakeDsp();
    }

    Lines Close(int handle) const {
        VirtualDsp::Instance()->Close(handle);
        return TakeDsp();
    }

    static void FailMark(int mark) {
        // Compares the first byte only, which suits unpacked marks. The failing message still
        // appears in the DSP's record.
        AnswerDsp([mark](auto request, auto) { return request[0] == mark ? -EIO : 0; });
    }
};

}  // namespace tarv::test
