// The script holders of the schema updater, one per step.
//
// Every item can run again on a database where it already ran: objects
// are created through "create or alter" or only when missing, columns are
// added only when missing, data corrections touch only rows still to be
// corrected. Procedure and trigger bodies are the current ones of the
// tenant schema scripts; a step that replaces a body which a later step
// replaces again installs an empty body of the same signature, and the
// last step that names it installs the full one (the full bodies need
// columns of later steps).

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <stdexcept>

#include "SqlScript.h"
#include "TenantSchema.h"
#include "UnitDBUpdater.h"

namespace kelmoria {

namespace {

// Names written without quotes are stored in upper case in the system tables, so lookups compare
// upper-case names. The cast to unsigned char is needed because toupper is undefined for negative
// values.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Doubles each apostrophe, so the result is one SQL literal: DEFAULT 'N' becomes 'DEFAULT ''N'''.
// When relies on this to nest a whole statement inside another.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// Every statement of the tenant schema scripts.
const std::vector<std::string>& SchemaStatements() {
  // Split once and kept, because each lookup below scans the whole list. The order of the schema
  // scripts is preserved, and Table depends on it.
  static const std::vector<std::string> all = [] {
    std::vector<std::string> v;
    for (const auto& script : db::TenantScripts())
      for (auto& stmt : SplitSqlScript(script.sql)) v.push_back(std::move(stmt));
    return v;
  }();
  return all;
}

// The schema's "create procedure/trigger NAME" statement; empty when the
// schema has none.
std::string SchemaObject(const std::string& kind, const std::string& name) {
  // The word boundary keeps P_COPY_ART from matching P_COPY_ART_VZ_TO_STAMM, since the underscore
  // counts as a word character. The name goes into the pattern unescaped, so it must consist of
  // plain identifier characters.
  const std::regex head("^\\s*CREATE\\s+(OR\\s+ALTER\\s+)?" + kind + "\\s+" + Upper(name) + "\\b",
                        std::regex::icase);
  // Replaces the matched head and keeps the rest: "create procedure p_x (..." becomes "CREATE OR
  // ALTER PROCEDURE P_X (...". Cutting by the match length is right only for a match at position
  // 0, which is why the position is tested as well.
  for (const auto& stmt : SchemaStatements()) {
    std::smatch m;
    if (std::regex_search(stmt, m, head) && m.position(0) == 0)
      return "CREATE OR ALTER " + kind + " " + Upper(name) + stmt.substr(static_cast<std::size_t>(m.length(0)));
  }
  return {};
}

// The statement up to its first word AS outside parentheses.
std::string HeaderUpToAs(const std::string& stmt) {
  // Parentheses are counted so that an AS inside a parameter list, for instance in a CAST, is not
  // taken for the end of the header.
  int depth = 0;
  for (std::size_t i = 0; i + 2 <= stmt.size(); ++i) {
    const char c = stmt[i];
    if (c == '(') ++depth;
    if (c == ')') --depth;
    // The word must stand alone: a blank or a closing parenthesis before it, a blank or the end
    // after it, so ASC or BASE do not match. "PROCEDURE P_X (A INTEGER) AS BEGIN" is cut right
    // after AS. The loop bound keeps the access to the second letter within the text.
    if (depth == 0 && (c == 'A' || c == 'a') && (stmt[i + 1] == 'S' || stmt[i + 1] == 's') &&
        (i == 0 || std::isspace(static_cast<unsigned char>(stmt[i - 1])) || stmt[i - 1] == ')') &&
        (i + 2 == stmt.size() || std::isspace(static_cast<unsigned char>(stmt[i + 2]))))
      return stmt.substr(0, i + 2);
  }
  throw std::logic_error("no AS in " + stmt.substr(0, 60));
}

// Full takes the body from the schema; Empty keeps the header with its parameters, so other bodies
// that call the object still find its signature.
enum class TForm { Full, Empty };

// Adds the procedure's or trigger's statement when the schema has it
// (order-line bodies come with the document components).
void Object(TScriptItems& items, const char* kind, const std::string& name, TForm form) {
  // An object the schema lacks adds no item and raises no error, unlike SchemaIndex, which throws.
  // An empty procedure leaves at once and returns no rows; an empty trigger does nothing.
  const std::string stmt = SchemaObject(kind, name);
  if (stmt.empty()) return;
  if (form == TForm::Full)
    items.push_back(stmt);
  else
    items.push_back(HeaderUpToAs(stmt) + (std::string(kind) == "PROCEDURE" ? " BEGIN EXIT; END" : " BEGIN END"));
}
void Proc(TScriptItems& items, const std::string& name, TForm form = TForm::Full) {
  Object(items, "PROCEDURE", name, form);
}
void Trigger(TScriptItems& items, const std::string& name, TForm form = TForm::Full) {
  Object(items, "TRIGGER", name, form);
}

// Runs ddl only when the query finds no row (or, with present, a row).
std::string When(bool present, const std::string& query, const std::string& ddl) {
  // The test runs on the server at the moment the item is executed, not when the scripts are
  // built. The ddl is passed as text because PSQL does not accept DDL directly, and it is parsed
  // only if the condition holds. So CreateIndex for T_MWST_IDX2 does nothing where an index of
  // that name exists, even if its definition differs.
  return "EXECUTE BLOCK AS BEGIN IF (" + std::string(present ? "" : "NOT ") + "EXISTS(" + query +
         ")) THEN EXECUTE STATEMENT " + Quote(ddl) + "; END";
}
std::string ColumnQuery(const std::string& table, const std::string& column) {
  // Unlike NameQuery this does not convert to upper case, so table and column must be passed in
  // upper case. In lower case the query would find nothing, and AddColumn would try to add a
  // column that exists.
  return "SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = " + Quote(table) +
         " AND RDB$FIELD_NAME = " + Quote(column);
}
std::string NameQuery(const std::string& table, const std::string& field, const std::string& name) {
  // Compares the name alone, in upper case; the definition of the object found is not looked at.
  return "SELECT 1 FROM " + table + " WHERE " + field + " = " + Quote(Upper(name));
}
std::string AddColumn(const std::string& table, const std::string& column, const std::string& def) {
  // The definition may contain quotes, as in D_BOOLEAN DEFAULT 'N'; When doubles them.
  return When(false, ColumnQuery(table, column), "ALTER TABLE " + table + " ADD " + column + " " + def);
}
std::string DropColumn(const std::string& table, const std::string& column) {
  return When(true, ColumnQuery(table, column), "ALTER TABLE " + table + " DROP " + column);
}
std::string CreateDomain(const std::string& name, const std::string& def) {
  return When(false, NameQuery("RDB$FIELDS", "RDB$FIELD_NAME", name), "CREATE DOMAIN " + name + " AS " + def);
}
std::string DropDomain(const std::string& name) {
  return When(true, NameQuery("RDB$FIELDS", "RDB$FIELD_NAME", name), "DROP DOMAIN " + name);
}
std::string CreateIndex(const std::string& name, const std::string& rest, bool unique = false) {
  // rest is the table with its column list: "T_MWST (DEFAULT_MWST)" gives "CREATE INDEX
  // T_MWST_IDX2 ON T_MWST (DEFAULT_MWST)".
  return When(false, NameQuery("RDB$INDICES", "RDB$INDEX_NAME", name),
              std::string(unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + name + " ON " + rest);
}
std::string DropIndex(const std::string& name) {
  return When(true, NameQuery("RDB$INDICES", "RDB$INDEX_NAME", name), "DROP INDEX " + name);
}
std::string CreateGenerator(const std::string& name, const char* kind = "GENERATOR") {
  // GENERATOR and SEQUENCE are two words for the same object in Firebird, and both are listed in
  // RDB$GENERATORS, so one lookup serves either kind.
  return When(false, NameQuery("RDB$GENERATORS", "RDB$GENERATOR_NAME", name), std::string("CREATE ") + kind + " " + name);
}
std::string AddConstraint(const std::string& table, const std::string& name, const std::string& def) {
  // Looks for the name of the constraint, not for a constraint of the same content. To change a
  // definition, drop it first, as Update24auf25b does.
  return When(false, NameQuery("RDB$RELATION_CONSTRAINTS", "RDB$CONSTRAINT_NAME", name),
              "ALTER TABLE " + table + " ADD CONSTRAINT " + name + " " + def);
}
std::string DropConstraint(const std::string& table, const std::string& name) {
  return When(true, NameQuery("RDB$RELATION_CONSTRAINTS", "RDB$CONSTRAINT_NAME", name),
              "ALTER TABLE " + table + " DROP CONSTRAINT " + name);
}
std::string DropTrigger(const std::string& name) {
  return When(true, NameQuery("RDB$TRIGGERS", "RDB$TRIGGER_NAME", name), "DROP TRIGGER " + name);
}
std::string SetTrigger(const std::string& name, bool active) {
  // Altering a trigger that does not exist would fail, so a missing one is passed over.
  return When(true, NameQuery("RDB$TRIGGERS", "RDB$TRIGGER_NAME", name),
              "ALTER TRIGGER " + Upper(name) + (active ? " ACTIVE" : " INACTIVE"));
}
// Firebird 3 refuses writes to RDB$RELATION_FIELDS: the column's type
// becomes the domain instead.
std::string MoveToDomain(const std::string& table, const std::string& column, const std::string& domain) {
  // Has no condition of its own; the domain must exist beforehand, so CreateDomain comes earlier
  // in the same script or in an earlier step.
  return "ALTER TABLE " + table + " ALTER COLUMN " + column + " TYPE " + domain;
}

// A table of the schema with its indexes and comments, created when missing.
void Table(TScriptItems& items, const std::string& table) {
  // The opening parenthesis after the name keeps T_HERST_AB from matching T_HERST_AB_VORGANG. The
  // comment pattern reaches the same with a blank or a dot after the name.
  const std::regex create("^\\s*CREATE\\s+TABLE\\s+" + table + "\\s*\\(", std::regex::icase);
  const std::regex index("^\\s*CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(\\w+)\\s+ON\\s+" + table + "\\s*\\(", std::regex::icase);
  const std::regex comment("^\\s*COMMENT\\s+ON\\s+(TABLE\\s+" + table + "\\s|COLUMN\\s+" + table + "\\.)",
                           std::regex::icase);
  // Items are added in the order of the schema, so the table comes before its indexes as long as
  // the schema scripts have it so. The index name is group 2 of the pattern, group 1 being the
  // optional UNIQUE. Comments need no condition, since a second run writes the same text. Grants,
  // sequences and triggers are not collected; the steps add them themselves.
  for (const auto& stmt : SchemaStatements()) {
    std::smatch m;
    if (std::regex_search(stmt, create))
      items.push_back(When(false, NameQuery("RDB$RELATIONS", "RDB$RELATION_NAME", table), stmt));
    else if (std::regex_search(stmt, m, index))
      items.push_back(When(false, NameQuery("RDB$INDICES", "RDB$INDEX_NAME", m[2].str()), stmt));
    else if (std::regex_search(stmt, comment))
      items.push_back(stmt);
  }
}

// An index of the schema by its name, created when missing.
void SchemaIndex(TScriptItems& items, const std::string& name) {
  // The blank after the name keeps T_ADR_ANSCHRIFTEN_IDX1 from matching IDX10 to IDX14.
  const std::regex index("^\\s*CREATE\\s+(UNIQUE\\s+)?((ASC|ASCENDING|DESC|DESCENDING)\\s+)?INDEX\\s+" + name + "\\s",
                         std::regex::icase);
  for (const auto& stmt : SchemaStatements())
    if (std::regex_search(stmt, index)) {
      items.push_back(When(false, NameQuery("RDB$INDICES", "RDB$INDEX_NAME", name), stmt));
      // Index names are unique in a database, so the search ends at the first hit.
      return;
    }
  // This throws while MakeScripts is building, so the first UpdateScript call fails whichever
  // script it asked for.
  throw std::logic_error("the schema has no index " + name);
}

// Without a second argument the right goes to the sales user. Granting the same right twice is
// accepted, so grants need no condition.
std::string Grant(const std::string& what, const std::string& to = db::kSalesUser) {
  return "GRANT " + what + " TO " + to;
}

// Builds the scripts under the names RunStep asks for. References such as u, a or b stay valid
// while further scripts are added, because std::map does not move its entries. Full bodies come
// from the current schema, so the same object named Full in several steps gets the same text each
// time; the repetition brings it to databases that start at the later step.
std::map<std::string, TScriptItems> MakeScripts() {
  std::map<std::string, TScriptItems> s;
  using enum TForm;

  // 7 to 8: one script
  Proc(s["Update7auf8"], "P_COPY_VORGANG", Empty);

  {
    // The numbers at the items are the positions RunStep counts for its commits before 5 and 14.
    // Adding or removing an item ahead of them means changing those numbers too.
    auto& u = s["Update8auf9"];
    // The new column takes over the contents of COMQVO_REINIT_STRING: added here, filled at 6, and
    // the old column dropped at 14.
    u.push_back(AddColumn("T_ART", "COMQVO_REINIT", "D_TEXT_BLOB"));  // 0
    // P_COPY_ART and P_COPY_ART_VZ_TO_STAMM get their full bodies in Update13auf14, after the
    // column COMQVO_SERIE_TEXT has been added.
    Proc(u, "P_COPY_ART", Empty);                                     // 1
    Proc(u, "P_SELECT_VORGANGSZEILEN", Empty);                        // 2
    Proc(u, "P_SELECT_VZ_INSERT_FOS_ARTIKEL", Empty);                 // 3
    Proc(u, "P_SELECT_VZ_UPDATE_FOS_ARTIKEL", Empty);                 // 4
    Proc(u, "P_COPY_ART_VZ_TO_STAMM", Empty);                         // 5: commit before
    // Once the old column is gone, a direct UPDATE would not even compile; inside When it is
    // parsed only where the column still exists. On a second run after the drop, this item
    // therefore does nothing.
    u.push_back(When(true, ColumnQuery("T_ART", "COMQVO_REINIT_STRING"),
                     "UPDATE T_ART SET COMQVO_REINIT = COMQVO_REINIT_STRING"));  // 6
    u.push_back(CreateGenerator("G_QVO_LIGHT"));                                 // 7
    Proc(u, "P_CREATE_LIGHT_PLANUNG");                                           // 8
    Proc(u, "P_SELECT_VORGANGSZEILEN_INSERT", Empty);                            // 9
    Trigger(u, "TR_PROJ_AI8");                                                   // 10
    Proc(u, "P_CHANGE_KUNDEN_ADRESSE", Empty);                                   // 11
    // A domain can carry only one check, so an existing one is removed before the new one is
    // added. That also lets the pair run twice: the second run drops the check the first one
    // added.
    u.push_back(When(true,
                     "SELECT 1 FROM RDB$FIELDS WHERE RDB$FIELD_NAME = 'D_ARTIKELTYP' AND RDB$VALIDATION_BLR IS NOT NULL",
                     "ALTER DOMAIN D_ARTIKELTYP DROP CONSTRAINT"));  // 12
    // Admits the values 0 to 3.
    u.push_back("ALTER DOMAIN D_ARTIKELTYP ADD CHECK (VALUE IN (0,1,2,3))");     // 13
    u.push_back(DropColumn("T_ART", "COMQVO_REINIT_STRING"));                    // 14: commit before
    // Firebird does not drop a domain that a column still uses, so this has to follow the drop of
    // the column.
    u.push_back(DropDomain("D_REINITSTRING"));
    Proc(u, "P_SELECT_VZ_INSERT_MAN_ARTIKEL", Empty);  // its body needs the conditions of 16 to 17
    Proc(u, "P_UPDATE_WAEHRUNGSFAKTOR", Empty);
    // Granted here once; replacing a body later through CREATE OR ALTER keeps the rights, so the
    // later steps that install full bodies for these procedures do not repeat them.
    for (const char* p : {"P_SELECT_VZ_INSERT_MAN_ARTIKEL", "P_CREATE_LIGHT_PLANUNG", "P_COPY_ART_VZ_TO_STAMM",
                          "P_CHANGE_KUNDEN_ADRESSE", "P_UPDATE_WAEHRUNGSFAKTOR"})
      u.push_back(Grant("EXECUTE ON PROCEDURE " + std::string(p)));
    Proc(u, "P_SELECT_GESAMTWERTE", Empty);
  }
  {
    auto& u = s["Update9auf10"];
    // Row "1" is the one InsertLayout uses for ReportBestellungAusVorgangszeilen in step 8, and it
    // is inserted there with 'N'. Where the row is missing, nothing happens.
    u.push_back("UPDATE T_REP SET REP_LISTENDRUCK = 'J' WHERE ID = '1'");
    // Four decimals instead of whatever the columns had; NOT NULL comes with the domain. It must
    // exist before the four columns are moved to it.
    u.push_back(CreateDomain("D_DEZIMALN4", "NUMERIC(15,4) NOT NULL"));
    for (const char* c : {"PROZ_VK", "PROZ_EK", "PROZ_AUFSCHLAG", "PROZ_AUFPREIS"})
      u.push_back(MoveToDomain("T_ART", c, "D_DEZIMALN4"));
    Proc(u, "P_ART_KALK_MINUS");
    Proc(u, "P_ART_KALK_PLUS");
    Proc(u, "P_KALKULATION_ARTIKEL", Empty);
  }
  {
    auto& u = s["Update10auf11"];
    Trigger(u, "TR_VORGANGSZEILEN_AU8");
    // Written as a stub here and again in the next step; the full body comes with Update26auf27.
    Trigger(u, "TR_VORGANGSZEILEN_BU8", Empty);
  }
  {
    auto& u = s["Update11auf12"];
    Trigger(u, "TR_VORGANGSZEILEN_BU8", Empty);
    Proc(u, "P_UPDATE_WAEHRUNGSFAKTOR");
  }
  {
    auto& u = s["Update12auf13"];
    // Created here for T_ART.COMQVO_SERIE_ID and used again by Update17auf18 for two more columns.
    u.push_back(CreateDomain("D_OCD_KUERZEL", "VARCHAR(160) CHARACTER SET ISO8859_1 NOT NULL COLLATE ISO8859_1"));
    u.push_back(MoveToDomain("T_ART", "COMQVO_SERIE_ID", "D_OCD_KUERZEL"));
    Proc(u, "P_EXPORT_VORGANGZEILE", Empty);
    Proc(u, "P_SELECT_VORGANGSZEILEN", Empty);
    Proc(u, "P_SELECT_VZ_INSERT_FOS_ARTIKEL", Empty);
    Proc(u, "P_SELECT_VZ_UPDATE_FOS_ARTIKEL", Empty);
  }
  {
    auto& u = s["Update13auf14"];
    u.push_back(CreateDomain("D_OCD_TEXT", "VARCHAR(80) CHARACTER SET ISO8859_1 COLLATE ISO8859_1"));
    // The column goes in before the copy procedures below get their full bodies.
    u.push_back(AddColumn("T_ART", "COMQVO_SERIE_TEXT", "D_OCD_TEXT"));
    Proc(u, "P_COPY_ART");
    Proc(u, "P_COPY_ART_VZ_TO_STAMM");
    Proc(u, "P_SELECT_VZ_INSERT_FOS_ARTIKEL", Empty);
    Proc(u, "P_SELECT_VZ_UPDATE_FOS_ARTIKEL", Empty);
  }
  {
    auto& u = s["Update14auf15"];
    Proc(u, "P_INSERT_VORGANG_MWST", Empty);
    Proc(u, "P_VZ_VERSCHIEBEN", Empty);
    u.push_back(CreateIndex("T_ART_LAGER_IDX2", "T_ART_LAGER (DEFAULTL)"));
    u.push_back(CreateIndex("T_MWST_IDX2", "T_MWST (DEFAULT_MWST)"));
    u.push_back(CreateIndex("T_ART_WARENGRUPPE_IDX2", "T_ART_WARENGRUPPE (PARENT)"));
    // Update34auf35 drops this index again, so a database that passes through both steps ends
    // without it.
    u.push_back(CreateIndex("T_ADR_WAEHRUNG_IDX1", "T_ADR_WAEHRUNG (DEFAULTW)"));
    u.push_back(CreateIndex("T_ADR_KONTAKT_IDX1", "T_ADR_KONTAKT (PROJ_ID, VORGANG_ID)"));
    u.push_back(CreateIndex("T_ADR_MITARBEITER_IDX2", "T_ADR_MITARBEITER (KONTO_NAME)"));
    // The index on (PROJ_ID, VORGANG_ID) helps only searches that give PROJ_ID, its leading
    // column; a search by VORGANG_ID alone needs this one.
    u.push_back(CreateIndex("T_ADR_KONTAKT_IDX2", "T_ADR_KONTAKT (VORGANG_ID)"));
    u.push_back(CreateIndex("T_TXT_KAT_IDX2", "T_TXT_KAT (PARENT)"));
    u.push_back(CreateIndex("T_ADR_TYP_IDX1", "T_ADR_TYP (TYP)"));
    Trigger(u, "TR_VORGANGSZEILEN_BD6", Empty);
    // A stub until Update20auf21.
    Trigger(u, "TR_PROJ_BU4", Empty);
    u.push_back(DropTrigger("TR_PROJ_AU4"));
    Proc(u, "P_GET_VK_RABATT_BY_WARENGRUPPE");
    // RDB$DATABASE has exactly one row, so the SELECT yields one new row or, when -6 exists, none.
    // The kind must be there before RunStep inserts the ReportGutschrift entry with kind -6, which
    // it does after this script.
    u.push_back("INSERT INTO T_VORGANG_ARTEN (ID, VORGANGSART) SELECT -6, 'Gutschrift' FROM RDB$DATABASE "
                "WHERE NOT EXISTS (SELECT 1 FROM T_VORGANG_ARTEN WHERE ID = -6)");
    u.push_back("INSERT INTO T_VORGANG_NR_MASKE (VORGANGSART, VORGANG_NR_MASKE) SELECT -6, 'GU-|J|J-|M|M-|X|X|X|X' "
                "FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM T_VORGANG_NR_MASKE WHERE VORGANGSART = -6)");
    // Replaces the stub from Update7auf8.
    Proc(u, "P_COPY_VORGANG");
  }
  // 15 to 16: article conditions from copies of addresses to their master
  s["Update15auf16"] = {
      "UPDATE T_ART_KONDITIONEN k SET k.ADR_ID = (SELECT FIRST 1 m.ID FROM T_ADR c JOIN T_ADR m ON m.ADRESSNUMMER = "
      "c.ADRESSNUMMER AND m.PROJ_ID IS NULL AND m.VORGANG_ID IS NULL WHERE c.ID = k.ADR_ID) "
      "WHERE EXISTS (SELECT 1 FROM T_ADR c JOIN T_ADR m ON m.ADRESSNUMMER = c.ADRESSNUMMER AND m.PROJ_ID IS NULL AND "
      "m.VORGANG_ID IS NULL WHERE c.ID = k.ADR_ID AND c.PROJ_ID IS NOT NULL AND c.VORGANG_ID IS NOT NULL)"};
  {
    auto& u = s["Update16auf17"];
    Proc(u, "P_INSERT_VORGANG_MWST", Empty);
    Proc(u, "P_SELECT_GESAMTWERTE", Empty);
    Trigger(u, "TR_VORGANGSZEILEN_AU4", Empty);
    Proc(u, "P_KALKULATION_STCKLISTE");
    // Full at this point, while the triggers of the document lines in this script stay empty until
    // Update26auf27.
    Trigger(u, "TR_ART_BD6");
    Proc(u, "P_SELECT_VORGANGSZEILEN", Empty);
    // Ends the stub that Update9auf10 installed.
    Proc(u, "P_KALKULATION_ARTIKEL");
    // the supplier-condition rows of projects and documents
    Proc(u, "P_INSERT_PV_KONDITIONEN");
    Proc(u, "P_SELECT_VORGANGSZEILEN_INSERT", Empty);
    Proc(u, "P_GET_VORGANGSZEILEN_STATUS");
    // The check is removed and not replaced, leaving the length of the type as the limit;
    // Update25auf26 raises that length.
    u.push_back(When(true,
                     "SELECT 1 FROM RDB$FIELDS WHERE RDB$FIELD_NAME = 'D_PLZ' AND RDB$VALIDATION_BLR IS NOT NULL",
                     "ALTER DOMAIN D_PLZ DROP CONSTRAINT"));
    Trigger(u, "T_ADR_FOS_BIU10");
    Trigger(u, "TR_VORGANGSZEILEN_AU6", Empty);
    Trigger(u, "TR_VORGANGSZEILEN_BI8", Empty);
    // Needs each pair of address and product group to be unique already; duplicate rows in
    // T_ADR_VK make this item fail and with it the step.
    u.push_back(AddConstraint("T_ADR_VK", "UNQ1_T_ADR_VK", "UNIQUE (ADR_ID, WARENGRUPPE_ID)"));
    Trigger(u, "TR_PLANUNGEN_BU3");
    // Has to follow the creation, because CREATE OR ALTER sets the state given in the statement
    // from the schema.
    u.push_back(SetTrigger("TR_PLANUNGEN_BU3", false));
    // The condition spares rows that are already null, so a second run writes nothing.
    u.push_back("UPDATE T_PLANUNGEN SET PLANUNG_BIN_RES = NULL WHERE PLANUNG_BIN_RES IS NOT NULL");
  }
  {
    auto& u = s["Update17auf18"];
    u.push_back(MoveToDomain("T_ART", "COMQVO_HERST_ID", "D_OCD_KUERZEL"));
    Proc(u, "P_SELECT_VZ_UPDATE_FOS_ARTIKEL", Empty);
    Proc(u, "P_SELECT_VZ_INSERT_FOS_ARTIKEL", Empty);
    Proc(u, "P_SELECT_VORGANGSZEILEN", Empty);
    Proc(u, "P_EXPORT_VORGANGZEILE");
    // The index goes before its column changes type and comes back as a unique one afterwards. A
    // duplicate in FOS would make the creation fail; NormalizeManufacturerCodes in step 16 has
    // given codes that would collide in upper case a number instead.
    u.push_back(DropIndex("T_ADR_FOS_IDX1"));
    u.push_back(MoveToDomain("T_ADR_FOS", "FOS", "D_OCD_KUERZEL"));
    u.push_back(CreateIndex("T_ADR_FOS_IDX1", "T_ADR_FOS (FOS)", true));
  }
  {
    auto& u = s["Update20auf21"];
    Trigger(u, "TR_PROJ_BU4");
    Proc(u, "P_CHANGE_KUNDEN_ADRESSE");
    // A stub until Update25auf26 has widened D_PLZ.
    Proc(u, "P_IMPORT_ADRESSE", Empty);
    // Both columns are added before P_COPY_ADR gets its full body.
    u.push_back(AddColumn("T_ADR", "FIBU_NUMMER", "D_STRING50"));
    u.push_back(AddColumn("T_MWST", "FIBU_NUMMER", "D_STRING50"));
    Proc(u, "P_COPY_ADR");
    u.push_back(CreateDomain("D_STRING500", "VARCHAR(500)"));
    // Table brings the table with its indexes and comments; the rights, the sequence and the
    // trigger follow as items of their own.
    Table(u, "T_SETTINGS");
    u.push_back(Grant("ALL ON T_SETTINGS"));
    u.push_back(CreateGenerator("GEN_SETTINGS", "SEQUENCE"));
    Trigger(u, "T_SETTINGS_BI5");
  }
  {
    auto& u = s["Update21auf22a"];
    // CREATE OR ALTER also refreshes the message text on a database that already has the
    // exception.
    u.push_back("CREATE OR ALTER EXCEPTION E_DOPPELTE_VORGANGSNUMMER 'Vorgangsnummer bereits vorhanden.'");
    Trigger(u, "TR_VORGANG_BI6");
    // The domains come ahead of the tables, and the tables ahead of their triggers.
    u.push_back(CreateDomain("D_FILENAME_NN", "VARCHAR(256) NOT NULL"));
    u.push_back(CreateDomain("D_MD5_HASH_AS_HEX", "VARCHAR(32) NOT NULL"));
    for (const char* t : {"T_HERST_AB", "T_HERST_AB_VORGANG", "T_HERST_AB_BL"}) Table(u, t);
    for (const char* t : {"T_HERST_AB_BI5", "T_HERST_AB_VORGANG_BI5", "T_HERST_AB_BL_BI5", "T_HERST_AB_BL_AD5",
                          "T_HERST_AB_VORGANG_AD5"})
      Trigger(u, t);
  }
  // Two grants for each of three tables, so six items at positions 0 to 5. The admin user gets the
  // right to pass them on.
  for (const char* t : {"T_HERST_AB", "T_HERST_AB_VORGANG", "T_HERST_AB_BL"}) {
    s["Update21auf22b"].push_back(Grant("ALL ON " + std::string(t), std::string(db::kAdminUser) + " WITH GRANT OPTION"));
    s["Update21auf22b"].push_back(Grant("ALL ON " + std::string(t)));
  }
  {
    auto& a = s["Update23auf24a"];
    // G_QVO_LIGHT comes from Update8auf9 and GEN_SETTINGS from Update20auf21. A grant on an object
    // that does not exist fails, so a name added here must exist in a database of version 23.
    for (const char* g : {"GEN_SETTINGS", "G_QVO_LIGHT", "G_ADR_TYP_ID", "G_UID", "G_VORGANG_ARTEN"})
      a.push_back(Grant("USAGE ON GENERATOR " + std::string(g)));
    for (const char* e :
         {"E_ADR_TYP", "E_ARCHIV", "E_ARTIKEL_LOESCHEN", "E_ARTIKEL_LOESCHEN1", "E_ARTIKEL_NICHT_VORHANDEN",
          "E_ART_LAGERBESTAND", "E_ART_LAGERBESTAND1", "E_BL_VORHANDEN", "E_BL_VORHANDEN_LI", "E_BL_VORHANDEN_RE",
          "E_BL_VORHANDEN_WE", "E_DEFAULT_LAGER", "E_DOPPELTE_ADR_MITARBEITER", "E_DOPPELTE_ADR_TYPEN",
          "E_DOPPELTE_LAGER", "E_DOPPELTE_PROJ_RECHTE", "E_DOPPELTE_VORGANGSNUMMER", "E_DOPPELTE_WAEHRUNG",
          "E_DOPPELTE_ZAHLBED", "E_EIGENE_ADR", "E_EIGENE_ADRESSE_LAGER", "E_EIGENE_ADR_DEL", "E_GRUPPEN_DELETE",
          "E_KALKULATIONSFEHLER", "E_KEINE_ART_NR", "E_KEINE_DEFAULT_MWST", "E_KEINE_DEFAULT_WAEHRUNG",
          "E_KEINE_VORGANGS_NR", "E_KEIN_TEXT", "E_LAGER_LOESCHEN", "E_PROJEKT_ID_NICHT_UEBERGEBEN", "E_REP_TARVIK",
          "E_VORGANG_ID_NICHT_UEBERGEBEN", "E_VORGANG_NICHT_VORHANDEN", "E_VZ_TP_UNGUELTIG", "E_WAEHRUNG_INSERT",
          "E_WG_NICHT_LOESCHBAR"})
      a.push_back(Grant("USAGE ON EXCEPTION " + std::string(e)));
    // The external functions exist only where the installation declared
    // the server's function library: grant those that are declared.
    std::string names;
    // Builds a quoted list, 'ABS','ACOS' and so on, for the IN condition below; the comma is left
    // out before the first name.
    for (const char* f :
         {"ABS", "ACOS", "ADDDAY", "ADDHOUR", "ADDMILLISECOND", "ADDMINUTE", "ADDMONTH", "ADDSECOND", "ADDWEEK",
          "ADDYEAR", "ASCII_CHAR", "ASCII_VAL", "ASIN", "ATAN", "ATAN2", "BIN_AND", "BIN_OR", "BIN_XOR", "CEILING",
          "COS", "COSH", "COT", "DIV", "DNULLIF", "DNVL", "DOW", "DPOWER", "FLOOR", "GETEXACTTIMESTAMP", "I64NULLIF",
          "I64NVL", "I64ROUND", "I64TRUNCATE", "INULLIF", "INVL", "LN", "LOG", "LOG10", "LOWER", "LTRIM", "MOD", "PI",
          "RAND", "ROUND", "RTRIM", "SDOW", "SIGN", "SIN", "SINH", "SNULLIF", "SNVL", "SQRT", "SRIGHT", "STRING2BLOB",
          "STRLEN", "SUBSTR", "TAN", "TANH", "TRUNCATE"})
      names += std::string(names.empty() ? "" : ",") + "'" + f + "'";
    // RDB$MODULE_NAME is filled for external functions only, which leaves out functions written in
    // PSQL. Where none of the names is declared, the loop runs zero times. The recipient is
    // spelled out in this text and does not follow db::kSalesUser the way Grant does.
    a.push_back("EXECUTE BLOCK AS DECLARE VARIABLE N VARCHAR(63); BEGIN FOR SELECT TRIM(RDB$FUNCTION_NAME) FROM "
                "RDB$FUNCTIONS WHERE RDB$MODULE_NAME IS NOT NULL AND TRIM(RDB$FUNCTION_NAME) IN (" + names +
                ") INTO :N DO EXECUTE STATEMENT 'GRANT EXECUTE ON FUNCTION ' || N || ' TO QVO_SALES'; END");
    auto& b = s["Update23auf24b"];
    for (const char* p : {"P_ADR_CHECK", "P_ADR_EIGENE_CHECK", "P_ADR_ZEHLBED_CHECK", "P_ART_LAGER_CHECK",
                          "P_BESTELL_LAGER_CHECK", "P_PROJ_RECHTE_CHECK", "P_SELECT_VORGANGSZEILEN_CHECK"})
      Proc(b, p);
    Proc(b, "P_SELECT_VORGANGSZEILEN_INSERT", Empty);
    // Lower case is fine here, since SchemaObject converts the name and matches without regard to
    // case.
    for (const char* t : {"tr_adr_kontakt_ad3", "tr_adr_waehrung_bi2", "tr_adr_waehrung_bu2", "tr_t_art_lager_bd6",
                          "tr_vorgangszeilen_ad2"})
      Trigger(b, t);
  }
  {
    auto& a = s["Update24auf25a"];
    // Off while the columns are added and on again as the last line of this script. RunLines does
    // not commit in between, so a failure takes back the switching off as well.
    a.push_back(SetTrigger("TR_ADR_KONTAKT_BU4", false));
    a.push_back(AddColumn("T_ADR_KONTAKT", "GESPERRT", "D_BOOLEAN DEFAULT 'N'"));
    a.push_back(AddColumn("T_ADR_KONTAKT", "SPERRBEMERKUNG", "D_TEXT_BLOB"));
    a.push_back(SetTrigger("TR_ADR_KONTAKT_BU4", true));
    auto& b = s["Update24auf25b"];
    // Dropped and added again rather than added when missing, so that a constraint with an older
    // definition under the same name is replaced. USING INDEX fixes the name of the supporting
    // index.
    b.push_back(DropConstraint("T_PROJ", "FK_T_PROJ_BEARBEITER"));
    b.push_back(AddConstraint("T_PROJ", "FK_T_PROJ_BEARBEITER",
                              "FOREIGN KEY (BEARBEITER_ID) REFERENCES T_ADR_KONTAKT (ID) USING INDEX FK_T_PROJ_BEARBEITER"));
    b.push_back(DropConstraint("T_VORGANG", "FK_T_VORGANG_BEARBEITER"));
    b.push_back(AddConstraint(
        "T_VORGANG", "FK_T_VORGANG_BEARBEITER",
        "FOREIGN KEY (BEARBEITER_ID) REFERENCES T_ADR_KONTAKT (ID) USING INDEX FK_T_VORGANG_BEARBEITER"));
    Proc(b, "P_COPY_ADR_KONTAKT");
    Proc(b, "P_COPY_ADR_KONTAKT1");
  }
  {
    auto& u = s["Update25auf26"];
    // The longer postcode comes first, then the two address procedures with their full bodies.
    u.push_back("ALTER DOMAIN D_PLZ TYPE VARCHAR(20) CHARACTER SET ISO8859_1");
    Proc(u, "P_EXPORT_ADRESSE");
    Proc(u, "P_IMPORT_ADRESSE");
  }
  {
    // 26 to 27: the purchasing status of a line; bill-of-materials sums
    // count each child's pieces; full bodies of the document-line
    // procedures and triggers
    auto& u = s["Update26auf27"];
    Proc(u, "P_GET_VORGANGSZEILEN_STATUS");
    Proc(u, "P_ART_KALK_PLUS");
    Proc(u, "P_ART_KALK_MINUS");
    Proc(u, "P_KALKULATION_STCKLISTE");
    Proc(u, "P_KALKULATION_ARTIKEL");
    // Created only when missing, so a message already stored stays as it is.
    u.push_back(When(false, NameQuery("RDB$EXCEPTIONS", "RDB$EXCEPTION_NAME", "E_VZ_NICHT_VORHANDEN"),
                     "CREATE EXCEPTION E_VZ_NICHT_VORHANDEN 'Die Vorgangszeile ist nicht mehr vorhanden.'"));
    // Among these are the stubs left by the earlier steps, for example P_SELECT_VORGANGSZEILEN
    // from step 8 and P_INSERT_VORGANG_MWST from step 14. P_SELECT_VZ_INSERT_MAN_ARTIKEL is not
    // among them and stays empty until Update29auf30.
    for (const char* p : {"P_VZ_ART_KALKULIEREN", "P_VZ_ART_KOPIEREN", "P_ORDER_VZ", "P_INSERT_VORGANG_MWST",
                          "P_SELECT_VORGANGSZEILEN_UPDATE", "P_COPY_VORGANGSZEILE", "P_SELECT_VORGANGSZEILEN",
                          "P_SELECT_VORGANGSZEILEN_INSERT", "P_SELECT_GESAMTWERTE", "P_VZ_VERSCHIEBEN",
                          "P_SELECT_VZ_INSERT_FOS_ARTIKEL", "P_SELECT_VZ_UPDATE_FOS_ARTIKEL"})
      Proc(u, p);
    // Replaces the empty bodies that BI8, BU8, AU4, AU6 and BD6 had until now.
    for (const char* t : {"TR_VORGANGSZEILEN_BI8", "TR_VORGANGSZEILEN_BU8", "TR_VORGANGSZEILEN_AI4",
                          "TR_VORGANGSZEILEN_AU4", "TR_VORGANGSZEILEN_AU6", "TR_VORGANGSZEILEN_BD6",
                          "TR_VORGANGSZEILEN_AD4", "TR_VORGANG_MWST_BIU5"})
      Trigger(u, t);
    // Rights for procedures no earlier step names. Two grants for each, first to the admin user
    // with the right to pass it on, then to the sales user.
    for (const char* p : {"P_VZ_ART_KALKULIEREN", "P_VZ_ART_KOPIEREN", "P_ORDER_VZ", "P_SELECT_VORGANGSZEILEN_UPDATE",
                          "P_COPY_VORGANGSZEILE"}) {
      u.push_back(Grant("EXECUTE ON PROCEDURE " + std::string(p), std::string(db::kAdminUser) + " WITH GRANT OPTION"));
      u.push_back(Grant("EXECUTE ON PROCEDURE " + std::string(p)));
    }
    u.push_back(Grant("USAGE ON EXCEPTION E_VZ_NICHT_VORHANDEN", std::string(db::kAdminUser) + " WITH GRANT OPTION"));
    u.push_back(Grant("USAGE ON EXCEPTION E_VZ_NICHT_VORHANDEN"));
  }
  {
    // the indexes of the address list's sort orders
    auto& u = s["Update27auf28"];
    // SchemaIndex adds one item per call or throws, so these three loops give 4, 14 and 2 items,
    // 20 in all.
    for (int i = 6; i <= 9; ++i) SchemaIndex(u, "T_ADR_IDX" + std::to_string(i));
    for (int i = 1; i <= 14; ++i) SchemaIndex(u, "T_ADR_ANSCHRIFTEN_IDX" + std::to_string(i));
    for (int i = 2; i <= 3; ++i) SchemaIndex(u, "T_ADR_ORT_IDX" + std::to_string(i));
  }
  {
    // copying lines into a document: its last position from an index, and
    // a line's sub-article lines found through their articles
    auto& u = s["Update28auf29"];
    SchemaIndex(u, "T_VORGANGSZEILEN_IDX5");
    Proc(u, "P_COPY_VORGANGSZEILE");
    // the article exchange's procedures, the address ones' bodies, the checks of
    // numbers and payment terms through the right index
    Proc(u, "P_ADR_ZEHLBED_CHECK");
    Proc(u, "P_ADR_CHECK");
    // The grants follow their procedure directly, since the object must exist before a right on it
    // can be given.
    for (const char* p : {"P_IMPORT_ARTIKEL", "P_EXPORT_ARTIKEL", "P_IMPORT_ADRESSE", "P_EXPORT_ADRESSE"}) {
      Proc(u, p);
      u.push_back(Grant("EXECUTE ON PROCEDURE " + std::string(p), std::string(db::kAdminUser) + " WITH GRANT OPTION"));
      u.push_back(Grant("EXECUTE ON PROCEDURE " + std::string(p)));
    }
  }
  {
    // whole-document copies for copying, backing up and converting several documents
    auto& u = s["Update29auf30"];
    Proc(u, "P_COPY_VORGANG_KOMPLETT");
    SchemaIndex(u, "T_VORGANG_IDX5");
    // an article typed into a document becomes its line
    Proc(u, "P_SELECT_VZ_INSERT_MAN_ARTIKEL");
    // The new procedure needs rights; P_SELECT_VZ_INSERT_MAN_ARTIKEL received its own in
    // Update8auf9 and keeps them when its body is replaced.
    u.push_back(Grant("EXECUTE ON PROCEDURE P_COPY_VORGANG_KOMPLETT", std::string(db::kAdminUser) + " WITH GRANT OPTION"));
    u.push_back(Grant("EXECUTE ON PROCEDURE P_COPY_VORGANG_KOMPLETT"));
  }
  {
    // the statistics and the journal list read the booked documents of a period from an index
    auto& u = s["Update30auf31"];
    // RunStep commits after this item and then recalculates the statistics of the indexes.
    SchemaIndex(u, "T_RE_JOURNAL_IDX2");
  }
  {
    // the day sums of the booked article lines and the triggers that keep them
    auto& u = s["Update31auf32a"];
    // The work is split into three scripts so that RunStep can commit between them: first the
    // table and its sequence, then the code that writes it, last the sums.
    Table(u, "T_UMSATZ_TAG");
    u.push_back(CreateGenerator("GEN_UMSATZ_TAG", "SEQUENCE"));
    auto& k = s["Update31auf32b"];
    for (const char* p : {"P_UMSATZ_TAG_BUCHEN", "P_UMSATZ_TAG_VERDICHTEN"}) Proc(k, p);
    for (const char* t : {"TR_RE_JOURNAL_UMSATZ", "TR_VORGANG_UMSATZ", "TR_VORGANGSZEILEN_UMSATZ", "TR_ART_UMSATZ"})
      Trigger(k, t);
    k.push_back(Grant("ALL ON T_UMSATZ_TAG", std::string(db::kAdminUser) + " WITH GRANT OPTION"));
    k.push_back(Grant("ALL ON T_UMSATZ_TAG"));
    k.push_back(Grant("USAGE ON SEQUENCE GEN_UMSATZ_TAG", std::string(db::kAdminUser) + " WITH GRANT OPTION"));
    k.push_back(Grant("USAGE ON SEQUENCE GEN_UMSATZ_TAG"));
    for (const char* p : {"P_UMSATZ_TAG_BUCHEN", "P_UMSATZ_TAG_VERDICHTEN"}) {
      k.push_back(Grant("EXECUTE ON PROCEDURE " + std::string(p), std::string(db::kAdminUser) + " WITH GRANT OPTION"));
      k.push_back(Grant("EXECUTE ON PROCEDURE " + std::string(p)));
    }
    // the sums of what is booked so far, replacing whatever an interrupted
    // run left; from here on the triggers keep them
    auto& b = s["Update31auf32c"];
    // The insert below adds to what is there, so without this a repeated run would count
    // everything twice.
    b.push_back("DELETE FROM T_UMSATZ_TAG");
    // The sign of a line: kind -5 adds, and the ELSE branch takes -6, the only other kind the
    // query lets through. A quantity of 3 under -5 and 1 under -6 give 3 - 1 = 2.
    const std::string vz = "(CASE WHEN v.VORGANGSART = -5 THEN 1 ELSE -1 END) * vz.MENGE";
    // The sequence is read outside the grouped query, so each group gets one ID. The inner query
    // returns 16 columns in the order of the insert list after ID; a column added to one must be
    // added to the other and to the alias list at the end.
    std::string q =
        "INSERT INTO T_UMSATZ_TAG (ID, RE_DATUM, ARTIKELNUMMER_E, MATCHCODE, WARENGRUPPE, NEU, ZEILEN, N_MENGE, N_EK, "
        "N_VK, N_BRUTTO, N_ERLOES, MENGE, EK, VK, BRUTTO, ERLOES) SELECT NEXT VALUE FOR GEN_UMSATZ_TAG, s.* FROM "
        "(SELECT r.RE_DATUM, a.ARTIKELNUMMER_E, a.MATCHCODE, a.WARENGRUPPE, 0, COUNT(*), COUNT(vz.MENGE)";
    // Counts the lines where price and quantity are both present, so a sum of 0 can be told from
    // no value at all: three lines, one without a purchase price, give ZEILEN 3 and N_EK 2. The
    // prices must keep the order N_EK, N_VK, N_BRUTTO, N_ERLOES, and the same order in the second
    // loop.
    for (const char* p : {"PREIS_EK1", "PREIS_VK", "PREIS_BRUTTO", "PREIS_ERLOES"})
      q += std::string(", COUNT(a.") + p + " * vz.MENGE)";
    // SUM over nothing but nulls is null; COALESCE stores 0 instead.
    q += ", COALESCE(SUM(" + vz + "), 0)";
    for (const char* p : {"PREIS_EK1", "PREIS_VK", "PREIS_BRUTTO", "PREIS_ERLOES"})
      q += ", COALESCE(SUM(" + vz + " * a." + p + "), 0)";
    // The plan is fixed: read the journal from end to end, then reach document, lines and articles
    // through the named indexes. If one of these indexes is renamed or dropped, the statement
    // fails. The inner joins leave out lines without an article.
    q += " FROM T_RE_JOURNAL r JOIN T_VORGANG v ON v.ID = r.VORGANG_ID JOIN T_VORGANGSZEILEN vz ON vz.VORGANG_ID = "
         "r.VORGANG_ID JOIN T_ART a ON a.VORGANGZEILE_ID = vz.ID WHERE v.VORGANGSART IN (-5, -6) "
         "GROUP BY r.RE_DATUM, a.ARTIKELNUMMER_E, a.MATCHCODE, a.WARENGRUPPE PLAN JOIN (R NATURAL, V INDEX "
         "(PK_T_VORGANG), VZ INDEX (FK_T_VORGANGSZEILEN_VORGANG), A INDEX (T_ART_IDX1))) s (RE_DATUM, ARTIKELNUMMER_E, MATCHCODE, "
         "WARENGRUPPE, NEU, ZEILEN, N_MENGE, N_EK, N_VK, N_BRUTTO, N_ERLOES, MENGE, EK, VK, BRUTTO, ERLOES)";
    b.push_back(q);
  }
  {
    // the address export in one pass over the joined parts of the addresses
    auto& u = s["Update32auf33"];
    // Gives the same text as the entries in Update25auf26 and Update28auf29; databases that start
    // at 32 receive it here.
    Proc(u, "P_EXPORT_ADRESSE");
  }
  {
    // deleting many lines: the sub-article lines found through their
    // articles, nothing recalculated for lines whose head goes too; copied
    // sub-article lines keep their graphic
    auto& u = s["Update33auf34"];
    for (const char* t : {"TR_VORGANGSZEILEN_BD6", "TR_VORGANGSZEILEN_AD4"}) Trigger(u, t);
    Proc(u, "P_COPY_VORGANGSZEILE");
  }
  {
    // fewer index entries and checks per stored address: the payment terms'
    // second index on ADR_ID (the foreign key has one), the currencies' index
    // on the flag no query selects by, and the number check the unique index
    // T_ADR_IDX3 already makes
    auto& u = s["Update34auf35"];
    u.push_back(DropIndex("T_ADR_ZAHLBED_IDX1"));
    // Takes back the index that Update14auf15 creates.
    u.push_back(DropIndex("T_ADR_WAEHRUNG_IDX1"));
    Trigger(u, "TR_ADR_AIU5");
  }
  return s;
}

}  // namespace

// The scripts are built at the first call and kept for the run of the program, so the returned
// reference stays valid, also the one to the shared empty list.
const TScriptItems& UpdateScript(const std::string& name) {
  static const std::map<std::string, TScriptItems> scripts = MakeScripts();
  static const TScriptItems none;
  auto it = scripts.find(name);
  return it == scripts.end() ? none : it->second;
}

const std::vector<TStandardReport>& StandardReports() {
  // The keys are the IDs of rows in T_REP_BIN. With a changed key, WriteLayouts would find no row
  // to update and InsertLayout would insert a second one. Keys may have up to 30 characters, the
  // length the updater cuts them to. KeyOf takes the first match, so a component must be listed
  // once.
  static const std::vector<TStandardReport> reports = {
      {"ReportAB", "20050124165310.189000000006463"},
      {"ReportAngebot", "9"},
      {"ReportAngebotGrundriss", "20050216143608.353000000010299"},
      {"ReportArtikelListeLager", "6"},
      {"ReportBestellungVomKunden", "20050124165646.381000000006465"},
      {"ReportLieferschein", "12"},
      {"ReportLieferscheinWarenmengen", "20050228143820.557000000011719"},
      {"ReportRechnung", "20050125090025.570000000006515"},
      {"ReportBestellungAusVorgangszeilen", "1"},
      {"ReportAngebotOhneRabatt", "3"},
      {"ReportGutschrift", "2"},
  };
  return reports;
}

}  // namespace kelmoria
