// Series, article basics, property classes, relation objects, base values,
// code schemes and the article search.
#include "OcdXml.h"
#include "Web_OCD.h"

namespace kelmoria::katalia {

namespace {

// Answers catalogue queries about series, articles, property classes and code schemes from the
// database of one manufacturer. The output is cleared first, then the work runs inside RunFrame
// and WithManufacturer, which supplies the connection for a statement with bound arguments.
// Results leave either as text lines built by RowToLine, as an XML document assembled node by node
// and written by WriteAnswer, or as XML that is already stored in a column. Outputs are assigned
// after the reading has succeeded, so a failure halfway leaves them empty instead of partly
// filled. Keys found in one answer feed the next call: article basics names the property classes
// whose XML ocdGetArticleProperties then fetches.
const char* const kCRLF = "\r\n";

// Removes spaces only, so a trailing tab or line break stays. The empty test has to come before
// back(), which is undefined on an empty string; a text of nothing but spaces ends up empty.
std::string TrimRightBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

namespace {

// byShort: the series key is SERIES_SHORT (from version 27 on).
TOcdResult GetSerie(TWeb_OCD& m, TText ManufacturerID, TText SerieID, TText Language, TOut Serie, bool byShort) {
  // Clearing happens outside the frame, so the caller gets an empty text when no row fits or the
  // query throws.
  Serie.clear();
  return RunFrame([&] {
    m.WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      // SERIES_SHORT may be named in the SQL only from this version on. The same flag therefore
      // guards the select list, the where clause and the later field access.
      bool withShort = m.DatabaseVersion(c) >= 27;
      std::string sql =
          "select first 1 S.SERIES_COUNTER, S.SERIESID, S.DISTRIBUTION_REGION, S.SVERSION, S.RELEASE_VERSION, "
          "S.RELEASE_DATE, S.CATALOGFORMAT, S.DATATYPE, S.CATEGORY, S.LANGUAGES, T.TEXTLINE, V.FORMATVERSION, "
          "V.RELCODING, V.DATAVERSION, V.DATEFROM, V.DATETO, V.REGION, V.DBVERSION_QVO, V.PLACEHOLDERON";
      if (withShort) sql += ", S.SERIES_SHORT";
      // The conditions on T stand in the where clause, so a series without a first text line in
      // the requested language gives no row at all, despite the left join. A missing VERSION row
      // only leaves the V columns null.
      sql +=
          " from SERIES S left join VERSION V on V.SERIES_COUNTER = S.SERIES_COUNTER "
          "left join SERIESTEXT2 T on T.TEXTID = S.TEXTID "
          "where T.LANGUAGE = ? and T.SCOPE = 'C' and T.LINENR = 1 and ";
      // A search by short key falls back to SERIESID on older databases: with byShort set and
      // version 26, the argument is compared with SERIESID.
      sql += (byShort && withShort) ? "S.SERIES_SHORT = ?" : "S.SERIESID = ?";
      // The parameters are bound by position, and the language condition comes before the series
      // key in the text above.
      db::TStatement& q = m.OpenQuery(c, sql, {Language, SerieID});
      if (q.Fetch()) {
        // The row counts only if one of its keys equals the argument exactly, because an SQL
        // comparison can be looser, for example about trailing blanks. withShort is tested first
        // since the field is not selected otherwise. The blank line for an empty argument has one
        // semicolon per selected column, 19 or 20.
        if (q.Field("SERIESID").AsString() == SerieID ||
            (withShort && q.Field("SERIES_SHORT").AsString() == SerieID))
          Serie = RowToLine(q);
      } else if (SerieID.empty()) {
        // the missing row's empty key equals the empty argument
        Serie.assign(withShort ? 20 : 19, ';');
      }
    });
  });
}

}  // namespace

TOcdResult TWeb_OCD::ocdGetSerie(TText ManufacturerID, TText SerieID, TText Language, TOut Serie) {
  return GetSerie(*this, ManufacturerID, SerieID, Language, Serie, false);
}

// On a database before version 27 this gives the same answer as ocdGetSerie, since GetSerie then
// searches SERIESID in both cases.
TOcdResult TWeb_OCD::ocdGetSerie_V2(TText ManufacturerID, TText SerieID, TText Language, TOut Serie) {
  return GetSerie(*this, ManufacturerID, SerieID, Language, Serie, true);
}

