// Manufacturer lists, logos, catalogue nodes and resources, data folder, echo.
#include "OcdXml.h"
#include "Web_OCD.h"

namespace kelmoria::katalia {

namespace {

// Lists the installed manufacturers and reads their logos, catalogue nodes and resources. The two
// list methods walk InstalledManufacturers, open each database in turn and pass the ids they find
// to RecordShortName; the other database methods work on the one manufacturer they are given. Both
// catalogue methods share the SQL of CatalogNodesSql, whose flags decide which parameters must be
// bound. The line form gives one text per node, while the XML form gathers all texts by language.
const char* const kCRLF = "\r\n";

// The manufacturer row of the lists, and "xcf_exists" from the tree.
const char* const kManufacturerIRow =
    "select first 1 M.MANUFACTURERID, M.MANUFACTURERSHORT, M.CONVERT_DATE, M.CONCERN_NAME, "
    "M.MANUFACTURER_NAME, M.DISTRIBUTOR_NAME, M.NAME, M.STREET, M.POSTBOX, M.CITY, M.ZIP, M.STATE, "
    "M.COUNTRY, M.TEL, M.FAX, M.EMAIL, M.WWW0, M.WWW1, "
    "(select first 1 S.STRUCTUREID_COUNTER from XCF_STRUCTURE S) as XCF_EXISTS from MANUFACTURER M";

// These names pair by index with the first 18 columns of kManufacturerIRow, so both lists must be
// changed together. XCF_EXISTS, the column after them, is read by name.
const char* const kManufacturerIElements[] = {"ManfID", "ManfShort", "CoD", "CNa", "MNa", "DNa",
                                              "Nam",    "Str",       "PBo", "Cit", "Zip", "Sta",
                                              "Cou",    "Tel",       "Fax", "eMa", "ww0", "ww1"};

// Nodes of one catalogue level: joins and filter shared by both forms.
std::string CatalogNodesSql(bool topLevel, bool everyText) {
  // The flags determine the placeholders: first the language, unless everyText is set, then the
  // parent id, unless topLevel is set. Callers must bind in that order.
  std::string sql =
      "select S.STRUCTUREID_COUNTER, S.ITEM_TYP, A.XCFARTICLEID_COUNTER, A.XCF_ID, ";
  // With everyText a node appears once per text, and a node without texts drops out through the
  // inner join below. The subselect gives one row per node instead, with a null TEXTLINE if no
  // text fits; texts without a language fit any request.
  sql += everyText ? "T.TEXTLINE, T.LANGUAGE, "
                   : "(select first 1 T.TEXTLINE from XCF_TEXT T where T.XCFARTICLEID = A.XCFARTICLEID_COUNTER "
                     "and (T.LANGUAGE = ? or T.LANGUAGE = '' or T.LANGUAGE is null)) as TEXTLINE, ";
  sql +=
      "SE.SERIESID, V.DATEFROM, V.DATETO, VA.VARIANT_ID, A.REF_SERIE "
      "from XCF_STRUCTURE S "
      "join XCF_ARTICLE A on S.XCFARTICLEID = A.XCFARTICLEID_COUNTER "
      "left join XCF_VARIANT VA on A.XCFVARIANTID = VA.VARIANT_COUNTER "
      "join SERIES SE on A.SERIEID = SE.SERIES_COUNTER "
      "left join VERSION V on A.SERIEID = V.SERIES_COUNTER ";
  if (everyText) sql += "join XCF_TEXT T on T.XCFARTICLEID = A.XCFARTICLEID_COUNTER ";
  // Top nodes have a null parent, which "= ?" could never match.
  sql += topLevel ? "where S.ITEM_PARENT is null " : "where S.ITEM_PARENT = ? ";
  // Without coalesce a null in UNKNOW5 would make the condition unknown and drop the node. The
  // structure counter as second sort key keeps rows of one node together even when several share a
  // LEVEL_SORT.
  sql += "and coalesce(A.UNKNOW5, '') not in ('0', '16') order by S.LEVEL_SORT, S.STRUCTUREID_COUNTER";
  // texts of one node in a steady order, each language once as a group
  if (everyText) sql += ", T.LANGUAGE, T.RDB$DB_KEY";
  return sql;
}

// A null column and an empty one both count as no data.
TOleBytes BytesOf(const db::TField& field) {
  if (field.IsNull()) return std::nullopt;
  db::TBytes b = field.AsBytes();
  if (b.empty()) return std::nullopt;
  return b;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) { return UpperCase(a) == UpperCase(b); }

}  // namespace

TOcdResult TWeb_OCD::ocdGetManufacturer(TOut ManufacturerList) {
  ManufacturerList.clear();
  return RunFrame([&] {
    std::string lines;
    for (const auto& id : InstalledManufacturers()) {
      WithManufacturer(id, [&](TOcdConnection& c) {
        db::TStatement& q = OpenQuery(c,
                                      "select first 1 MANUFACTURERID, CONVERT_DATE, CONCERN_NAME, DISTRIBUTOR_NAME, "
                                      "NAME, STREET, POSTBOX, CITY, ZIP, STATE, COUNTRY, TEL, FAX, EMAIL, WWW0, WWW1 "
                                      "from MANUFACTURER");
        // This return leaves only the lambda, so a database without a manufacturer row is skipped
        // and the loop goes on with the next.
        if (!q.Fetch()) return;
        std::string manufacturerId = q.Field(0).AsString();
        if (manufacturerId.empty()) return;
        lines += RowToLine(q) + kCRLF;
        // The select above has no short name column, so the id itself is passed for both
        // arguments, unlike in AppendManufacturerI.
        RecordShortName(manufacturerId, manufacturerId, true);
      });
    }
    ManufacturerList = std::move(lines);
  });
}

// Adds one element for the manufacturer, or none if its row is missing or has an empty id. The
// checks come before append_child so that no empty ManufacturerI is left behind.
void TWeb_OCD::AppendManufacturerI(pugi::xml_node& root, const std::string& id, bool showPrice) {
  WithManufacturer(id, [&](TOcdConnection& c) {
    db::TStatement& q = OpenQuery(c, kManufacturerIRow);
    if (!q.Fetch()) return;
    std::string manufacturerId = q.Field(0).AsString();
    if (manufacturerId.empty()) return;
    pugi::xml_node item = root.append_child("ManufacturerI");
    for (std::size_t i = 0; i < std::size(kManufacturerIElements); ++i)
      AddValue(item, kManufacturerIElements[i], q.Field(i).AsString());
    // The flags are written as "-1" for yes and "0" for no. XCF_EXISTS is null exactly when the
    // subselect found no row in XCF_STRUCTURE.
    AddValue(item, "xcf_exists", q.Field("XCF_EXISTS").IsNull() ? "0" : "-1");
    AddValue(item, "showprice", showPrice ? "-1" : "0");
    RecordShortName(manufacturerId, q.Field(1).AsString());
  });
}

TOcdResult TWeb_OCD::ocdGetManufacturerDB15(TOut ManufacturerListXML) {
  ManufacturerListXML.clear();
  return RunFrame([&] {
    pugi::xml_document doc;
    pugi::xml_node root = AddAnswerRoot(doc, "Kelmoria OCD manufacturer list", false);
    for (const auto& id : InstalledManufacturers()) AppendManufacturerI(root, id, true);
    ManufacturerListXML = WriteAnswer(doc);
  });
}

TOcdResult TWeb_OCD::ocdGetManufacturerLogo(TText ManufacturerID, std::int32_t Small, TOleBytes& LogoJPG) {
  LogoJPG.reset();
  return RunFrame([&] {
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      // Only the low byte of Small decides: 1 and -1 select the small logo, 0 and 256 the large
      // one. A column name cannot be bound, so one of two literals goes into the text.
      std::string column = (Small & 0xFF) != 0 ? "LOGOSMALL_BIN" : "LOGO_BIN";
      db::TStatement& q = OpenQuery(c, "select " + column + " from MANUFACTURER where MANUFACTURERID = ?",
                                    {ManufacturerID});
      if (q.Fetch()) LogoJPG = BytesOf(q.Field(0));
    });
  });
}

