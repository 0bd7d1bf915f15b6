#pragma once
// Tenant databases of older schema versions, made from today's scripts
// with the differences of the older versions put back: version 27 lacks the
// address list's sort indexes, version 26 also has the
// purchasing status that says nothing and lacks the document-line
// procedures and triggers, version 25 also the short postcode, version 24
// also contacts without block flag and remark
// (and the older project-editor key onto the accounts, plus the contact
// trigger that step 24 to 25 switches), version 22 also short plain-text
// passwords.

#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>

#include "Database.h"
#include "SqlScript.h"
#include "TenantSchema.h"

namespace kelmoria::testsupport {

inline void ReplaceOnce(std::string& s, const std::string& from, const std::string& to) {
  auto pos = s.find(from);
  if (pos == std::string::npos) throw std::logic_error("fixture: text not found: " + from);
  s.replace(pos, from.size(), to);
}

inline bool StartsWith(const std::string& stmt, const std::string& head) {
  return std::regex_search(stmt, std::regex("^\\s*" + head + "\\b", std::regex::icase));
}

// Creates path as a tenant database of the given version (22, 24, 25, 26, 27, 29, 30 or 31).
inline void CreateLegacyTenant(const std::filesystem::path& path, int version) {
  std::filesystem::create_directories(path.parent_path());
  db::TAttachment att;
  db::TConnectParams p;
  p.Database = path.string();
  p.User = db::kAdminUser;
  att.CreateDatabase(p);
  for (const auto& script : db::TenantScripts()) {
    for (std::string stmt : SplitSqlScript(script.sql)) {
      if (version <= 26 && StartsWith(stmt, "CREATE PROCEDURE P_GET_VORGANGSZEILEN_STATUS"))
        stmt = stmt.substr(0, stmt.find("AS\n")) + "AS BEGIN STATUS = 0; END";
      if (version <= 25 && StartsWith(stmt, "CREATE DOMAIN D_PLZ")) ReplaceOnce(stmt, "VARCHAR(20)", "VARCHAR(10)");
      if (version <= 25 && StartsWith(stmt, "CREATE PROCEDURE P_(EX|IM)PORT_ADRESSE"))
        ReplaceOnce(stmt, "PLZ VARCHAR(20)", "PLZ VARCHAR(10)");
      if (StartsWith(stmt, "INSERT INTO T_VERSION")) ReplaceOnce(stmt, "(35, '35',", "(" + std::to_string(version) + ", '" + std::to_string(version) + "',");
      // the number check of the addresses' trigger before version 35
      if (version <= 34 && StartsWith(stmt, "CREATE TRIGGER TR_ADR_AIU5"))
        ReplaceOnce(stmt, "BEGIN\n", "BEGIN\n  EXECUTE PROCEDURE P_ADR_CHECK (NEW.PROJ_ID, NEW.VORGANG_ID, NEW.ADRESSNUMMER);\n");
      // the day sums of the booked article lines of version 32
      if (version <= 31 && StartsWith(stmt, "CREATE (TABLE T_UMSATZ_TAG|INDEX T_UMSATZ_TAG_IDX\\d|SEQUENCE GEN_UMSATZ_TAG|"
                                            "PROCEDURE P_UMSATZ_TAG_\\w+|TRIGGER TR_\\w+_UMSATZ)"))
        continue;
      // the address export of version 33, standing in for the one of three lookups per address
      if (version <= 32 && StartsWith(stmt, "CREATE PROCEDURE P_EXPORT_ADRESSE"))
        stmt = stmt.substr(0, stmt.find("AS\n")) + "AS BEGIN EXIT; END";
      // the booking-date index of version 31
      if (version <= 30 && StartsWith(stmt, "CREATE INDEX T_RE_JOURNAL_IDX2")) continue;
      // the whole-document copy of version 30
      if (version <= 29 && StartsWith(stmt, "CREATE (PROCEDURE P_COPY_VORGANG_KOMPLETT|DESCENDING INDEX T_VORGANG_IDX5)"))
        continue;
      // the manual-article line of version 30
      if (version <= 29 && StartsWith(stmt, "CREATE PROCEDURE P_SELECT_VZ_INSERT_MAN_ARTIKEL"))
        stmt = stmt.substr(0, stmt.find("AS\n")) + "AS BEGIN EXIT; END";
      // the address list's sort indexes of version 28
      if (version <= 27 && StartsWith(stmt, "CREATE (DESCENDING )?INDEX (T_ADR_IDX[6-9]|T_ADR_ANSCHRIFTEN_IDX\\d+|T_ADR_ORT_IDX[23])"))
        continue;
      if (version <= 26) {
        // the document-line objects of version 27: new ones missing, the others with empty bodies
        if (StartsWith(stmt, "CREATE (PROCEDURE (P_VZ_ART_KALKULIEREN|P_VZ_ART_KOPIEREN|P_ORDER_VZ|"
                             "P_SELECT_VORGANGSZEILEN_UPDATE|P_COPY_VORGANGSZEILE)|TRIGGER (TR_VORGANGSZEILEN_(BI8|BU8|"
                             "AI4|AU4|AU6|BD6|AD4)|TR_VORGANG_MWST_BIU5)|EXCEPTION E_VZ_NICHT_VORHANDEN)"))
          continue;
        if (StartsWith(stmt, "CREATE PROCEDURE (P_SELECT_VORGANGSZEILEN|P_SELECT_VORGANGSZEILEN_INSERT|"
                             "P_SELECT_GESAMTWERTE|P_INSERT_VORGANG_MWST|P_VZ_VERSCHIEBEN|P_SELECT_VZ_INSERT_FOS_ARTIKEL|"
                             "P_SELECT_VZ_UPDATE_FOS_ARTIKEL)"))
          stmt = stmt.substr(0, stmt.find("AS\n")) + "AS BEGIN EXIT; END";
      }
      if (version <= 24) {
        if (StartsWith(stmt, "CREATE TABLE T_ADR_KONTAKT"))
          ReplaceOnce(stmt, "  GESPERRT D_BOOLEAN,\n  SPERRBEMERKUNG D_TEXT_BLOB,\n", "");
        if (StartsWith(stmt, "CREATE PROCEDURE P_COPY_ADR_KONTAKT1?"))
          stmt = stmt.substr(0, stmt.find("AS\n")) + "AS BEGIN EXIT; END";
        if (StartsWith(stmt, "ALTER TABLE T_PROJ ADD CONSTRAINT FK_T_PROJ_BEARBEITER"))
          ReplaceOnce(stmt, "REFERENCES T_ADR_KONTAKT (ID) USING INDEX FK_T_PROJ_BEARBEITER", "REFERENCES T_ADR_MITARBEITER (ID)");
      }
      if (version <= 22 && StartsWith(stmt, "CREATE DOMAIN D_KONTO_PW")) ReplaceOnce(stmt, "VARCHAR(60)", "VARCHAR(15)");
      att.ExecuteImmediate(stmt);
    }
  }
  // the two address indexes given up in version 35
  if (version <= 34)
    for (const char* stmt : {"CREATE INDEX T_ADR_ZAHLBED_IDX1 ON T_ADR_ZAHLBED (ADR_ID)",
                             "CREATE INDEX T_ADR_WAEHRUNG_IDX1 ON T_ADR_WAEHRUNG (DEFAULTW)"})
      att.ExecuteImmediate(stmt);
  if (version <= 24)
    att.ExecuteImmediate(
        "CREATE TRIGGER TR_ADR_KONTAKT_BU4 FOR T_ADR_KONTAKT ACTIVE BEFORE UPDATE POSITION 4 AS BEGIN END");
}

}  // namespace kelmoria::testsupport