TOcdResult TWeb_OCD::ocdGetArticleBasics(TText ManufacturerID, TText SerieID, TText ArticleID, TText Language,
                                         TOut ArticleBasicsXML) {
  ArticleBasicsXML.clear();
  return RunFrame([&] {
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      // The short text is read by a subselect in the column list, so an article without a text in
      // this language still yields its row, with SHORTTEXT null. The subselect also holds the
      // first placeholder, which is why Language is bound before the two ids.
      db::TStatement& q = OpenQuery(
          c,
          "select first 1 A.ARTICLEID_COUNTER, A.SERIES_COUNTER, A.ARTICLEID, A.ARTICLETYPE, A.LONGTEXTID, "
          "A.RELOBJID, A.FASTSUPPLY, A.ORDERUNIT, A.SCHEMEID, A.SHORTTEXTID, M.CONVERT_DATE, "
          "(select first 1 T.TEXTLINE from ARTSHORTTEXT2 T where T.TEXTID = A.SHORTTEXTID and "
          "T.SERIES_COUNTER = A.SERIES_COUNTER and T.LANGUAGE = ? and T.SCOPE = 'C' and T.LINENR = 1) as SHORTTEXT "
          "from ARTICLE A join SERIES S on S.SERIES_COUNTER = A.SERIES_COUNTER "
          "join MANUFACTURER M on S.MANUFACTURERID = M.MANUFACTURERID "
          "where A.ARTICLEID = ? and S.SERIESID = ?",
          {Language, ArticleID, SerieID});
      bool found = q.Fetch();
      // the missing row's empty id equals an empty argument
      if ((found ? q.Field("ARTICLEID").AsString() : std::string()) != ArticleID) return;
      // Stands in for a missing row: with an empty ArticleID and no match, the values below are
      // all empty strings and q is not touched.
      auto field = [&](const char* name) { return found ? q.Field(name).AsString() : std::string(); };
      pugi::xml_document doc;
      pugi::xml_node root = AddAnswerRoot(doc, "Kelmoria OCD article basics");
      pugi::xml_node article = root.append_child("Article");
      AddValue(article, "Typ", field("ARTICLETYPE"));
      AddValue(article, "RoId", field("RELOBJID"));
      AddValue(article, "FSup", field("FASTSUPPLY"));
      AddValue(article, "OrUn", field("ORDERUNIT"));
      AddValue(article, "SchId", field("SCHEMEID"));
      AddValue(article, "ShTxt", field("SHORTTEXT"));
      AddValue(article, "ShTxtId", field("SHORTTEXTID"));
      AddValue(article, "CoD", field("CONVERT_DATE"));
      // Long text and property classes hang on counters of a real row, so the empty answer goes
      // without them.
      if (found) {
        std::string counter = q.Field("ARTICLEID_COUNTER").AsString();
        std::string series = q.Field("SERIES_COUNTER").AsString();
        std::string longTextId = q.Field("LONGTEXTID").AsString();
        // An article without a long text id gets no Text element, and the second query is saved.
        if (!longTextId.empty()) {
          pugi::xml_node text = article.append_child("Text");
          text.append_attribute("ID") = longTextId.c_str();
          // LINENR gives the reading order, and each stored line becomes its own Li element.
          // Trailing blanks are cut, leading ones are kept as indentation.
          db::TStatement& lines = OpenQuery(c,
                                            "select TEXTLINE from ARTLONGTEXT2 where SERIES_COUNTER = ? and "
                                            "TEXTID = ? and LANGUAGE = ? and SCOPE = 'C' order by LINENR",
                                            {series, longTextId, Language});
          while (lines.Fetch()) AddValue(text, "Li", TrimRightBlanks(lines.Field(0).AsString()));
        }
        // The classes are listed in the order of their position at this article. The position
        // belongs to the link table PROPCLASS_TO_ART, so the same class can stand at different
        // places in different articles.
        db::TStatement& classes = OpenQuery(c,
                                            "select P.NAME, P.RELOBJID, PA.PROPERTYCLASS_POSITION, "
                                            "P.PROPERTYCLASSID_COUNTER from PROPCLASS P join PROPCLASS_TO_ART PA "
                                            "on PA.PROPERTYCLASSID_COUNTER = P.PROPERTYCLASSID_COUNTER "
                                            "where PA.ARTICLEID_COUNTER = ? order by PA.PROPERTYCLASS_POSITION",
                                            {counter});
        while (classes.Fetch()) {
          pugi::xml_node item = article.append_child("ProClI");
          AddValue(item, "Na", classes.Field(0).AsString());
          AddValue(item, "RoID", classes.Field(1).AsString());
          AddValue(item, "Pos", classes.Field(2).AsString());
          // This counter is the key that ocdGetArticleProperties compares with its PCXML_ID
          // argument.
          AddValue(item, "Ha", classes.Field(3).AsString());
        }
      }
      ArticleBasicsXML = WriteAnswer(doc);
    });
  });
}