TOcdResult TWeb_OCD::ocdGetXCFCatalog(TText ManufacturerID, std::int32_t ParentCatalogID, TText Language,
                                      TOut CatalogItems) {
  CatalogItems.clear();
  return RunFrame([&] {
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      // Zero and negative ids both ask for the top level. The same flag must steer the SQL and the
      // parameters, or their numbers would not agree.
      bool top = ParentCatalogID <= 0;
      std::vector<db::TValue> params{Language};
      if (!top) params.emplace_back(ParentCatalogID);
      db::TStatement& q = OpenQuery(c, CatalogNodesSql(top, false), params);
      std::string lines;
      while (q.Fetch()) lines += RowToLine(q) + kCRLF;
      CatalogItems = std::move(lines);
    });
  });
}

TOcdResult TWeb_OCD::ocdGetXCFCatalog2(TText ManufacturerID, std::int32_t ParentCatalogID, TOut CatalogItemsXML) {
  CatalogItemsXML.clear();
  return RunFrame([&] {
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      bool top = ParentCatalogID <= 0;
      // No language is bound, because this form reads the texts of all languages.
      std::vector<db::TValue> params;
      if (!top) params.emplace_back(ParentCatalogID);
      db::TStatement& q = OpenQuery(c, CatalogNodesSql(top, true), params);
      pugi::xml_document doc;
      pugi::xml_node root = AddAnswerRoot(doc, "Kelmoria OCD xcf catalog nodes");
      std::string previousNode, language;
      // Needed since previousNode starts empty: without it, a first row with an empty key would
      // open no element.
      bool first = true;
      pugi::xml_node texts, group;
      while (q.Fetch()) {
        std::string node = q.Field("STRUCTUREID_COUNTER").AsString();
        if (first || node != previousNode) {
          first = false;
          previousNode = node;
          pugi::xml_node item = root.append_child("XNoI");
          // The item type is written twice on purpose of the format: here as an attribute and
          // below as the element XST.
          item.append_attribute("XAST") = q.Field("ITEM_TYP").AsString().c_str();
          AddValue(item, "XSC", node);
          AddValue(item, "XST", q.Field("ITEM_TYP").AsString());
          AddValue(item, "XAC", q.Field("XCFARTICLEID_COUNTER").AsString());
          AddValue(item, "XAI", q.Field("XCF_ID").AsString());
          AddValue(item, "XMa", ManufacturerID);
          AddValue(item, "XSe", q.Field("SERIESID").AsString());
          AddValue(item, "XVF", q.Field("DATEFROM").AsString());
          AddValue(item, "XVT", q.Field("DATETO").AsString());
          AddValue(item, "XRI", q.Field("VARIANT_ID").AsString());
          std::string ref = q.Field("REF_SERIE").AsString();
          if (!ref.empty()) AddValue(item, "XRF", ref);
          texts = item.append_child("XTeI");
          // The language state belongs to one node. Without this reset, a node starting with the
          // language the last one ended with would add its text to the previous node's group.
          language.clear();
          group = pugi::xml_node();
        }
        std::string rowLanguage = q.Field("LANGUAGE").AsString();
        // Rows (12, de, a), (12, de, b), (12, en, c) give one node with two XTL groups, the first
        // with two XTi texts. The test on group also covers a node whose first language is empty.
        if (!group || rowLanguage != language) {
          language = rowLanguage;
          group = texts.append_child("XTL");
          group.append_attribute("XATL") = language.c_str();
        }
        AddValue(group, "XTi", q.Field("TEXTLINE").AsString());
      }
      CatalogItemsXML = WriteAnswer(doc);
    });
  });
}

