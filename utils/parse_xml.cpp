#include "utils/parse_xml.h"

#include <expat.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "utils/file.h"
#include "utils/log.h"
#include "utils/misc_helps.h"
#include "utils/text.h"

namespace tarv {

struct XmlElement {
    std::string tag;
    std::vector<std::pair<std::string, std::string>> attributes;
    size_t parent = 0;
    size_t end = 0;  // the index after its last descendant

    const std::string* Attribute(std::string_view name) const {
        const auto found = std::ranges::find_if(attributes, [name](const auto& pair) { return pair.first == name; });
        return found != attributes.end() ? &found->second : nullptr;
    }
};

namespace {

using Elements = std::vector<XmlElement>;

constexpr size_t ROOT = 0;
constexpr size_t MAX_DEPTH = 64;

// Expat opens no file itself, and without a handler for them it leaves external entities alone.
class DocumentReader {
public:
    std::shared_ptr<const Elements> Read(const std::string& path) {
        if (const char* reason = Parse(File(path, O_RDONLY))) {
            const unsigned long line = parser != nullptr ? XML_GetCurrentLineNumber(parser.get()) : 0;
            TARV_LOGE("parse xml %{public}s fail at line %{public}lu: %{public}s", path, line, reason);
            return nullptr;
        }
        return std::make_shared<const Elements>(std::move(elements));
    }

private:
    // Answers why it failed, or null.
    const char* Parse(const File& file) {
        if (!file.IsOpen()) {
            return std::strerror(errno);
        }
        parser.reset(XML_ParserCreate(nullptr));
        if (parser == nullptr) {
            return std::strerror(ENOMEM);
        }
        XML_SetUserData(parser.get(), this);
        XML_SetElementHandler(parser.get(), OnStart, OnEnd);
        char block[4096];
        for (ssize_t size = 1; size != 0;) {
            size = file.Read(block, sizeof block);
            if (size < 0) {
                return std::strerror(errno);
            }
            if (XML_Parse(parser.get(), block, static_cast<int>(size), size == 0 ? 1 : 0) != XML_STATUS_OK) {
                const XML_Error error = XML_GetErrorCode(parser.get());
                return error == XML_ERROR_ABORTED ? "elements nested too deeply" : XML_ErrorString(error);
            }
        }
        return nullptr;
    }

    static void OnStart(void* user, const char* tag, const char** attributes) {
        auto& self = *static_cast<DocumentReader*>(user);
        XmlElement& element = self.elements.emplace_back();
        element.tag = tag;
        element.parent = self.open.empty() ? ROOT : self.open.back();
        for (; *attributes != nullptr; attributes += 2) {
            element.attributes.emplace_back(attributes[0], attributes[1]);
        }
        self.open.push_back(self.elements.size() - 1);
        if (self.open.size() > MAX_DEPTH) {
            XML_StopParser(self.parser.get(), XML_FALSE);
        }
    }

    static void OnEnd(void* user, const char*) {
        auto& self = *static_cast<DocumentReader*>(user);
        self.elements[self.open.back()].end = self.elements.size();
        self.open.pop_back();
    }

    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser{nullptr, XML_ParserFree};
    Elements elements;
    std::vector<size_t> open;  // the elements whose end tag is still to come
};

// Reads the path backwards and climbs from `index`. Answers the parent of the element that the first step names.
std::optional<size_t> MatchPath(const Elements& elements, size_t index, std::string_view path) {
    for (;;) {
        const size_t separator = path.rfind(';');
        const bool first = separator == std::string_view::npos;
        const std::string_view step = first ? path : path.substr(separator + 1);
        const XmlElement& element = elements[index];
        const size_t equals = step.find('=');
        if (index == ROOT) {
            return std::nullopt;
        }
        if (step.starts_with("-P") && equals != std::string_view::npos) {
            const std::string* value = element.Attribute(step.substr(2, equals - 2));
            if (value == nullptr || *value != step.substr(equals + 1)) {
                return std::nullopt;
            }
        } else if (step.starts_with("-T") && step.substr(2) == element.tag) {
            index = element.parent;
        } else {
            return std::nullopt;
        }
        if (first) {
            return element.parent;
        }
        path = path.substr(0, separator);
    }
}

std::string_view Trimmed(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(WHITE_SPACE), text.size()));
    return text.substr(0, text.find_last_not_of(WHITE_SPACE) + 1);
}

