// Graphic data of the series: type maps, 2D/3D/functions XML, binary
// graphics, bitmaps, layer materials, program information, MT data.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>

#include "OcdXml.h"
#include "Translation.h"
#include "Web_OCD.h"

namespace kelmoria::katalia {

namespace {

// Delivers graphic data of a manufacturer's series as XML, hex text, raw bytes or JSON. Two groups
// of methods share the helpers at the top: one receives the manufacturer id, the other a short
// name that ResolveShortName must first turn into an id, with nothing to deliver when that fails.
// Some methods use one XML argument for request and answer: they parse it, add the data they find
// to its elements and write the whole document back. The rest clear their output and fill it from
// a query. Helpers that run in a loop give their statement back with DoneQuery before the next
// element is handled.
const char* const kLayerProperties[] = {"OPa", "ONa", "OBt", "OSu", "OSv", "OCA", "OCD", "OCS", "OMT",
                                        "OSh", "OTr", "ORe", "ORf", "OMP", "ORo", "OBu", "OBe", "OPL",
                                        "OMi", "ORg", "ORn", "ORt", "OMe", "OMn", "OMy"};

// Changes only the letters a to z, by their fixed distance of 32 ('a' 97 becomes 'A' 65). Other
// bytes, such as those of umlauts in UTF-8, pass through unaltered.
std::string AsciiUpper(std::string s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  return s;
}

// An empty string counts as blank too, because the search then finds no other character either.
bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// Null and zero length both become nullopt, so callers have a single form of "no data".
TOleBytes BytesOrEmpty(const db::TField& field) {
  if (field.IsNull()) return std::nullopt;
  db::TBytes b = field.AsBytes();
  if (b.empty()) return std::nullopt;
  return b;
}

// A missing child gives an empty string and not a null pointer, as pugixml returns "" for an empty
// node. Callers can thus test missing and empty values alike.
std::string Child(const pugi::xml_node& n, const char* name) { return n.child(name).child_value(); }

// Copies the layer material properties of material M into element.
void CopyMaterial(TWeb_OCD& m, TOcdConnection& c, pugi::xml_node element, const std::string& material) {
  db::TStatement& q =
      m.OpenQuery(c, "select first 1 BITMAPPROPERTIESXML from ODB_BITMAP where MATERIALNAME = ?", {material});
  // The bytes are copied out before the statement is given back, because its fields must not be
  // read afterwards.
  db::TBytes bytes = q.Fetch() ? q.Field(0).AsBytes() : db::TBytes();
  // Done this early so that the returns and the throw further down need no clean-up of their own.
  m.DoneQuery(c, q);
  if (bytes.empty()) return;
  pugi::xml_document props;
  // The buffer is passed as raw bytes and pugixml detects the encoding itself, so the column may
  // hold UTF-8 as well as UTF-16.
  pugi::xml_parse_result r = props.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
  if (!r)
    throw std::runtime_error(_("Das XML-Dokument ist fehlerhaft: ") + r.description() + " (" + _("Material") +
                             " \"" + material + "\")");
  // The properties sit one level below the root, in its first child element. Comments and other
  // nodes in front of it are skipped; without such an element nothing is copied.
  pugi::xml_node first = props.document_element().find_child([](pugi::xml_node n) {
    return n.type() == pugi::node_element;
  });
  if (!first) return;
  for (pugi::xml_node p = first.first_child(); p; p = p.next_sibling()) {
    if (p.type() != pugi::node_element) continue;
    // Only names from kLayerProperties are taken over, compared with exact case. Whatever else the
    // stored XML contains is left out of the answer.
    if (std::none_of(std::begin(kLayerProperties), std::end(kLayerProperties),
                     [&](const char* n) { return std::string(p.name()) == n; }))
      continue;
    AddValue(element, p.name(), p.child_value());
  }
}

// The first stored bitmap of the key: OBB and OBMB into element.
void FillBitmap(TWeb_OCD& m, TOcdConnection& c, pugi::xml_node element, const std::string& path,
                const std::string& name, const std::string& type, std::int32_t scope) {
  // The keys are compared exactly as they arrive; both methods that call this convert path, name
  // and type to upper case beforehand.
  db::TStatement& q = m.OpenQuery(c,
                                  "select first 1 BITMAPBIN, BUMPBIN from ODB_BITMAP where PATH = ? and "
                                  "BITMAPNAME = ? and BITMAPTYPE = ? and SCOPE = ?",
                                  {path, name, type, scope});
  bool found = q.Fetch();
  // Both columns are read before DoneQuery, and only if there was a row.
  db::TBytes bitmap = found ? q.Field(0).AsBytes() : db::TBytes(), bump = found ? q.Field(1).AsBytes() : db::TBytes();
  m.DoneQuery(c, q);
  // XML text cannot carry arbitrary bytes, hence the hex form. The two pictures are independent: a
  // row with only a bump map adds OBMB and no OBB.
  if (!bitmap.empty()) AddValue(element, "OBB", HexOf(bitmap));
  if (!bump.empty()) AddValue(element, "OBMB", HexOf(bump));
}

// Works directly on the request document: an element with a match gains an OGB child, the others
// stay in place unchanged. The caller can therefore recognise missing graphics by the absent
// child.
void FillGraphics(TWeb_OCD& m, TOcdConnection& c, pugi::xml_document& doc) {
  for (pugi::xml_node e : doc.document_element().children("odbgsI")) {
    std::string series = Child(e, "OSe"), name = Child(e, "ONa"), type = Child(e, "OFt");
    // All three values form the key, so an element lacking one of them cannot be looked up.
    if (series.empty() || name.empty() || type.empty()) continue;
    db::TStatement& q = m.OpenQuery(c,
                                    "select first 1 G.GRAPHIC from ODB_GRAPHICS G join SERIES S on "
                                    "S.SERIES_COUNTER = G.SERIES_COUNTER where S.SERIESID = ? and G.NAME = ? "
                                    "and G.TYP = ?",
                                    {series, name, type});
    if (q.Fetch()) {
      db::TBytes bytes = q.Field(0).AsBytes();
      if (!bytes.empty()) AddValue(e, "OGB", HexOf(bytes));
    }
    // Called in each round, with or without a row, so that a long request does not gather open
    // statements on the connection.
    m.DoneQuery(c, q);
  }
}

// Table and column names cannot be bound as parameters, so they are joined into the text; the
// callers pass literals for them. Series and name are bound. Only the column side is upper-cased,
// so the name must arrive in upper case: "TABLE1" finds a row stored as "Table1", "table1" does
// not.
std::string NamedXml(TWeb_OCD& m, TOcdConnection& c, const char* table, const char* nameColumn,
                     const char* xmlColumn, const std::string& series, const std::string& name) {
  db::TStatement& q = m.OpenQuery(c,
                                  std::string("select first 1 X.") + xmlColumn + " from " + table +
                                      " X join SERIES S on S.SERIES_COUNTER = X.SERIES_COUNTER "
                                      "where S.SERIESID = ? and upper(X." + nameColumn + ") = ?",
                                  {series, name});
  // No row gives an empty string, which callers cannot tell from a stored empty text.
  return q.Fetch() ? q.Field(0).AsString() : std::string();
}

// The functions belong to the series as a whole, so no object name is needed as in NamedXml.
std::string FuncsXml(TWeb_OCD& m, TOcdConnection& c, const std::string& series) {
  db::TStatement& q = m.OpenQuery(c,
                                  "select first 1 F.FUNCSXML from ODB_FUNCSXML F join SERIES S on "
                                  "S.SERIES_COUNTER = F.SERIES_COUNTER where S.SERIESID = ?",
                                  {series});
  return q.Fetch() ? q.Field(0).AsString() : std::string();
}

// The search is fixed to scope 0. The bitmap type is not part of the key but a result, which tells
// the caller how to read the bytes. Without a row both outputs keep what the caller put there, so
// they must be reset beforehand.
void PreviewTexture(TWeb_OCD& m, TOcdConnection& c, const std::string& path, const std::string& material,
                    std::string& type, TOleBytes& bin) {
  db::TStatement& q = m.OpenQuery(c,
                                  "select first 1 BITMAPTYPE, BITMAPBIN from ODB_BITMAP where PATH = ? and "
                                  "BITMAPNAME = ? and SCOPE = 0",
                                  {path, material});
  if (!q.Fetch()) return;
  type = q.Field(0).AsString();
  bin = BytesOrEmpty(q.Field(1));
}

}  // namespace

TOcdResult TWeb_OCD::odbGetArticle2TypeMap(TText ManufacturerID, TText SerieID, TText ArticleID,
                                           TOut Article2TypeMapXML) {
  Article2TypeMapXML.clear();
  return RunFrame([&] {
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      pugi::xml_document doc;
      pugi::xml_node root = AddAnswerRoot(doc, "Kelmoria ODB Article To Type Map");
      // This container is added before the query, so it is present even if the article has no
      // parameters. All parameter rows share it, whereas each type row below gets an element of
      // its own directly under the root.
      pugi::xml_node params = root.append_child("odba2pI");
      db::TStatement& p = OpenQuery(c,
                                    "select P.ARTICLEVAR, P.PARAMLIST from ODB_ART2ODBPARAMS P join SERIES S on "
                                    "S.SERIES_COUNTER = P.SERIES_COUNTER where P.ARTICLEID = ? and S.SERIESID = ?",
                                    {ArticleID, SerieID});
      while (p.Fetch()) {
        pugi::xml_node e = params.append_child("odba2p");
        AddValue(e, "odbvar", p.Field(0).AsString());
        AddValue(e, "odbpar", p.Field(1).AsString());
      }
      db::TStatement& t = OpenQuery(c,
                                    "select T.ODBREFERENCE, T.ARTICLETYP from ODB_ART2TYPE_MAP T join SERIES S on "
                                    "S.SERIES_COUNTER = T.SERIES_COUNTER where T.ARTICLEID = ? and S.SERIESID = ?",
                                    {ArticleID, SerieID});
      while (t.Fetch()) {
        pugi::xml_node e = root.append_child("odba2tI");
        AddValue(e, "OdbNa", t.Field(0).AsString());
        AddValue(e, "OdbUk", t.Field(1).AsString());
      }
      Article2TypeMapXML = WriteAnswer(doc);
    });
  });
}

