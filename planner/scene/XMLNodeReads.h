#pragma once
// Reads of a parsed pugixml tree without a call into the library for
// every step. pugixml is a shared library here, so name(), next_sibling(),
// child_value() and even the node's own constructor are calls that cannot
// be inlined; a walk over a scene makes millions of them.
//
// The reads below take the node's fields directly instead. Their layout is
// not part of pugixml's interface (the header only declares the structs),
// so it is proved once per process against the library's own calls on a
// probe document that holds every kind of node. If any field differs (another
// version, a compact or wide-character build), every read goes through the
// library's calls as before. Both sets of reads give the same results.

#include <pugixml.hpp>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace kelmoria::xmlnodes {

using TNode = pugi::xml_node_struct*;
using TAttr = pugi::xml_attribute_struct*;

static_assert(sizeof(pugi::xml_node) == sizeof(TNode) && std::is_trivially_copyable_v<pugi::xml_node>);
static_assert(sizeof(pugi::xml_attribute) == sizeof(TAttr) && std::is_trivially_copyable_v<pugi::xml_attribute>);

// The handle is the pointer alone; its constructors are library calls.
inline TNode Raw(pugi::xml_node n) { return std::bit_cast<TNode>(n); }
inline pugi::xml_node Handle(TNode n) { return std::bit_cast<pugi::xml_node>(n); }

// Through the library's calls.
struct TLibraryReads {
  static TNode FirstChild(TNode n) { return Handle(n).first_child().internal_object(); }
  static TNode NextSibling(TNode n) { return Handle(n).next_sibling().internal_object(); }
  static const char* Name(TNode n) { return Handle(n).name(); }
  static const char* ChildValue(TNode n) { return Handle(n).child_value(); }
  static const char* Text(TNode n) { return Handle(n).text().get(); }
  static const char* Attribute(TNode n, const char* Name) { return Handle(n).attribute(Name).value(); }
};

// The fields read where the proved layout has them: each a pointer-sized
// word, copied out so no type of the library's is assumed.
struct TDirectReads {
  enum : std::size_t { kHeader, kName, kValue, kParent, kFirstChild, kPrevSibling, kNextSibling, kFirstAttribute };
  enum : std::size_t { kAttrHeader, kAttrName, kAttrValue, kAttrPrev, kAttrNext };
  template <class T>
  static T Field(const void* p, std::size_t Word) {
    T v;
    std::memcpy(&v, static_cast<const char*>(p) + Word * sizeof(void*), sizeof v);
    return v;
  }
  static unsigned Type(TNode n) { return static_cast<unsigned>(Field<std::uintptr_t>(n, kHeader) & 15); }
  static bool IsText(TNode n) { return Type(n) == pugi::node_pcdata || Type(n) == pugi::node_cdata; }
  // strcmp's test, inline: names are a few letters.
  static bool Same(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
  }

  static TNode FirstChild(TNode n) { return n ? Field<TNode>(n, kFirstChild) : nullptr; }
  static TNode NextSibling(TNode n) { return n ? Field<TNode>(n, kNextSibling) : nullptr; }
  static const char* Name(TNode n) {
    const char* s = n ? Field<const char*>(n, kName) : nullptr;
    return s ? s : "";
  }
  // As xml_node::child_value(): an element's own value, else the first
  // text child that has one.
  static const char* ChildValue(TNode n) {
    if (!n) return "";
    if (const char* v = Field<const char*>(n, kValue); v && Type(n) == pugi::node_element) return v;
    for (TNode c = Field<TNode>(n, kFirstChild); c; c = Field<TNode>(c, kNextSibling))
      if (const char* v = Field<const char*>(c, kValue); v && IsText(c)) return v;
    return "";
  }
  // As xml_node::text().get(): a text node's own value, an element's own
  // value, else the first text child's (none: "").
  static const char* Text(TNode n) {
    if (!n) return "";
    TNode d = n;
    if (!IsText(n) && !(Type(n) == pugi::node_element && Field<const char*>(n, kValue))) {
      d = Field<TNode>(n, kFirstChild);
      while (d && !IsText(d)) d = Field<TNode>(d, kNextSibling);
    }
    const char* v = d ? Field<const char*>(d, kValue) : nullptr;
    return v ? v : "";
  }
  // As xml_node::attribute(Name).value().
  static const char* Attribute(TNode n, const char* Name) {
    if (!n) return "";
    for (TAttr a = Field<TAttr>(n, kFirstAttribute); a; a = Field<TAttr>(a, kAttrNext))
      if (const char* s = Field<const char*>(a, kAttrName); s && Same(s, Name)) {
        const char* v = Field<const char*>(a, kAttrValue);
        return v ? v : "";
      }
    return "";
  }
};

