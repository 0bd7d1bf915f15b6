#include "XMLNodeReads.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kelmoria {
namespace {

using xmlnodes::Handle;
using xmlnodes::Raw;
using xmlnodes::TDirectReads;
using xmlnodes::TLibraryReads;

// The loaders rely on the direct reads being taken with this build of
// pugixml; a refused proof would only show as a slower load.
TEST(XMLNodeReads, LayoutOfThisPugixmlIsProved) { EXPECT_TRUE(xmlnodes::DirectReads()); }

void ForEachNode(pugi::xml_node n, const std::function<void(pugi::xml_node)>& f) {
  f(n);
  for (auto c : n.children()) ForEachNode(c, f);
}

std::string Path(pugi::xml_node n) {
  std::string p;
  for (; n; n = n.parent()) p = std::string("/") + std::to_string(n.type()) + ":" + n.name() + p;
  return p;
}

// Each read gives what the library's call gives, on every node of
// documents parsed with the flags that change the tree (an element's own
// value, blank texts, every kind of node) and of trees changed through
// the interface afterwards.
template <class R>
void ExpectReadsAsLibrary() {
  struct TCase {
    const char* text;
    unsigned flags;
  };
  const TCase cases[] = {
      {"<o a=\"1\" b=\"\" a=\"2\"><id>1</id><layer/><x>t<!--c-->u</x><y><![CDATA[c]]>v</y>w</o>", pugi::parse_default},
      {"<?xml version=\"1.0\"?><!DOCTYPE o><o><?p q?><!--k--><id> 1 </id>\n <e>  </e></o>", pugi::parse_full},
      {"<o><id>7</id><n>x<i/>y</n><m><!--c-->z</m></o>", pugi::parse_default | pugi::parse_embed_pcdata},
      {"<o>\n  <id>\n  </id>\n  <e/>\n</o>", pugi::parse_default | pugi::parse_ws_pcdata},
      {"<o><object type=\"T\" name=\"\"/><object/><objects/><object name=\"n\">t</object></o>", pugi::parse_default},
      {"<o/>", pugi::parse_default},
  };
  const char* attributes[] = {"a", "b", "type", "name", "version", "c"};
  const char* names[] = {"id", "layer", "object", "e", "x", "i", "missing"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(c.text, c.flags));
    auto o = doc.child("o");
    for (int changed = 0; changed < 2; ++changed) {
      if (changed) {
        // Nodes whose name or value was never set, a text node without a
        // value before one with it, and links changed by removal.
        o.append_child(pugi::node_element);
        auto n = o.append_child("n");
        n.append_child(pugi::node_pcdata);
        n.append_child(pugi::node_pcdata).set_value("late");
        n.append_attribute("a");
        o.prepend_child("id").text().set("first");
        if (auto l = o.child("layer")) o.remove_child(l);
        o.insert_child_after("layer", o.first_child());
      }
      ForEachNode(doc, [&](pugi::xml_node n) {
        SCOPED_TRACE(Path(n) + (changed ? " changed" : ""));
        const auto p = Raw(n);
        EXPECT_EQ(R::FirstChild(p), n.first_child().internal_object());
        EXPECT_EQ(R::NextSibling(p), n.next_sibling().internal_object());
        EXPECT_STREQ(R::Name(p), n.name());
        EXPECT_STREQ(R::ChildValue(p), n.child_value());
        EXPECT_STREQ(R::Text(p), n.text().get());
        for (const char* a : attributes) EXPECT_STREQ(R::Attribute(p, a), n.attribute(a).value()) << a;
        for (const char* name : names) {
          EXPECT_EQ(xmlnodes::NextNamed(R{}, R::FirstChild(p), name), n.child(name).internal_object()) << name;
          std::vector<pugi::xml_node> want, got;
          for (auto k : n.children(name)) want.push_back(k);
          for (auto k = xmlnodes::NextNamed(R{}, R::FirstChild(p), name); k; k = xmlnodes::NextNamed(R{}, R::NextSibling(k), name))
            got.push_back(Handle(k));
          EXPECT_EQ(got, want) << name;
        }
        static constexpr std::array<std::string_view, 4> keys{"id", "layer", "object", "x"};
        const auto found = xmlnodes::FirstChildrenWith(R{}, p, keys);
        for (std::size_t k = 0; k < keys.size(); ++k)
          EXPECT_EQ(found[k], n.child(std::string(keys[k]).c_str()).internal_object()) << keys[k];
      });
    }
  }
  // The empty handle reads as the library reads it.
  EXPECT_EQ(R::FirstChild(nullptr), nullptr);
  EXPECT_EQ(R::NextSibling(nullptr), nullptr);
  EXPECT_STREQ(R::Name(nullptr), "");
  EXPECT_STREQ(R::ChildValue(nullptr), "");
  EXPECT_STREQ(R::Text(nullptr), "");
  EXPECT_STREQ(R::Attribute(nullptr, "a"), "");
}

TEST(XMLNodeReads, DirectReadsAsTheLibrarysCalls) {
  if (!xmlnodes::DirectReads()) GTEST_SKIP() << "another layout: the loaders read through the library";
  ExpectReadsAsLibrary<TDirectReads>();
}
TEST(XMLNodeReads, LibraryReadsAsTheLibrarysCalls) { ExpectReadsAsLibrary<TLibraryReads>(); }

// The helpers the loaders call, whichever reads the process took.
TEST(XMLNodeReads, HelpersAsTheLibrarysCalls) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<o type=\"T\"><object name=\"a\">1</object><x/><object name=\"b\"/>t</o>"));
  const auto o = doc.child("o");
  EXPECT_TRUE(Present(o));
  EXPECT_FALSE(Present(o.child("missing")));
  EXPECT_STREQ(NodeName(o), "o");
  EXPECT_STREQ(ChildValue(o), "t");
  EXPECT_STREQ(TextOf(o.first_child()), "1");
  EXPECT_STREQ(AttributeValue(o, "type"), "T");
  EXPECT_STREQ(AttributeValue(o, "name"), "");
  std::vector<pugi::xml_node> got;
  for (auto k : NamedChildren(o, "object")) got.push_back(k);
  EXPECT_EQ(got, (std::vector<pugi::xml_node>{o.child("object"), o.child("object").next_sibling("object")}));
  EXPECT_EQ(NamedChildren(o.child("x"), "object").begin() != NamedChildren(o.child("x"), "object").end(), false);
}

}  // namespace
}  // namespace kelmoria