// The answer is the stored XML itself, without an added root; an unknown series or object leaves
// it empty.
TOcdResult TWeb_OCD::odbGet2D(TText ManufacturerID, TText SerieID, TText ODBName, TOut ODB2DXML) {
  ODB2DXML.clear();
  return RunFrame([&] {
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      ODB2DXML = NamedXml(*this, c, "ODB_2DXML", "ODBNAME", "ODB2DXML", SerieID, ODBName);
    });
  });
}

TOcdResult TWeb_OCD::odbGet3D(TText ManufacturerID, TText SerieID, TText ODBName, TOut ODB3DXML) {
  ODB3DXML.clear();
  return RunFrame([&] {
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      // The name column is spelled ODB_NAME in this table but ODBNAME in ODB_2DXML, so the
      // literals of the two calls are not interchangeable.
      ODB3DXML = NamedXml(*this, c, "ODB_3DXML", "ODB_NAME", "ODB3DXML", SerieID, ODBName);
    });
  });
}

TOcdResult TWeb_OCD::odbFuncs(TText ManufacturerID, TText SerieID, TOut FuncsXML) {
  FuncsXML.clear();
  return RunFrame([&] {
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) { FuncsXML = FuncsXml(*this, c, SerieID); });
  });
}

// GraphicsXML is request and answer in one, so it must not be cleared at the start as in the other
// methods. It is replaced only in the last step; until then a failure leaves the caller's text as
// it was.
TOcdResult TWeb_OCD::odbGraphics(TText ManufacturerID, TOut GraphicsXML) {
  return RunFrame([&] {
    pugi::xml_document doc;
    ReadDocument(doc, GraphicsXML);
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) { FillGraphics(*this, c, doc); });
    GraphicsXML = WriteDocument(doc, true);
  });
}