// True when this process's pugixml has the layout TDirectReads reads.
bool ProveNodeLayout();
inline bool DirectReads() {
  static const bool direct = ProveNodeLayout();
  return direct;
}

// Runs F with the reads this process uses.
template <class F>
[[gnu::always_inline]] inline decltype(auto) WithReads(F&& f) {
  return DirectReads() ? f(TDirectReads{}) : f(TLibraryReads{});
}

// Compared up to the first difference: no length of the name is taken.
inline bool SameName(const char* Name, std::string_view Want) {
  for (const char w : Want)
    if (*Name++ != w) return false;
  return *Name == '\0';
}

template <class R, std::size_t N>
std::array<TNode, N> FirstChildrenWith(R, TNode Node, const std::array<std::string_view, N>& Names) {
  static_assert(N <= 64, "one bit for each name");
  // Left unset until found: zeroing it first costs more than the picks at
  // the end.
  std::array<TNode, N> found;
  std::uint64_t foundBits = 0;
  // The first letters of the names (folded onto 64 bits): a child whose
  // name starts otherwise is passed by at once.
  std::uint64_t firsts = 0;
  for (const auto& n : Names) firsts |= std::uint64_t{1} << (n.empty() ? 0 : n[0] & 63);
  std::size_t missing = N, next = 0;
  for (TNode c = R::FirstChild(Node); c && missing; c = R::NextSibling(c)) {
    const char* name = R::Name(c);
    if (!(firsts >> (*name & 63) & 1)) continue;
    for (std::size_t t = 0, k = next; t < N; ++t, k = k + 1 == N ? 0 : k + 1)
      if (SameName(name, Names[k])) {
        if (!(foundBits >> k & 1)) {
          foundBits |= std::uint64_t{1} << k;
          found[k] = c;
          --missing;
        }
        next = k + 1 == N ? 0 : k + 1;
        break;
      }
  }
  for (std::size_t k = 0; k < N; ++k)
    if (!(foundBits >> k & 1)) found[k] = nullptr;
  return found;
}

template <class R>
TNode NextNamed(R, TNode c, std::string_view Name) {
  while (c && !SameName(R::Name(c), Name)) c = R::NextSibling(c);
  return c;
}

// The children of one name (not empty), as xml_node::children(name) gives
// them.
class TNamedChildren {
 public:
  TNamedChildren(pugi::xml_node Parent, std::string_view Name) : parent_(Raw(Parent)), name_(Name) {}
  class iterator {
   public:
    iterator(TNode n, std::string_view Name) : n_(n), name_(Name) {}
    pugi::xml_node operator*() const { return Handle(n_); }
    iterator& operator++() {
      n_ = WithReads([&](auto r) { return NextNamed(r, decltype(r)::NextSibling(n_), name_); });
      return *this;
    }
    bool operator!=(const iterator& o) const { return n_ != o.n_; }

   private:
    TNode n_;
    std::string_view name_;
  };
  iterator begin() const {
    return {WithReads([&](auto r) { return NextNamed(r, decltype(r)::FirstChild(parent_), name_); }), name_};
  }
  iterator end() const { return {nullptr, name_}; }

 private:
  TNode parent_;
  std::string_view name_;
};

}  // namespace kelmoria::xmlnodes

namespace kelmoria {

// The read helpers of the scene's loaders, each the same as the pugixml
// call named.
// xml_node::operator bool.
inline bool Present(pugi::xml_node n) { return xmlnodes::Raw(n) != nullptr; }
// xml_node::name().
inline const char* NodeName(pugi::xml_node n) {
  return xmlnodes::WithReads([&](auto r) { return decltype(r)::Name(xmlnodes::Raw(n)); });
}
// xml_node::child_value().
inline const char* ChildValue(pugi::xml_node n) {
  return xmlnodes::WithReads([&](auto r) { return decltype(r)::ChildValue(xmlnodes::Raw(n)); });
}
// xml_node::text().get().
inline const char* TextOf(pugi::xml_node n) {
  return xmlnodes::WithReads([&](auto r) { return decltype(r)::Text(xmlnodes::Raw(n)); });
}
// xml_node::attribute(Name).value().
inline const char* AttributeValue(pugi::xml_node n, const char* Name) {
  return xmlnodes::WithReads([&](auto r) { return decltype(r)::Attribute(xmlnodes::Raw(n), Name); });
}
// xml_node::children(Name).
inline xmlnodes::TNamedChildren NamedChildren(pugi::xml_node n, std::string_view Name) { return {n, Name}; }

}  // namespace kelmoria
