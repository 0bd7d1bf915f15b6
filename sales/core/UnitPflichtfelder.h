#pragma once
// Input fields the dealer declares as required besides those the database
// requires, kept for the whole tenant as one text "T_ADR.NAME1;T_ADR.PLZ;".

#include <memory>
#include <string>
#include <vector>

namespace kelmoria {

class TUserDefinedRequiredField {
 public:
  TUserDefinedRequiredField(std::string tableName, std::string caption, std::string fieldName)
      : TableName(std::move(tableName)), Caption(std::move(caption)), FieldName(std::move(fieldName)) {}
  std::string TableName, Caption, FieldName;
};

// The record a module is about to post, as the check sees it.
class TRequiredFieldRecord {
 public:
  virtual ~TRequiredFieldRecord() = default;
  virtual bool HasField(const std::string& name) const = 0;  // case-insensitive
  virtual bool IsNull(const std::string& name) const = 0;
  virtual std::string DisplayName(const std::string& name) const { return name; }
};

class TUserDefinedRequiredFieldList {
 public:
  int Add(std::unique_ptr<TUserDefinedRequiredField> entry);
  TUserDefinedRequiredField& Items(int index) { return *items_.at(index); }
  int Count() const { return static_cast<int>(items_.size()); }
  void Clear() { items_.clear(); }

  // Appends the entries of a stored text (the list is not emptied).
  void LoadFromText(const std::string& text);
  std::string SaveToText() const;
  bool Contains(const std::string& tableName, const std::string& fieldName) const;
  bool ContainsEntry(const TUserDefinedRequiredField& entry) const {
    return Contains(entry.TableName, entry.FieldName);
  }
  // Throws db::EDatabaseError "Feld '<name>' muss einen Wert haben" for the
  // first required field of tableName that the record holds as null.
  void CheckDataSet(const std::string& tableName, const TRequiredFieldRecord& record) const;

 private:
  std::vector<std::unique_ptr<TUserDefinedRequiredField>> items_;
};

}  // namespace kelmoria