TOcdResult TWeb_OCD::odbBitmaps(TText ManufacturerID, std::int32_t Scope, TOut BitmapXML) {
  return RunFrame([&] {
    pugi::xml_document doc;
    ReadDocument(doc, BitmapXML);
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      for (pugi::xml_node e : doc.document_element().children("odbBmI")) {
        // The keys are put in upper case because FillBitmap compares them exactly. Only the search
        // values change; the request's own elements keep their spelling.
        std::string name = AsciiUpper(Child(e, "ONa")), type = AsciiUpper(Child(e, "OBt")),
                    path = AsciiUpper(Child(e, "OPa"));
        // An incomplete element is passed over and stays in the answer without picture data, so
        // the remaining ones are still served.
        if (name.empty() || type.empty() || path.empty()) continue;
        FillBitmap(*this, c, e, path, name, type, Scope);
      }
    });
    BitmapXML = WriteDocument(doc, true);
  });
}

TOcdResult TWeb_OCD::odbLayers(TText ManufacturerID, TOut LayerXML) {
  return RunFrame([&] {
    pugi::xml_document doc;
    ReadDocument(doc, LayerXML);
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      // All materials of the request are read from the same manufacturer, so one connection serves
      // the whole loop. odbGetMaterials differs in that each element names its own manufacturer.
      for (pugi::xml_node e : doc.document_element().children("odbLaI")) {
        std::string material = AsciiUpper(Child(e, "OMa"));
        if (material.empty()) continue;
        CopyMaterial(*this, c, e, material);
      }
    });
    LayerXML = WriteDocument(doc, true);
  });
}