// PCXML_ID is matched against PROPERTYCLASSID_COUNTER, the value that article basics delivers as
// Ha. The stored XML goes out as it is, without an answer root around it, and the unnamed integer
// argument has no influence. An unknown id leaves the output empty.
TOcdResult TWeb_OCD::ocdGetArticleProperties(TText ManufacturerID, TText PCXML_ID, std::int32_t,
                                             TOut PropertiesXML) {
  PropertiesXML.clear();
  return RunFrame([&] {
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      db::TStatement& q =
          OpenQuery(c, "select PCXML from PROPCLASS where PROPERTYCLASSID_COUNTER = ?", {PCXML_ID});
      if (q.Fetch()) PropertiesXML = q.Field(0).AsString();
    });
  });
}

TOcdResult TWeb_OCD::ocdGetArticleRelationObj(TText ManufacturerID, TText SerieID, std::int32_t RelObjID,
                                              TOut RelationObjXML) {
  RelationObjXML.clear();
  return RunFrame([&] {
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      // Zero or a negative number means there is no relation object to look for; the output stays
      // empty and no query runs.
      if (RelObjID <= 0) return;
      // The number is looked up together with the series, so the same RELOBJID in another series
      // is not picked up.
      db::TStatement& q = OpenQuery(c,
                                    "select first 1 R.XML from RELATIONS_XML R join SERIES S on "
                                    "S.SERIES_COUNTER = R.SERIES_COUNTER where S.SERIESID = ? and R.RELOBJID = ?",
                                    {SerieID, RelObjID});
      // The column holds compressed bytes, so they must pass through DecompressColumn before they
      // are XML text again.
      if (q.Fetch()) RelationObjXML = DecompressColumn(q.Field(0).AsBytes());
    });
  });
}

TOcdResult TWeb_OCD::ocdGetArticleArtBase(TText ManufacturerID, TText SerieID, TText ArticleID, TOut ArtBaseXML) {
  ArtBaseXML.clear();
  return RunFrame([&] {
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      // The grouping below compares each row only with the one before it, so the sort by class and
      // property name is essential. ARTBASE_COUNTER as the last key keeps the values of one
      // property in a steady order.
      db::TStatement& q = OpenQuery(
          c,
          "select PC.NAME, P.PROPERTYNAME, P.PROPERTYCLASSID_COUNTER, AB.PROPERTYVALUE from ARTICLE A "
          "join ARTBASE AB on AB.ARTICLEID_COUNTER = A.ARTICLEID_COUNTER "
          "join SERIES S on S.SERIES_COUNTER = A.SERIES_COUNTER "
          "join PROPERTY P on AB.PROPERTY_COUNTER = P.PROPERTY_COUNTER "
          "join PROPCLASS PC on PC.PROPERTYCLASSID_COUNTER = P.PROPERTYCLASSID_COUNTER "
          "where A.ARTICLEID = ? and S.SERIESID = ? "
          "order by P.PROPERTYCLASSID_COUNTER, P.PROPERTYNAME, AB.ARTBASE_COUNTER",
          {ArticleID, SerieID});
      pugi::xml_document doc;
      pugi::xml_node root = AddAnswerRoot(doc, "Kelmoria OCD article prices");
      std::int64_t classId = 0;
      std::string property;
      pugi::xml_node current;
      while (q.Fetch()) {
        std::int64_t rowClass = q.Field(2).AsInt64();
        std::string rowProperty = q.Field(1).AsString();
        // A new element starts when either class or name changes, so properties of the same name
        // in two classes stay apart; the test on current covers the first row. Rows (7, COLOR,
        // RED), (7, COLOR, BLUE), (7, WIDTH, 80) give two ArtBaseI elements, the first with two
        // PRVa values.
        if (!current || rowClass != classId || rowProperty != property) {
          current = root.append_child("ArtBaseI");
          AddValue(current, "PCNa", q.Field(0).AsString());
          AddValue(current, "PRNa", rowProperty);
          classId = rowClass;
          property = rowProperty;
        }
        AddValue(current, "PRVa", q.Field(3).AsString());
      }
      ArtBaseXML = WriteAnswer(doc);
    });
  });
}

