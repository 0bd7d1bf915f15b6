/*
 * Supplies the SQL that reads and writes T_NOTIZEN, and builds the select for the notes of one
 * level by testing both owner columns, each against an ID or against null.
 */
#include "UnitNotizen.h"

namespace kelmoria {

const char* const TNotizenSQL::Refresh = "Select ID, PROJ_ID, VORGANG_ID, NOTIZ from T_NOTIZEN where ID = :ID";
const char* const TNotizenSQL::Delete = "delete from T_NOTIZEN where ID = :OLD_ID";
const char* const TNotizenSQL::Insert =
    "insert into T_NOTIZEN (ID, PROJ_ID, VORGANG_ID, NOTIZ) values (:ID, :PROJ_ID, :VORGANG_ID, :NOTIZ)";
const char* const TNotizenSQL::Modify =
    "update T_NOTIZEN set PROJ_ID = :PROJ_ID, VORGANG_ID = :VORGANG_ID, NOTIZ = :NOTIZ where ID = :OLD_ID";
const char* const TNotizenSQL::SelectBase = "select * from T_NOTIZEN where (ID <> '') ";

std::string NotizenSelect(const std::string& projID, const std::string& vorgangID,
                          std::vector<std::pair<std::string, db::TValue>>& params) {
  params.clear();
  std::string sql = TNotizenSQL::SelectBase;
  // An empty ID must become "is null", since "=" never matches a null column. A project without a
  // document gives PROJ_ID = :PROJ_ID and VORGANG_ID is null, with one parameter.
  if (!projID.empty()) {
    sql += "and (PROJ_ID = :PROJ_ID) ";
    params.emplace_back("PROJ_ID", projID);
  } else {
    sql += "and (PROJ_ID is null) ";
  }
  if (!vorgangID.empty()) {
    sql += "and (VORGANG_ID = :VORGANG_ID) ";
    params.emplace_back("VORGANG_ID", vorgangID);
  } else {
    sql += "and (VORGANG_ID is null) ";
  }
  return sql;
}

}  // namespace kelmoria
