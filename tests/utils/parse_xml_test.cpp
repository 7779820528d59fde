/*
 * Checks ParseXml on small documents written to the test phone, some of them broken on purpose. A
 * path is a chain of steps joined by `;`, where `-T` gives a tag and `-P` an attribute with its
 * value. Walks collect the ids of their matches in one string, so a whole order is compared at
 * once. A reader remembers its last match, and several tests turn on what moves that position:
 * stepping, copying, making child readers or looking at children.
 */
#include "utils/parse_xml.h"

#include "support/phone_test.h"

namespace tarv::test {
namespace {

class ParseXmlTest : public PhoneTest {
protected:
    ParseXml Parse(const std::string& content) const {
        WriteFile("/a.xml", content);
        return ParseXml("/a.xml");
    }

    // Of the reader's match.
    static std::string Id(const ParseXml& xml) {
        // Stays `?` when there is no match or no such attribute, because GetPropValue leaves the
        // variable alone on failure.
        std::string id = "?";
        xml.GetPropValue("id", id);
        return id;
    }

    // The ids that `step` passes until it fails.
    static std::string Walk(ParseXml xml, int (ParseXml::*step)(std::string_view, bool), const char* path) {
        // The reader is taken by value, so the caller's own does not move.
        std::string ids;
        // The bound ends the loop if a step never fails; the ids in the tree are single
        // characters, far fewer than 20.
        while (ids.size() < 20 && (xml.*step)(path, true) == 0) {
            ids += Id(xml);
        }
        return ids;
    }