template <typename T>
std::optional<T> ToNumber(std::string_view text) {
    return ParseNumber<T>(Trimmed(text));
}

template <typename T>
std::optional<std::vector<T>> ToList(std::string_view text) {
    std::vector<T> list;
    for (const std::string& item : MiscHelps::SplitString(Trimmed(text), ",")) {
        const std::optional<T> number = ToNumber<T>(item);
        if (!number) {
            return std::nullopt;
        }
        list.push_back(*number);
    }
    return list;
}

std::optional<bool> ToBool(std::string_view text) {
    return text == "true" || text == "false" ? std::optional(text == "true") : std::nullopt;
}

template <typename T>
int ReadAs(const ParseXml& xml, std::string_view name, T& out, std::optional<T> (*convert)(std::string_view)) {
    std::string text;
    std::optional<T> value = xml.GetPropValue(name, text) == 0 ? convert(text) : std::nullopt;
    if (!value) {
        return -1;
    }
    out = std::move(*value);
    return 0;
}

}  // namespace

ParseXml::ParseXml(const std::string& path) : elements(DocumentReader().Read(path)) {}

ParseXml ParseXml::At(size_t index) const {
    ParseXml reader;
    reader.elements = elements;
    reader.current = reader.match = index;
    return reader;
}

bool ParseXml::Advance(Walk& walk, std::string_view path, bool next, bool childrenOnly) const {
    if (!IsValid()) {
        return false;
    }
    const size_t scope = childrenOnly ? current : ROOT;
    if (!next || walk.path != path) {
        walk = {std::string(path), scope};
    }
    for (size_t index = walk.last + 1; index < (*elements)[scope].end; ++index) {
        const std::optional<size_t> parent = MatchPath(*elements, index, path);
        if (parent && (!childrenOnly || *parent == scope)) {
            walk.last = index;
            return true;
        }
    }
    return false;
}

int ParseXml::GetFirstNode(std::string_view path) {
    const int result = GetNextNode(path, false);
    nodeWalk = {};
    return result;
}

int ParseXml::GetNextNode(std::string_view path, bool next) {
    if (!Advance(nodeWalk, path, next, false)) {
        return -1;
    }
    current = match = nodeWalk.last;
    childWalk = {};
    return 0;
}

int ParseXml::GetChildrenNode(std::string_view path, bool next) {
    const bool found = Advance(childWalk, path, next, true);
    match = found ? childWalk.last : current;
    return found ? 0 : -1;
}

ParseXml ParseXml::ToggleToChildren() const {
    return At(match);
}

ParseXml ParseXml::Child(std::string_view path) const {
    Walk walk;
    return Advance(walk, path, false, true) ? At(walk.last) : ParseXml();
}

std::vector<ParseXml> ParseXml::Children(std::string_view path) const {
    std::vector<ParseXml> children;
    for (Walk walk; Advance(walk, path, true, true);) {
        children.push_back(At(walk.last));
    }
    return children;
}

int ParseXml::GetPropValue(std::string_view name, std::string& out) const {
    const std::string* value = IsValid() ? (*elements)[match].Attribute(name) : nullptr;
    if (value == nullptr) {
        return -1;
    }
    out = *value;
    return 0;
}

int ParseXml::GetPropValue(std::string_view name, int& out) const {
    return ReadAs(*this, name, out, ToNumber<int>);
}

int ParseXml::GetPropValue(std::string_view name, unsigned int& out) const {
    return ReadAs(*this, name, out, ToNumber<unsigned int>);
}

int ParseXml::GetPropValue(std::string_view name, std::vector<signed char>& out) const {
    return ReadAs(*this, name, out, ToList<signed char>);
}

int ParseXml::GetPropValue(std::string_view name, std::vector<short>& out) const {
    return ReadAs(*this, name, out, ToList<short>);
}

int ParseXml::GetPropValueBool(std::string_view name, bool& out) const {
    return ReadAs(*this, name, out, ToBool);
}

}  // namespace tarv
