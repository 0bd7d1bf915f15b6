/*
 * Turns a layout file with includes, parameters and switches into one plain XML text.
 * ResolveLayoutFile starts a TResolver, whose Load reads and parses a file, collects its
 * parameters and lets Expand walk the tree. For an include element Expand calls Include, which
 * calls Load again with the element's attributes as parameters. A file is therefore fully resolved
 * with its own parameters before its nodes are copied into the including tree. The recursion
 * shares only the reader and the list of open files, and a failure at any depth ends the run
 * through Fail.
 */
#include "ReportLayoutFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <map>
#include <sstream>
#include <vector>

#include "ReportTemplate.h"
#include "ReportText.h"
#include "Translation.h"

namespace kelmoria::report {

namespace {

using TParams = std::map<std::string, std::string>;

// whitespace-only texts of their own element count ("<text> </text>"), as
// the engine's reader keeps them too
constexpr unsigned ParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

[[noreturn]] void Fail(const std::string& file, const std::string& what) {
  throw EReportError(FormatMsg(_("Die Vorlagendatei „%1“ kann nicht gelesen werden: %2"), {file, what}));
}

class TResolver {
 public:
  explicit TResolver(const TLayoutFileReader& read) : read_(read) {}

  // The file with the given parameters, resolved into doc.
  void Load(const std::string& file, const TParams& given, pugi::xml_document& doc) {
    // The list holds only the files on the current include path. Two includes of one file side by
    // side are therefore fine, while a file that reaches itself through others is caught before
    // the recursion runs on.
    if (std::find(open_.begin(), open_.end(), file) != open_.end())
      Fail(file, _("die Datei nimmt sich selbst auf"));
    const auto text = read_(file);
    if (!text) Fail(file, _("die Datei gibt es nicht"));
    const auto res = doc.load_buffer(text->data(), text->size(), ParseOptions);
    if (!res)
      Fail(file, FormatMsg(_("kein gültiges XML (%1 bei Zeichen %2)"), {res.description(), std::to_string(res.offset)}));
    // Has to come before Expand, which would otherwise treat the declarations as content. Defaults
    // are taken literally for the same reason: a ${...} inside one is not replaced.
    const TParams params = Params(file, doc.document_element(), given);
    open_.push_back(file);
    Expand(file, doc, params);
    open_.pop_back();
  }

 private:
  // The declared parameters with their values; the declarations leave the tree.
  static TParams Params(const std::string& file, pugi::xml_node root, const TParams& given) {
    TParams out;
    for (pugi::xml_node p = root.child("param"); p;) {
      // Fetched before the removal, as a removed node can no longer name its sibling.
      const pugi::xml_node next = p.next_sibling("param");
      const std::string name = p.attribute("name").as_string();
      if (name.empty()) Fail(file, _("ein Parameter braucht einen Namen"));
      // A given value wins over the default. An empty default still counts as one, so the
      // parameter is then empty rather than missing.
      if (auto it = given.find(name); it != given.end()) out[name] = it->second;
      else if (auto d = p.attribute("default")) out[name] = d.value();
      else Fail(file, FormatMsg(_("der Parameter „%1“ fehlt"), {name}));
      root.remove_child(p);
      p = next;
    }
    // Refuses arguments without a declaration, so a misspelt name in an include fails instead of
    // being ignored.
    for (const auto& [name, value] : given)
      if (!out.count(name)) Fail(file, FormatMsg(_("unbekannter Parameter „%1“"), {name}));
    return out;
  }

  static const std::string& Value(const std::string& file, const TParams& params, const std::string& name) {
    auto it = params.find(name);
    if (it == params.end()) Fail(file, FormatMsg(_("unbekannter Parameter „%1“"), {name}));
    return it->second;
  }