TOcdResult TWeb_OCD::odbPreviewTexture(TText ManufacturerID, TText Path, TText MaterialName, TOut BitmapType,
                                       TOleBytes& BitmapBin) {
  // Both outputs are reset here because PreviewTexture does not touch them when it finds nothing.
  BitmapType.clear();
  BitmapBin.reset();
  return RunFrame([&] {
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      PreviewTexture(*this, c, Path, MaterialName, BitmapType, BitmapBin);
    });
  });
}

TOcdResult TWeb_OCD::odbProgInfo(TText ManufacturerID, TText SerieID, TOut ProgInfoXML) {
  ProgInfoXML.clear();
  return RunFrame([&] {
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      pugi::xml_document doc;
      pugi::xml_node root = AddAnswerRoot(doc, "Kelmoria ODB ProgInfo");
      // The table depends on the database version: 3 to 24 read ODB_PROGINFO, 25 and later
      // OFML_PROGINFO, which also has a position to sort by. Version 24 thus takes the first
      // branch and version 25 the second.
      int version = DatabaseVersion(c);
      db::TStatement* q = nullptr;
      if (version >= 3 && version <= 24)
        q = &OpenQuery(c,
                       "select P.PROGINFO_TYPE, P.PROGINFO_USE, P.PROGINFO_VALUE from ODB_PROGINFO P join SERIES S "
                       "on S.SERIES_COUNTER = P.SERIES_COUNTER where S.SERIESID = ?",
                       {SerieID});
      else if (version >= 25)
        q = &OpenQuery(c,
                       "select P.OFML_TYPE, P.OFML_ARGS, P.OFML_VALUE from OFML_PROGINFO P join SERIES S "
                       "on S.SERIES_COUNTER = P.SERIES_COUNTER where S.SERIESID = ? order by P.OFML_POSITION",
                       {SerieID});
      // Below version 3 no statement was opened and q is still null, so the answer has only its
      // root. Both selects deliver type, use or arguments, and value in the same order, which lets
      // one loop serve them.
      while (q && q->Fetch()) {
        pugi::xml_node e = root.append_child("PrInfoI");
        AddValue(e, "PTy", q->Field(0).AsString());
        AddValue(e, "PUs", q->Field(1).AsString());
        AddValue(e, "PVa", q->Field(2).AsString());
      }
      ProgInfoXML = WriteAnswer(doc);
    });
  });
}

