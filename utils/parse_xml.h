#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarv {

struct XmlElement;

// A cursor in a parsed XML file. Copies share the immutable document, so they are cheap and each thread can have one.
//
// A reader stands on one element, at first the root, and has a match: the element that the last search found, or the
// one it stands on. A path is steps joined by ";": "-TScene" names a tag, "-Pname=x" asks the element named before it
// for an attribute value, and a further "-T" goes down to a child. Operations answer 0, or -1 with `out` left alone.
class ParseXml {
public:
    ParseXml() = default;

    // A file that is missing, malformed or absurdly deep is logged and gives an invalid reader.
    explicit ParseXml(const std::string& path);

    bool IsValid() const { return elements != nullptr; }

    // Moves to the first match anywhere under the root, in document order.
    int GetFirstNode(std::string_view path);

    // The same, but with `next` each call moves to a further match. A walk begins with the first one, also after
    // GetFirstNode.
    int GetNextNode(std::string_view path, bool next);

    // Matches the first child of the current node that `path` names, without moving; with `next`, the following one.
    // A change of path starts anew.
    int GetChildrenNode(std::string_view path, bool next);

    // A reader that stands on the match.
    ParseXml ToggleToChildren() const;

    // A reader on the first child that matches, invalid when there is none; and a reader on each child that matches.
    ParseXml Child(std::string_view path) const;
    std::vector<ParseXml> Children(std::string_view path) const;

    // The match's attributes. Numbers are decimal and must fit; lists are separated by commas.
    int GetPropValue(std::string_view name, std::string& out) const;
    int GetPropValue(std::string_view name, int& out) const;
    int GetPropValue(std::string_view name, unsigned int& out) const;
    int GetPropValue(std::string_view name, std::vector<signed char>& out) const;
    int GetPropValue(std::string_view name, std::vector<short>& out) const;
    int GetPropValueBool(std::string_view name, bool& out) const;

private:
    // Where a series of searches with one path has got to.
    struct Walk {
        std::string path;
        size_t last = 0;
    };

    ParseXml At(size_t index) const;
    bool Advance(Walk& walk, std::string_view path, bool next, bool childrenOnly) const;

    std::shared_ptr<const std::vector<XmlElement>> elements;  // in document order, the root first
    size_t current = 0;
    size_t match = 0;
    Walk nodeWalk;
    Walk childWalk;
};

}  // namespace tarv