TOcdResult TWeb_OCD::ocdGetArticleScheme(TText ManufacturerID, TText SerieID, TText SchemeID,
                                         TOut ArticleSchemeXML) {
  ArticleSchemeXML.clear();
  return RunFrame([&] {
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      // An empty id leaves the output empty, whereas an id that is not found still produces an XML
      // document with nothing below its root.
      if (SchemeID.empty()) return;
      db::TStatement& q = OpenQuery(c,
                                    "select first 1 C.SCHEME, C.VARCODESEP, C.VALUESEP, C.VISIBILITY, "
                                    "C.INVISIBLECHAR, C.UNSELECTCHAR, C.CODETRIM from CODESCHEME C "
                                    "join SERIES S on S.SERIES_COUNTER = C.SERIES_COUNTER "
                                    "where C.SCHEMEID = ? and S.SERIESID = ?",
                                    {SchemeID, SerieID});
      pugi::xml_document doc;
      pugi::xml_node root = AddAnswerRoot(doc, "Kelmoria OCD article scheme");
      // A row whose SCHEME is empty is treated like no row. Fetch must succeed before the field
      // may be read.
      if (q.Fetch() && !q.Field(0).AsString().empty()) {
        pugi::xml_node item = root.append_child("schemeI");
        // The names pair with the selected columns by index, so a change in the select list needs
        // the same change here.
        const char* names[] = {"Sch", "VCS", "VaS", "Vis", "InC", "UnC", "CoT"};
        for (std::size_t i = 0; i < std::size(names); ++i) AddValue(item, names[i], q.Field(i).AsString());
      }
      ArticleSchemeXML = WriteAnswer(doc);
    });
  });
}

// Searchtext is used as a complete LIKE pattern against upper-cased columns. The caller therefore
// has to supply it in upper case and with its own wildcards: "%CHAIR%" finds "Office chair", while
// "chair" finds nothing.
TOcdResult TWeb_OCD::ocdGetArticleSearch(TText ManufacturerID, TText Searchtext, TText Language,
                                         TOut ArticleItems) {
  ArticleItems.clear();
  return RunFrame([&] {
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      // The fixed plan names the aliases, the join order and the indexes. The database rejects a
      // plan that does not fit the query, so a change to the joins, an alias or one of these
      // indexes must be carried into it. Searchtext is bound twice, once for the article id and
      // once for the short text.
      db::TStatement& q = OpenQuery(
          c,
          "select distinct A.ARTICLEID, T.TEXTLINE, S.SERIESID, V.DATEFROM, V.DATETO, X.XCFARTICLEID_COUNTER "
          "from VERSION V "
          "join SERIES S on S.SERIES_COUNTER = V.SERIES_COUNTER "
          "join ARTICLE A on A.SERIES_COUNTER = S.SERIES_COUNTER "
          "join ARTSHORTTEXT2 T on T.TEXTID = A.SHORTTEXTID and T.SERIES_COUNTER = A.SERIES_COUNTER "
          "left join XCF_ARTICLE X on X.XCF_ID = A.ARTICLEID and X.SERIEID = A.SERIES_COUNTER "
          "where (upper(A.ARTICLEID) like ? or upper(T.TEXTLINE) like ?) and T.LANGUAGE = ? "
          "and T.SCOPE = 'C' and T.LINENR = 1 "
          "plan sort (join (join (V natural, S index (PK_SERIES), A index (FK_ARTICLE), "
          "T index (ARTSHORTTEXT2_IDX1)), X index (XCF_ARTICLE_IDX1))) "
          "order by T.TEXTLINE",
          {Searchtext, Searchtext, Language});
      std::string lines;
      while (q.Fetch()) lines += RowToLine(q) + kCRLF;
      // The caller's string is replaced only after the last row has been read.
      ArticleItems = std::move(lines);
    });
  });
}

}  // namespace kelmoria::katalia
