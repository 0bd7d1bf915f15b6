#pragma once
// Small statement helpers of the master-data modules: statements with
// named, bound parameters, loaded rows as memtable values, the guard that
// keeps pending changes when the owner's transaction is not running, and
// the one set of condition columns of every condition module.

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Database.h"
#include "MemTable.h"

#include <initializer_list>

#include "UnitBlanks.h"

namespace kelmoria::masterdata {

using TParams = std::vector<std::pair<std::string, db::TValue>>;

// Runs one statement with its parameters bound by name; closes it after.
// Gives the rows it changed.
std::int64_t Exec(db::TStatement& statement, const std::string& sql, const TParams& params);
// Opens a select with its parameters bound by name; false when it has no row.
bool Open(db::TStatement& statement, const std::string& sql, const TParams& params);
// Calls row for every row of the select; the statement is closed after,
// also when a row fails.
void ForEachRow(db::TStatement& statement, const std::string& sql, const TParams& params,
                const std::function<void(db::TStatement& current)>& row);
// Appends every row of the select to the table as loaded rows; the statement is closed after.
void AppendRows(memtable::TMemTable& table, db::TStatement& statement, const std::string& sql, const TParams& params);
// The values of the current row, fixed-width texts without their trailing blanks.
std::vector<db::TValue> RowValues(const db::TStatement& statement);
using blanks::TrimRight;

// Read committed, record versions, no wait: a row another workstation
// holds fails at once.
inline db::TTransactionParams ReadCommittedNowait() {
  db::TTransactionParams p;
  p.Isolation = db::TIsolation::ReadCommitted;
  p.Wait = false;
  return p;
}

// Saving with pending changes while the transaction is not running would
// write nothing; raises a German error instead, so nothing is dropped.
void RequireActiveToSave(const db::TTransaction* transaction);

// Ends one editing of a condition table: commit posts and writes (a failure
// leaves the table open with its changes), discard undoes everything; the
// table is closed afterwards either way.
void SaveAndClose(memtable::TMemTable& table, bool commit, const std::function<void()>& write);

// One row of T_KONDITIONEN, as the supplier, article-supplier and document
// conditions hold it: calculation kind, price basis and seven percentages.
inline constexpr std::array<const char*, 7> kKonditionProzente = {
    "PROZ_EK", "PROZ_AUFSCHLAG", "PROZ_AUFPREIS", "PROZ_LIEFER", "PROZ_VERTRAGEN", "PROZ_MONTAGE", "PROZ_VK"};
// The condition columns of the alias "k" in a select, in the order AddKonditionFields adds them.
extern const char* const kKonditionSpalten;
// Adds KALKART, AUFSCHLAGBASIS and the percentages to a table being defined.
void AddKonditionFields(memtable::TMemTable& table);
// A new condition: every percentage 0, list calculation on the purchase price.
void SetKonditionDefaults(memtable::TMemTable& table);
// The condition row of a link row (key KONDITION_ID) as statement parameters.
TParams KonditionParams(const memtable::TRowRef& row);
extern const char* const kUpdateKondition;
extern const char* const kInsertKondition;

// A memtable value as a bound parameter (memtable values are db values).
inline db::TValue P(const memtable::TRowRef& row, const std::string& field) { return row.Value(field); }

}  // namespace kelmoria::masterdata

namespace kelmoria {
// The template with each "%s" replaced by the next argument.
std::string FillText(std::string templ, std::initializer_list<std::string> args);
}  // namespace kelmoria
