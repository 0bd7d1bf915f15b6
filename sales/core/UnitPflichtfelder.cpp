/*
 * Holds the required fields as pairs of table and field name, converts them from and to text, and
 * checks a record against them. Names compare without regard to case, both in Contains and in
 * CheckDataSet.
 */
#include "UnitPflichtfelder.h"

#include <algorithm>
#include <cctype>

#include "Database.h"
#include "Translation.h"

namespace kelmoria {

namespace {
bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}
}  // namespace

// The list takes ownership and gives back the new entry's index; entry must not be null, since the
// loops dereference each item.
int TUserDefinedRequiredFieldList::Add(std::unique_ptr<TUserDefinedRequiredField> entry) {
  items_.push_back(std::move(entry));
  return Count() - 1;
}

void TUserDefinedRequiredFieldList::LoadFromText(const std::string& text) {
  size_t start = 0;
  // The text "T_ADR.NAME1; T_ADR.PLZ;" yields two entries; the empty piece after the last
  // semicolon is dropped.
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(start, end - start);
    // Leading blanks are white space of the list; an empty item is skipped.
    item.erase(0, std::min(item.find_first_not_of(" \t\r\n"), item.size()));
    if (!item.empty()) {
      // Without a dot the whole item is the table name and the field stays empty; CheckDataSet
      // passes over such entries.
      size_t dot = item.find('.');
      std::string table = dot == std::string::npos ? item : item.substr(0, dot);
      std::string field = dot == std::string::npos ? std::string() : item.substr(dot + 1);
      Add(std::make_unique<TUserDefinedRequiredField>(table, "", field));
    }
    start = end + 1;
  }
}

std::string TUserDefinedRequiredFieldList::SaveToText() const {
  std::string s;
  // Caption is not written, so it is empty after a reload.
  for (const auto& e : items_) s += e->TableName + "." + e->FieldName + ";";
  return s;
}

bool TUserDefinedRequiredFieldList::Contains(const std::string& tableName, const std::string& fieldName) const {
  return std::any_of(items_.begin(), items_.end(), [&](const auto& e) {
    return SameText(e->TableName, tableName) && SameText(e->FieldName, fieldName);
  });
}

void TUserDefinedRequiredFieldList::CheckDataSet(const std::string& tableName, const TRequiredFieldRecord& record) const {
  for (const auto& e : items_) {
    if (!SameText(e->TableName, tableName) || e->FieldName.empty() || !record.HasField(e->FieldName)) continue;
    if (record.IsNull(e->FieldName)) {
      std::string text = _("Feld '%s' muss einen Wert haben");
      // The translated text has to keep its "%s": without it find gives npos and replace throws
      // std::out_of_range.
      text.replace(text.find("%s"), 2, record.DisplayName(e->FieldName));
      throw db::EDatabaseError(text);
    }
  }
}

}  // namespace kelmoria