  static std::string Substitute(const std::string& file, std::string_view s, const TParams& params) {
    // Inserted values are not scanned again. For "x${w}y" with w=170, start is 1 and end is 4, so
    // the name is the one character from 3, and the result is "x170y". A "$" without "{" is copied
    // as it is.
    std::string out;
    for (std::size_t i = 0;;) {
      const std::size_t start = s.find("${", i);
      if (start == std::string_view::npos) return out.append(s.substr(i));
      const std::size_t end = s.find('}', start);
      if (end == std::string_view::npos) Fail(file, FormatMsg(_("„%1“ ist nicht geschlossen"), {std::string(s)}));
      out.append(s.substr(i, start - i));
      out += Value(file, params, std::string(s.substr(start + 2, end - start - 2)));
      i = end + 1;
    }
  }

  static bool Switch(const std::string& file, const TParams& params, const std::string& name) {
    const std::string& v = Value(file, params, name);
    if (v != "true" && v != "false")
      Fail(file, FormatMsg(_("der Schalter „%1“ ist „%2“ statt „true“ oder „false“"), {name, v}));
    return v == "true";
  }

  // Whether the element stays; its switches leave it.
  static bool Kept(const std::string& file, pugi::xml_node e, const TParams& params) {
    bool keep = true;
    if (auto a = e.attribute("if")) {
      keep = Switch(file, params, a.value());
      // The attributes left on an include become parameters of its file, so a switch must be gone
      // before Include reads them.
      e.remove_attribute(a);
    }
    if (auto a = e.attribute("unless")) {
      keep = keep && !Switch(file, params, a.value());
      e.remove_attribute(a);
    }
    return keep;
  }

  void Expand(const std::string& file, pugi::xml_node node, const TParams& params) {
    for (pugi::xml_node c = node.first_child(); c;) {
      // Taken before c is handled, since c may be removed. Nodes that Include puts in stand before
      // c and so are not expanded a second time with the wrong parameters.
      const pugi::xml_node next = c.next_sibling();
      if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
        c.set_value(Substitute(file, c.value(), params).c_str());
      } else if (c.type() == pugi::node_element) {
        // Tested first, so nothing inside a dropped element is substituted and an include in it is
        // not read.
        if (!Kept(file, c, params)) {
          node.remove_child(c);
        } else {
          // Done before Include looks at the attributes, so the file name and the arguments may
          // use parameters of the including file.
          for (pugi::xml_attribute a : c.attributes()) a.set_value(Substitute(file, a.value(), params).c_str());
          if (std::string_view(c.name()) == "include") {
            Include(file, node, c);
          } else {
            Expand(file, c, params);
          }
        }
      }
      c = next;
    }
  }

  // The include's file in its place.
  void Include(const std::string& file, pugi::xml_node parent, pugi::xml_node include) {
    std::string part;
    TParams args;
    for (pugi::xml_attribute a : include.attributes()) {
      if (std::string_view(a.name()) == "file") part = a.value();
      else args[a.name()] = a.value();
    }
    if (part.empty()) Fail(file, _("ein include braucht eine Datei"));
    pugi::xml_document doc;
    Load(part, args, doc);
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) == "fragment") {
      // Deep copies, because doc ends with this method. Inserting each one before the include
      // keeps their order; the include marks the place and goes last.
      for (pugi::xml_node c : root.children()) parent.insert_copy_before(c, include);
    } else {
      parent.insert_copy_before(root, include);
    }
    parent.remove_child(include);
  }

  const TLayoutFileReader& read_;
  std::vector<std::string> open_;  // the files being resolved, outermost first
};

}  // namespace

std::string ResolveLayoutFile(const std::string& file, const TLayoutFileReader& read) {
  TResolver resolver(read);
  pugi::xml_document doc;
  // The outermost file is given no parameters, so any it declares needs a default.
  resolver.Load(file, {}, doc);
  // A switch on the root can leave no element, and an include as the root can leave several when
  // it names a fragment. Neither would be a valid document.
  const auto elements = std::count_if(doc.children().begin(), doc.children().end(),
                                      [](pugi::xml_node n) { return n.type() == pugi::node_element; });
  if (elements != 1) Fail(file, _("die Datei ergibt nicht genau ein Wurzelelement"));
  // parse_default drops a declaration in the source, so this one is the only one in the result.
  auto decl = doc.prepend_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

}  // namespace kelmoria::report