TOcdResult TWeb_OCD::odbGetArticleLayers(TText ManufacturerID, TText SerieID, TText ArticleID,
                                         TOut ArticleLayersXML) {
  ArticleLayersXML.clear();
  return RunFrame([&] {
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      // Rows with article '*' apply to every article of the series and are mixed with the
      // article's own. The sort is needed because the nesting below starts a new element whenever
      // a value differs from the previous row.
      db::TStatement& q = OpenQuery(c,
                                    "select M.PROPERTY_NAME, M.PROPERTY_VALUE, M.UNKNOW, M.LAYERNAME, M.MATERIALNAME "
                                    "from ODB_MAT2PROPVAL_MAP M join SERIES S on S.SERIES_COUNTER = M.SERIES_COUNTER "
                                    "where S.SERIESID = ? and (M.ARTICLEID = ? or M.ARTICLEID = '*') "
                                    "order by M.PROPERTY_NAME, M.PROPERTY_VALUE, M.UNKNOW",
                                    {SerieID, ArticleID});
      pugi::xml_document doc;
      pugi::xml_node root = AddAnswerRoot(doc, "Kelmoria ODB ArticleLayers");
      // The open elements and their keys form the state of the grouping. Rows (COLOR, BLUE, 1),
      // (COLOR, RED, 1), (COLOR, RED, 2) give one ONaI with two OVaI, the second of which holds
      // two OLBI.
      pugi::xml_node nameNode, valueNode;
      std::string name, value;
      while (q.Fetch()) {
        std::string rowName = q.Field(0).AsString(), rowValue = q.Field(1).AsString();
        if (!nameNode || rowName != name) {
          nameNode = root.append_child("ONaI");
          AddValue(nameNode, "ONa", rowName);
          name = rowName;
          // A new name must also start a new value. Otherwise (HEIGHT, 80) followed by (WIDTH, 80)
          // would put the second layer under HEIGHT.
          valueNode = pugi::xml_node();
        }
        if (!valueNode || rowValue != value) {
          valueNode = nameNode.append_child("OVaI");
          AddValue(valueNode, "OVa", rowValue);
          value = rowValue;
        }
        pugi::xml_node layer = valueNode.append_child("OLBI");
        AddValue(layer, "OLB", q.Field(2).AsString());
        AddValue(layer, "OLN", q.Field(3).AsString());
        AddValue(layer, "OLM", q.Field(4).AsString());
      }
      ArticleLayersXML = WriteAnswer(doc);
    });
  });
}

TOcdResult TWeb_OCD::odbGraphicVersion(TText ManufacturerID, TText SerieID, TText GraphicName, TText GraphicType,
                                       TOut GraphicVersion) {
  GraphicVersion.clear();
  return RunFrame([&] {
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      // Finds the graphic by the same three keys as FillGraphics, but reads only its hash, so the
      // graphic itself is not loaded.
      db::TStatement& q = OpenQuery(c,
                                    "select first 1 G.HASH from ODB_GRAPHICS G join SERIES S on "
                                    "S.SERIES_COUNTER = G.SERIES_COUNTER where G.NAME = ? and G.TYP = ? "
                                    "and S.SERIESID = ?",
                                    {GraphicName, GraphicType, SerieID});
      if (q.Fetch()) GraphicVersion = q.Field(0).AsString();
    });
  });
}