    // Digits mark the N elements under the root and letters the rest. Element 2 lies inside
    // element 1, which tells descendants from direct children, and `kind` occurs on both N and
    // Group.
    ParseXml Tree() const {
        return Parse(R"(<N id="r">
            <Group id="g"><N id="1" kind="x"><N id="2"/></N><Other id="o"/><N id="3" kind="y"/></Group>
            <N id="4" kind="y"><Leaf id="l"/></N>
            <Group id="h" kind="y"><N id="5"/></Group>
        </N>)");
    }
};

TEST_F(ParseXmlTest, WalksAllDescendantsInDocumentOrderBeginningWithTheFirstMatch) {
    // A bare tag searches all depths below the root, hence the 2 in `12345`. After a Group step
    // only direct children count, so `135` lacks it.
    const std::pair<const char*, std::string> cases[] = {
        {"-TN", "12345"},
        {"-TN;-Pkind=y", "34"},
        {"-TGroup;-TN", "135"},
        {"-TGroup;-Pkind=y;-TN", "5"},
    };
    for (const auto& [path, ids] : cases) {
        ParseXml xml = Tree();
        ASSERT_EQ(xml.GetFirstNode("-TLeaf"), 0);  // where the reader stood does not matter
        ASSERT_EQ(xml.GetFirstNode(path), 0) << path;
        EXPECT_EQ(Id(xml), ids.substr(0, 1)) << path;
        // The reader already stands on the first match, yet the walk must yield it too: the first
        // GetNextNode after GetFirstNode gives the same element again.
        EXPECT_EQ(Walk(xml, &ParseXml::GetNextNode, path), ids) << path;
    }
    // Tags match in full and by case, and an attribute step needs a value. The Leaf lies in
    // element 4, not in a Group.
    for (const char* path : {"-Tn", "-TGro", "-TN;-Pkind=", "-TN;-Pkind", "-TGroup;-TLeaf", "N", "", ";"}) {
        EXPECT_LT(Tree().GetFirstNode(path), 0) << path;
    }
}

TEST_F(ParseXmlTest, StepsThroughDirectChildrenOnly) {
    ParseXml group = Tree();
    // At the root only element 4 is a direct child with this tag; the other N elements lie deeper.
    EXPECT_EQ(Walk(group, &ParseXml::GetChildrenNode, "-TN"), "4");
    ASSERT_EQ(group.GetFirstNode("-TGroup"), 0);

    EXPECT_EQ(Walk(group, &ParseXml::GetChildrenNode, "-TN"), "13");
    EXPECT_EQ(Walk(group, &ParseXml::GetChildrenNode, "-TN;-Pkind=y"), "3");
    EXPECT_THAT(group.Children("-TN"), ElementsAre(::testing::ResultOf(Id, "1"), ::testing::ResultOf(Id, "3")));
    EXPECT_EQ(Id(group.Child("-TOther")), "o");
    EXPECT_FALSE(group.Child("-TLeaf").IsValid());

    // Without `next` the search starts anew, and another tag is found wherever the last match lay.
    for (const auto& [path, next, id] : {std::tuple{"-TN", true, "1"},
                                         {"-TN", true, "3"},
                                         {"-TN", false, "1"},
                                         {"-TN", true, "3"},
                                         {"-TOther", true, "o"}}) {
        // One reader serves all rows, so each depends on the one before. The last finds `o`
        // although it lies before element 3, where the reader stood.
        EXPECT_EQ(group.GetChildrenNode(path, next), 0);
        EXPECT_EQ(Id(group), id);
    }
}

TEST_F(ParseXmlTest, CopiesAndChildReadersMoveOnTheirOwnAndOutliveTheirSource) {
    auto source = std::make_unique<ParseXml>(Tree().Child("-TGroup"));
    ASSERT_EQ(source->GetChildrenNode("-TN", true), 0);
    const ParseXml copy = *source;
    // Its root is the element matched just now, element 1, so its children are those of that
    // element.
    const ParseXml child = source->ToggleToChildren();
    // Moves the source on to element 3; the copy must still stand on 1 and go on to 3 by itself.
    ASSERT_EQ(source->GetChildrenNode("-TN", true), 0);
    source.reset();

    EXPECT_EQ(Id(copy), "1");
    EXPECT_EQ(Walk(copy, &ParseXml::GetChildrenNode, "-TN"), "3");
    EXPECT_EQ(Id(child), "1");
    EXPECT_EQ(Walk(child, &ParseXml::GetChildrenNode, "-TN"), "2");
}

TEST_F(ParseXmlTest, LookingAtChildrenDoesNotDisturbAWalk) {
    ParseXml xml = Tree();
    std::string ids;
    while (ids.size() < 20 && xml.GetNextNode("-TGroup", true) == 0) {
        ids += Id(xml);
        // From here Id answers for the child, while the next GetNextNode still goes on from the
        // group: g, 1, h, 5.
        ASSERT_EQ(xml.GetChildrenNode("-TN", true), 0);
        ids += Id(xml);
    }
    EXPECT_EQ(ids, "g1h5");
}

// The attribute as a T, or nothing when it is refused, which must leave the variable alone.
template <typename T>
std::optional<T> Attribute(const ParseXml& xml, const char* name, const T& before) {
    T value = before;
    if (xml.GetPropValue(name, value) == 0) {
        return value;
    }
    EXPECT_EQ(value, before) << name;
    return std::nullopt;
}

TEST_F(ParseXmlTest, RefusesAttributesThatDoNotFitTheirType) {
    const ParseXml xml = Parse(R"(<r min="-2147483648" big="2147483648" huge="4294967296" spaced=" 7 " unit="7ms"
        empty="" bytes="-128, 127" shorts="1,128,-32768" wide="1,32768" gap="1,,2" yes="true" no="false" loud="TRUE"
        text="a&amp;b"/>)");
    using Bytes = std::vector<signed char>;
    using Shorts = std::vector<short>;

    EXPECT_EQ(Attribute<std::string>(xml, "text", "?"), "a&b");
    EXPECT_EQ(Attribute<std::string>(xml, "empty", "?"), "");
    EXPECT_EQ(Attribute<std::string>(xml, "absent", "?"), std::nullopt);
    EXPECT_EQ(Attribute(xml, "min", 9), INT32_MIN);
    EXPECT_EQ(Attribute(xml, "spaced", 9), 7);
    // One more than INT32_MAX, so it fits the unsigned type alone.
    EXPECT_EQ(Attribute(xml, "big", 9U), 2147483648U);
    // An empty value is a valid string but no number.
    for (const char* name : {"big", "unit", "empty", "absent"}) {
        EXPECT_EQ(Attribute(xml, name, 9), std::nullopt) << name;
    }
    // A negative number is refused, not wrapped, and 4294967296 is one more than 32 bits hold.
    for (const char* name : {"min", "huge"}) {
        EXPECT_EQ(Attribute(xml, name, 9U), std::nullopt) << name;
    }
    EXPECT_EQ(Attribute(xml, "bytes", Bytes{9}), (Bytes{-128, 127}));
    EXPECT_EQ(Attribute(xml, "shorts", Shorts{9}), (Shorts{1, 128, -32768}));
    // The 128 does not fit a signed char, and that one element refuses the whole list.
    EXPECT_EQ(Attribute(xml, "shorts", Bytes{9}), std::nullopt);
    EXPECT_EQ(Attribute(xml, "wide", Shorts{9}), std::nullopt);
    EXPECT_EQ(Attribute(xml, "gap", Shorts{9}), std::nullopt);

    bool flag = false;
    EXPECT_TRUE(xml.GetPropValueBool("yes", flag) == 0 && flag);
    // Relies on the true left by the line before: a refused value must not change the flag.
    EXPECT_TRUE(xml.GetPropValueBool("loud", flag) != 0 && flag);
    EXPECT_TRUE(xml.GetPropValueBool("no", flag) == 0 && !flag);
}

TEST_F(ParseXmlTest, ABadFileGivesOneLogLineAndAReaderThatFindsNothing) {
    // The elements are never closed, so the log must name the depth and not the missing end.
    std::string deep;
    for (int level = 0; level < 100000; ++level) {
        deep += "<N>";
    }
    WriteFile("/malformed.xml", "<r>\n<N/>\n<N></r>");
    WriteFile("/cut.xml", "<r>\n<N/>");
    WriteFile("/empty.xml", "");
    WriteFile("/deep.xml", deep);
    WriteFile("/directory.xml/file", "");
    const std::pair<std::string, const char*> cases[] = {
        {"/missing.xml", "0: No such file or directory"},
        {"/malformed.xml", "3: mismatched tag"},
        {"/cut.xml", "2: no element found"},
        {"/empty.xml", "1: no element found"},
        {"/deep.xml", "1: elements nested too deeply"},
        {"/directory.xml", "1: Is a directory"},
    };
    for (const auto& [path, reason] : cases) {
        ParseXml xml(path);
        // Taking the log in every round also shows that the queries on the previous bad reader
        // wrote nothing.
        EXPECT_THAT(TakeLog(), ElementsAre("E parse xml " + path + " fail at line " + reason));
        EXPECT_FALSE(xml.IsValid() || xml.ToggleToChildren().IsValid()) << path;
        EXPECT_LT(xml.GetFirstNode("-TN"), 0);
        EXPECT_NE(xml.GetChildrenNode("-TN", true), 0);
        EXPECT_EQ(Id(xml), "?");
    }
}

TEST_F(ParseXmlTest, ReadsAFileOfManyBlocksToItsEnd) {
    // Comes to about 27000 bytes, so a reader that stopped after a first small block would lack id
    // 1999.
    std::string content = "<r>";
    for (int id = 0; id < 2000; ++id) {
        content += "<N id=\"" + std::to_string(id) + "\"/>";
    }
    const std::vector<ParseXml> children = Parse(content + "</r>").Children("-TN");

    ASSERT_EQ(children.size(), 2000U);
    EXPECT_EQ(Id(children.back()), "1999");
}

TEST_F(ParseXmlTest, NeverLoadsAnExternalEntity) {
    WriteFile("/secret.xml", "<N id='s'/>");
    // Entity a names the file as the phone sees it and b by its real path, so neither way of
    // resolving may reach it. Content from either would put an `s` before the 1.
    const ParseXml xml = Parse("<!DOCTYPE r [<!ENTITY a SYSTEM '/secret.xml'><!ENTITY b SYSTEM '" +
                               PathOf("/secret.xml").string() + "'>]><r>&a;&b;<N id='1'/></r>");

    EXPECT_EQ(Walk(xml, &ParseXml::GetNextNode, "-TN"), "1");
}

}  // namespace
}  // namespace tarv::test
