/*
 * Runs the same save function against two targets, a pugixml tree and a writer that produces text
 * directly, and expects identical bytes from both. A save sees only a TXMLOut, so it cannot tell
 * which target it fills. The second test covers what a tree would accept but a forward-only writer
 * cannot: calls that come too late must throw std::logic_error.
 */
#include "SceneXMLOut.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "GLXMLObjects.h"

namespace kelmoria {
namespace {

using TFill = std::function<void(TXMLOut)>;

// Starts at 1 because a value ends at its NUL, which has a case of its own below. The int counter
// can reach 256 and end the loop; an unsigned char would wrap to 0.
std::string AllBytes() {
  std::string s;
  for (int c = 1; c < 256; ++c) s += static_cast<char>(c);
  return s;
}

// The same save into a pugixml tree, saved raw, and written straight out.
std::pair<std::string, std::string> BothWays(const TFill& Fill) {
  // Fill runs twice, so it must make the same calls each time and keep no state between them.
  pugi::xml_document doc;
  Fill(doc.append_child("XML"));
  std::string text;
  TXMLTextWriter writer(text);
  Fill(writer.Root("XML"));
  // Finish comes before the text is read, so that the document is complete when it is compared.
  writer.Finish();
  return {XMLDocumentText(doc), text};
}

TEST(SceneXMLOut, WritesWhatPugixmlSavesOfTheSameTree) {
  const std::string bytes = AllBytes();
  const struct {
    const char* what;
    TFill fill;
  } cases[] = {
      {"an empty root", [](TXMLOut) {}},
      {"empty elements, empty and missing text",
       [](TXMLOut r) {
         r.append_child("a");
         r.append_child("b").append_text("");
         AddXMLValue(r, "c", "");
         AddXMLValue(r, "d", "1");
       }},
      {"siblings after an element closed three deep",
       [](TXMLOut r) {
         auto a = r.append_child("a");
         // Leaves b, c and d open behind a. The next child of a must first close d, c and b, in
         // that order.
         a.append_child("b").append_child("c").append_child("d").append_text("x");
         a.append_child("e");
         r.append_child("f").append_attribute("g", "h");
       }},
      {"text and elements mixed",
       [](TXMLOut r) {
         r.append_text("vor");
         r.append_child("a");
         r.append_text("nach");
       }},
      {"every byte in text and attribute",
       [&](TXMLOut r) {
         auto o = r.append_child("o");
         o.append_attribute("v", bytes);
         o.append_attribute("leer", "");
         o.append_text(bytes);
       }},
      {"each special character at each place of a longer value",
       [](TXMLOut r) {
         // Inserting at 0 to 19 into 19 letters puts the character at each place of a 20-character
         // value, first and last included. Text and attribute are both tried, as their escaping
         // may differ.
         for (const char special : {'&', '<', '>', '"', '\'', '\t', '\x01', '\x1f'})
           for (std::size_t at = 0; at < 20; ++at) {
             std::string v(19, 'x');
             v.insert(at, 1, special);
             AddXMLValue(r, "v", v);
             r.append_child("a").append_attribute("v", v);
           }
       }},
      {"a value ends at its NUL",
       [](TXMLOut r) {
         using namespace std::string_literals;
         // The s suffix keeps the NUL inside a string of length 3; a plain literal would already
         // be cut to "a" before the call.
         AddObjectElement(r, "T", "a\0b"s).append_text("c\0d"s);
       }},
      {"vectors and object elements",
       [](TXMLOut r) {
         auto o = AddObjectElement(r, "TGLFreeForm", "Platte \"1\" & <2>");
         AddXMLVector3(o, "position", TXMLVector3{1.5f, -2, 1e-7f});
         AddXMLVector4(o, "color", TXMLVector4{0.1f, 0.2f, 0.3f, 1});
       }},
      {"saves that fill a pugixml node, between others",
       [](TXMLOut r) {
         // Sets an attribute on the root itself, so it has to come before the first child.
         r.Tree([](pugi::xml_node n) { n.append_attribute("art") = "baum"; });
         r.append_child("vor");
         r.Tree([](pugi::xml_node n) {
           n.append_child("a").append_child("b").text().set("x<y");
           n.append_child("c");
         });
         // A tree save that adds nothing must leave no trace between its neighbours.
         r.Tree([](pugi::xml_node) {});
         r.append_child("leer").Tree([](pugi::xml_node) {});
         r.append_child("nur_attribut").Tree([](pugi::xml_node n) { n.append_attribute("k") = "1"; });
         r.append_child("nach");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [tree, written] = BothWays(c.fill);
    EXPECT_EQ(written, tree);
  }
}

// Written out, a save that goes back to an element already closed, or
// sets an attribute after content, would write a wrong document: refused.
TEST(SceneXMLOut, OutOfOrderWritesAreRefused) {
  const struct {
    const char* what;
    TFill fill;
  } cases[] = {
      {"attribute after a child",
       [](TXMLOut r) {
         r.append_child("a");
         r.append_attribute("k", "v");
       }},
      {"attribute after text",
       [](TXMLOut r) {
         r.append_text("t");
         r.append_attribute("k", "v");
       }},
      {"child of a closed element",
       [](TXMLOut r) {
         auto a = r.append_child("a");
         r.append_child("b");
         a.append_child("c");
       }},
      {"child of a value element", [](TXMLOut r) { AddXMLValue(r, "a", "1").append_child("b"); }},
      {"text of a closed element in the place of a new one",
       [](TXMLOut r) {
         // Once b is open it stands at the depth where a stood. A check of depth alone would let
         // the text of a land in b.
         auto a = r.append_child("a");
         r.append_child("b");
         a.append_text("x");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    // A new writer for each case, since a refused write ends the document it was in.
    TXMLTextWriter writer(text);
    EXPECT_THROW(c.fill(writer.Root("XML")), std::logic_error);
  }
}

}  // namespace
}  // namespace kelmoria
