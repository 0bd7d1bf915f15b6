#pragma once
// Where the scene classes save their elements: a node of a pugixml tree,
// or an element of a text written straight out, so a whole document is
// saved without building its tree first. Both give the text pugixml
// writes in its raw format, byte for byte.

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelmoria {

class TXMLTextWriter;

// A light node: the calls a save needs, named as pugixml names them.
// Written out, elements come in document order: a new child closes the
// elements opened after this one, and attributes go before any content.
class TXMLOut {
 public:
  TXMLOut() = default;
  TXMLOut(pugi::xml_node Node) : node_(Node) {}  // NOLINT(google-explicit-constructor): saves take either

  TXMLOut append_child(const char* Name) const;
  void append_attribute(const char* Name, std::string_view Value) const;
  // A text child, also when empty (<a></a>, as pugixml writes one).
  void append_text(std::string_view Text) const;
  // <name>text</name>, no text child when empty (<name/>). Written out,
  // the element is closed at once: nothing more can be added to it.
  TXMLOut append_value(const char* Name, std::string_view Text) const;

  // For saves that fill a pugixml node: in a tree they fill this node;
  // written out, they fill a scratch element whose attributes and
  // children are then written as this element's.
  template <class F>
  void Tree(F&& Save) const {
    if (!writer_) {
      Save(node_);
      return;
    }
    pugi::xml_document scratch;
    auto holder = scratch.append_child("scratch");
    Save(holder);
    WriteTree(holder);
  }

  // The tree node (empty when written out).
  pugi::xml_node Node() const { return node_; }
  explicit operator bool() const { return writer_ || node_; }

 private:
  friend class TXMLTextWriter;
  TXMLOut(TXMLTextWriter* Writer, std::uint32_t Depth, std::uint32_t Serial) : writer_(Writer), depth_(Depth), serial_(Serial) {}
  void WriteTree(pugi::xml_node Holder) const;

  pugi::xml_node node_;
  TXMLTextWriter* writer_ = nullptr;
  std::uint32_t depth_ = 0, serial_ = 0;
};

// Appends a document to a string as pugixml saves one with format_raw:
// the declaration, then the root element.
class TXMLTextWriter {
 public:
  explicit TXMLTextWriter(std::string& Out) : out_(Out) {}
  TXMLTextWriter(const TXMLTextWriter&) = delete;
  TXMLTextWriter& operator=(const TXMLTextWriter&) = delete;

  TXMLOut Root(const char* Name);
  // Closes the elements still open.
  void Finish();

 private:
  friend class TXMLOut;
  struct TOpen {
    std::size_t nameAt, nameSize;
    std::uint32_t serial;
    bool startOpen;  // the start tag still takes attributes
  };
  TXMLOut Open(const char* Name);
  // The element the node stands for, with those opened after it closed;
  // a node whose element was closed already is a fault of the save.
  TOpen& Enter(const TXMLOut& Node);
  void CloseTop();
  void EndStartTag(TOpen& Element);
  void Escaped(std::string_view Text, bool Attribute);

  std::string& out_;
  std::vector<TOpen> open_;
  std::uint32_t serial_ = 0;
};

}  // namespace kelmoria