TOcdResult TWeb_OCD::ocdXCFResource(TText ManufacturerID, std::int32_t XCFArticleID, TText XCFResTyp,
                                    TOut XCFResName, TOleBytes& XCFResBin) {
  XCFResName.clear();
  XCFResBin.reset();
  return RunFrame([&] {
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      // The language plays no part here; ocdXCFResource2 is the form that chooses by it.
      db::TStatement& q = OpenQuery(c,
                                    "select first 1 RESOURCE_NAME, RESOURCE_BIN from XCF_RESOURCE "
                                    "where XCFARTICLEID = ? and RESOURCE_TYP = ?",
                                    {XCFArticleID, XCFResTyp});
      if (!q.Fetch()) return;
      XCFResName = q.Field(0).AsString();
      XCFResBin = BytesOf(q.Field(1));
    });
  });
}

TOcdResult TWeb_OCD::ocdXCFResource2(TText ManufacturerID, std::int32_t XCFArticleID, TText XCFResTyp,
                                     TText XCFResLanguage, TOut XCFResName, TOleBytes& XCFResBin) {
  XCFResName.clear();
  XCFResBin.reset();
  return RunFrame([&] {
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      db::TStatement& q = OpenQuery(c,
                                    "select LANGUAGE, RESOURCE_NAME, RESOURCE_BIN from XCF_RESOURCE "
                                    "where XCFARTICLEID = ? and RESOURCE_TYP = ? order by LANGUAGE",
                                    {XCFArticleID, XCFResTyp});
      struct TRow {
        std::string Language, Name;
        TOleBytes Bin;
      };
      // the rows are walked twice
      std::vector<TRow> rows;
      while (q.Fetch()) rows.push_back({q.Field(0).AsString(), q.Field(1).AsString(), BytesOf(q.Field(2))});
      if (rows.empty()) return;
      // The fallback is the first row in language order, used when neither the requested language
      // nor a neutral one exists.
      std::string chosen = rows.front().Language;
      for (const auto& r : rows) {
        // An exact match wins at once. Otherwise the last neutral row, empty or "ANY", is kept.
        // With "", "de" and "en", a request for "EN" gives "en" and one for "fr" gives ""; with
        // only "de" and "en", "fr" gives "de".
        if (SameIgnoringCase(r.Language, XCFResLanguage)) {
          chosen = r.Language;
          break;
        }
        if (r.Language.empty() || SameIgnoringCase(r.Language, "ANY")) chosen = r.Language;
      }
      // Chosen is a language and not a row, so this pass takes the first row that carries it. Name
      // and bytes come from the same row.
      for (const auto& r : rows) {
        if (r.Language == chosen) {
          XCFResName = r.Name;
          XCFResBin = r.Bin;
          break;
        }
      }
    });
  });
}

