#include "XMLNodeReads.h"

namespace kelmoria::xmlnodes {

namespace {
using R = TDirectReads;

// A name or value field against the library's answer: the same pointer,
// or no pointer where the library gives "" (its own constant).
bool SameText(const char* Field, const char* Library) { return Field ? Field == Library : *Library == '\0'; }

// The fields of every node and attribute below n against the library's
// calls. Only pointers are compared: nothing read here is followed before
// all of it has matched.
bool FieldsMatch(pugi::xml_node n) {
  const TNode p = n.internal_object();
  if (R::Field<TNode>(p, R::kFirstChild) != n.first_child().internal_object() ||
      R::Field<TNode>(p, R::kNextSibling) != n.next_sibling().internal_object() ||
      R::Field<TNode>(p, R::kParent) != n.parent().internal_object() || R::Type(p) != static_cast<unsigned>(n.type()))
    return false;
  if (!SameText(R::Field<const char*>(p, R::kName), n.name()) || !SameText(R::Field<const char*>(p, R::kValue), n.value()))
    return false;
  if (R::Field<TAttr>(p, R::kFirstAttribute) != n.first_attribute().internal_object()) return false;
  for (auto a : n.attributes()) {
    const TAttr q = a.internal_object();
    if (R::Field<TAttr>(q, R::kAttrNext) != a.next_attribute().internal_object() ||
        !SameText(R::Field<const char*>(q, R::kAttrName), a.name()) ||
        !SameText(R::Field<const char*>(q, R::kAttrValue), a.value()))
      return false;
  }
  for (auto c : n.children())
    if (!FieldsMatch(c)) return false;
  return true;
}

// The same text, or both "" (each side has its own constant for it).
bool SameRead(const char* Read, const char* Library) { return Read == Library || (*Read == '\0' && *Library == '\0'); }

// The reads built on the fields against the calls they stand for.
bool ReadsMatch(pugi::xml_node n) {
  const TNode p = n.internal_object();
  for (const char* a : {"a", "b", "h", "x"})
    if (!SameRead(R::Attribute(p, a), n.attribute(a).value())) return false;
  if (!SameRead(R::Name(p), n.name()) || !SameRead(R::ChildValue(p), n.child_value()) ||
      !SameRead(R::Text(p), n.text().get()))
    return false;
  for (auto c : n.children())
    if (!ReadsMatch(c)) return false;
  return true;
}
}  // namespace

bool ProveNodeLayout() {
  // Every kind of node, attributes with and without a value, and nodes
  // made through the interface (whose fields start out empty).
  static const char probe[] =
      "<?xml version=\"1.0\"?><!DOCTYPE r><r a=\"1\" b=\"\"><e x=\"2\">t<![CDATA[c]]><!--k--><?p q?></e>"
      "<f/><g><!--k-->u</g>w</r>";
  pugi::xml_document doc;
  if (!doc.load_string(probe, pugi::parse_full)) return false;
  auto r = doc.child("r");
  r.append_child("h").append_attribute("h");
  r.append_child(pugi::node_pcdata);
  r.append_child("i").text().set("v");
  r.append_child(pugi::node_element);
  return FieldsMatch(doc) && ReadsMatch(doc);
}

}  // namespace kelmoria::xmlnodes