TOcdResult TWeb_OCD::odbGetMaterials(TOut LayerMatXML) {
  return RunFrame([&] {
    pugi::xml_document doc;
    ReadDocument(doc, LayerMatXML);
    // The manufacturer may change from element to element, so the connection is obtained inside
    // the loop, once for each usable element.
    for (pugi::xml_node e : doc.document_element().children("odbLaI")) {
      std::string material = UpperCase(Child(e, "OMa")), shortName = Child(e, "OMs");
      if (material.empty() || shortName.empty()) continue;
      std::string id = ResolveShortName(shortName);
      // An unknown short name costs only this element its data; the others are still processed.
      if (id.empty()) continue;
      WithManufacturer(id, [&](TOcdConnection& c) { CopyMaterial(*this, c, e, material); });
    }
    LayerMatXML = WriteDocument(doc, false);
  });
}

TOcdResult TWeb_OCD::odbGetBitmaps(std::int32_t Scope, TOut BitmapXML) {
  return RunFrame([&] {
    pugi::xml_document doc;
    ReadDocument(doc, BitmapXML);
    for (pugi::xml_node e : doc.document_element().children("odbBmI")) {
      // The keys differ from odbBitmaps: the manufacturer comes from OMs, and the value searched
      // as PATH is taken from OSs, not from OPa. One scope applies to the whole request.
      std::string name = AsciiUpper(Child(e, "ONa")), type = AsciiUpper(Child(e, "OBt")),
                  shortName = AsciiUpper(Child(e, "OMs")), path = AsciiUpper(Child(e, "OSs"));
      if (name.empty() || type.empty() || shortName.empty() || path.empty()) continue;
      std::string id = ResolveShortName(shortName);
      if (id.empty()) continue;
      WithManufacturer(id, [&](TOcdConnection& c) { FillBitmap(*this, c, e, path, name, type, Scope); });
    }
    BitmapXML = WriteDocument(doc, false);
  });
}

TOcdResult TWeb_OCD::odbGet2D_V2(TText Manufacturer, TText Program, TText ODBName, TOut ODB2DXML) {
  ODB2DXML.clear();
  return RunFrame([&] {
    // Blank arguments are sorted out before the short name is resolved. The call then ends with an
    // empty output and not with an exception.
    if (Blank(Manufacturer) || Blank(Program) || Blank(ODBName)) return;
    std::string id = ResolveShortName(Manufacturer);
    if (id.empty()) return;
    WithManufacturer(id, [&](TOcdConnection& c) {
      // Program takes the place of the series id here, so it is compared with SERIESID just as
      // SerieID is in odbGet2D.
      ODB2DXML = NamedXml(*this, c, "ODB_2DXML", "ODBNAME", "ODB2DXML", Program, ODBName);
    });
  });
}

TOcdResult TWeb_OCD::odbGet3D_V2(TText Manufacturer, TText Program, TText ODBName, TOut ODB3DXML) {
  ODB3DXML.clear();
  return RunFrame([&] {
    if (Blank(Manufacturer) || Blank(Program) || Blank(ODBName)) return;
    std::string id = ResolveShortName(Manufacturer);
    // An unresolved short name ends the call with the cleared output, before any database is
    // opened.
    if (id.empty()) return;
    WithManufacturer(id, [&](TOcdConnection& c) {
      ODB3DXML = NamedXml(*this, c, "ODB_3DXML", "ODB_NAME", "ODB3DXML", Program, ODBName);
    });
  });
}