TOcdResult TWeb_OCD::ocdXCFResources(TText ManufacturerID, std::int32_t XCFArticleID, TText Language,
                                     TOut XCFResources) {
  XCFResources.clear();
  return RunFrame([&] {
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      // Rows without a language are listed along with those of the requested one. The language is
      // compared and returned in upper case.
      db::TStatement& q = OpenQuery(c,
                                    "select RESOURCE_TYP, RESOURCE_NAME, upper(LANGUAGE) from XCF_RESOURCE "
                                    "where XCFARTICLEID = ? and (upper(LANGUAGE) = upper(?) or LANGUAGE = '' "
                                    "or LANGUAGE is null)",
                                    {XCFArticleID, Language});
      std::string lines;
      while (q.Fetch()) {
        std::string name;
        for (char ch : q.Field(1).AsString()) {
          // Quotes are doubled because the name stands in quotes: 2" pipe is written as "2""
          // pipe". A semicolon in the name then does not split the field.
          if (ch == '"') name += '"';
          name += ch;
        }
        lines += q.Field(0).AsString() + ";" + q.Field(2).AsString() + ";\"" + name + "\"" + kCRLF;
      }
      XCFResources = std::move(lines);
    });
  });
}

TOcdResult TWeb_OCD::Get_DBPath(TOut DBPath) {
  DBPath.clear();
  // Comes from the configuration alone, so it works without opening a manufacturer's database.
  return RunFrame([&] { DBPath = config_.DatenPfad(); });
}

TOcdResult TWeb_OCD::tarvikGetEcho(TText aInput, TOut aOutput) {
  aOutput.clear();
  return RunFrame([&] { aOutput = aInput; });
}

}  // namespace kelmoria::katalia