TOcdResult TWeb_OCD::odbFuncs_V2(TText Manufacturer, TText Program, TOut FuncsXML) {
  FuncsXML.clear();
  return RunFrame([&] {
    if (Blank(Manufacturer) || Blank(Program)) return;
    std::string id = ResolveShortName(Manufacturer);
    if (id.empty()) return;
    // From here on it is the same query as in odbFuncs; only the way to the manufacturer id
    // differs.
    WithManufacturer(id, [&](TOcdConnection& c) { FuncsXML = FuncsXml(*this, c, Program); });
  });
}

TOcdResult TWeb_OCD::odbGraphics_V2(TText Manufacturer, TOut GraphicsXML) {
  return RunFrame([&] {
    // With a blank manufacturer or request, or an unknown short name, GraphicsXML goes back
    // exactly as it came, since nothing has been parsed or rewritten by then.
    if (Blank(Manufacturer) || Blank(GraphicsXML)) return;
    std::string id = ResolveShortName(Manufacturer);
    if (id.empty()) return;
    pugi::xml_document doc;
    ReadDocument(doc, GraphicsXML);
    // The series are named in the elements, so one request can cover several series, but only of
    // this one manufacturer.
    WithManufacturer(id, [&](TOcdConnection& c) { FillGraphics(*this, c, doc); });
    GraphicsXML = WriteDocument(doc, false);
  });
}

TOcdResult TWeb_OCD::odbPreviewTexture_V2(TText Manufacturer, TText Program, TText MaterialName, TOut BitmapType,
                                          TOleBytes& BitmapBin) {
  BitmapType.clear();
  BitmapBin.reset();
  return RunFrame([&] {
    if (Blank(Manufacturer) || Blank(Program) || Blank(MaterialName)) return;
    std::string id = ResolveShortName(Manufacturer);
    if (id.empty()) return;
    WithManufacturer(id, [&](TOcdConnection& c) {
      // Program is searched as the PATH of the bitmap, not as a series id as in odbGet2D_V2.
      PreviewTexture(*this, c, Program, MaterialName, BitmapType, BitmapBin);
    });
  });
}

TOcdResult TWeb_OCD::mtGetData(TText Manufacturer, TOut JSonDataString) {
  JSonDataString.clear();
  return RunFrame([&] {
    if (Blank(Manufacturer)) return;
    std::string id = ResolveShortName(Manufacturer);
    if (id.empty()) return;
    WithManufacturer(id, [&](TOcdConnection& c) {
      // MT_DATA is queried only from version 29 on. An older database leaves the output an empty
      // string, while a newer one without any data gives the empty list "[]".
      if (DatabaseVersion(c) < 29) return;
      db::TStatement& q = OpenQuery(c,
                                    "select S.SERIESID, M.DATA from MT_DATA M join SERIES S on "
                                    "S.SERIES_COUNTER = M.SERIES_COUNTER");
      // The ordered type keeps keys in the order of insertion, so "program" stands before "data"
      // in the text and the keys of the stored objects keep their order too.
      nlohmann::ordered_json list = nlohmann::ordered_json::array();
      while (q.Fetch()) {
        db::TBytes data = q.Field(1).AsBytes();
        // Empty data would not parse as JSON and would stop the whole call below, so such a series
        // is left out.
        if (data.empty()) continue;
        std::string program = q.Field(0).AsString();
        // The last argument turns off exceptions in the parser; bad text comes back as a discarded
        // value. This way broken JSON and valid JSON that is not an object, such as "[1]", end in
        // the same message, which names the series.
        nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(DecompressColumn(data), nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object())
          throw std::runtime_error(_("Die MT-Daten sind kein JSON-Objekt: Serie ") + "\"" + program + "\"");
        // A braced list of pairs that each begin with a string becomes a JSON object, so every
        // entry is an object with the two keys program and data.
        list.push_back({{"program", program}, {"data", std::move(parsed)}});
      }
      // Reached only if all series were readable; one bad entry means no output at all, not a
      // shortened list.
      JSonDataString = list.dump();
    });
  });
}

}  // namespace kelmoria::katalia
