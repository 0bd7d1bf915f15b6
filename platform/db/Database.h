#pragma once
// Firebird access over the OO API of libfbclient: attachments, several
// independent transactions per attachment, prepared statements with named
// or positional parameters, typed result fields, blobs and stored
// procedures. Text is UTF-8 at this boundary; attachments whose character
// set is ISO8859_1, WIN1252 or NONE hold cp1252 text and are transcoded.
//
// Connection strings are taken as the Firebird client takes them: a plain
// path opens the database in process (embedded engine), "host:path" or
// "host/port:path" goes to a server.
//
// Lifetime rules: a TTransaction or TStatement is bound to one attachment
// (through its transaction) and may outlive a Disconnect: it is then
// inactive or unprepared and works again after the next Connect. Every
// object ends what it holds in its destructor (rollback, close, detach),
// so an exception never leaves a half-open transaction or attachment.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "DelphiTypes.h"
#include "PlatformDbSlots.h"

namespace kelmoria::db {

// Every failure of this layer. Firebird errors carry the formatted status
// text, the SQL code and the first GDS code; errors of the layer itself
// (conversion, unknown parameter, text not in cp1252) carry 0 for both.
class EDatabaseError : public std::runtime_error {
 public:
  explicit EDatabaseError(const std::string& message, int sqlCode = 0, std::intptr_t gdsCode = 0,
                          std::string keyName = {}, std::string engineText = {});
  int SqlCode() const { return sqlCode_; }
  std::intptr_t GdsCode() const { return gdsCode_; }
  // A refused duplicate: the unique index or constraint that refused it; a
  // user exception of the schema: its name (what() is then its message);
  // empty for every other error.
  const std::string& KeyName() const { return keyName_; }
  // The engine's own text when what() holds a message of the program or
  // the schema instead (PlatformDbSlots().DuplicateKeyMessages, user
  // exceptions); empty otherwise.
  const std::string& EngineText() const { return engineText_; }

 private:
  int sqlCode_;
  std::intptr_t gdsCode_;
  std::string keyName_;
  std::string engineText_;
};

// The messages of refused duplicates: PlatformDbSlots().DuplicateKeyMessages.

// A few GDS codes callers test for.
namespace gds {
inline constexpr std::intptr_t LockConflict = 335544345;    // isc_lock_conflict
inline constexpr std::intptr_t UpdateConflict = 335544336;  // isc_deadlock
inline constexpr std::intptr_t UniqueKey = 335544665;       // isc_unique_key_violation
inline constexpr std::intptr_t NoDuplicates = 335544349;    // isc_no_dup
inline constexpr std::intptr_t ForeignKey = 335544466;      // isc_foreign_key
inline constexpr std::intptr_t IoError = 335544344;         // isc_io_error
inline constexpr std::intptr_t NetworkError = 335544721;    // isc_network_error
inline constexpr std::intptr_t LoginFailed = 335544472;     // isc_login
inline constexpr std::intptr_t UserException = 335544517;   // isc_except
}  // namespace gds

// A value of a parameter or a field, as the generic calls pass it.
// Blob content of a binary blob is TBytes; text is UTF-8 std::string.
using TBytes = std::vector<std::uint8_t>;
using TValue = std::variant<std::monostate, std::string, std::int32_t, std::int64_t, double, Currency,
                            TDateTime, TBytes>;

inline bool IsNull(const TValue& v) { return std::holds_alternative<std::monostate>(v); }

// Lock folder of the embedded engine for one user: "kelmoria5-firebird" in
// the user's runtime folder, else "kelmoria5-firebird-<uid>" in the
// temporary folder. An embedded database belongs to one user; several
// users share a database through the Firebird server.
std::string EmbeddedLockFolderFor(const char* runtimeDir, const char* tempDir, unsigned uid);
// Creates this user's folder (mode 0700) and points FIREBIRD_LOCK at it,
// unless FIREBIRD_LOCK is set already. Runs before the client is loaded.
void PrepareEmbeddedLockFolder();

struct TConnectParams {
  std::string Database;          // connection string (path, host:path, host/port:path)
  std::string User;              // isc_dpb_user_name; empty = none
  std::string Password;          // isc_dpb_password; never logged
  std::string Role;              // isc_dpb_sql_role_name; empty = none
  std::string Charset = "ISO8859_1";  // lc_ctype
  int ConnectTimeoutSeconds = 10;     // only for servers; 0 = client default
};

class TTransaction;
class TStatement;

// One database connection.
class TAttachment {
 public:
  TAttachment();
  ~TAttachment();  // disconnects (see Disconnect)
  TAttachment(const TAttachment&) = delete;
  TAttachment& operator=(const TAttachment&) = delete;

  // Parameters for the next Connect (kept; the password too, in memory only).
  void SetParams(TConnectParams params);
  const TConnectParams& Params() const { return params_; }

  // Attaches with Params(). Throws EDatabaseError; on failure nothing stays open.
  void Connect();
  void Connect(TConnectParams params) { SetParams(std::move(params)); Connect(); }
  bool Connected() const;

  // Closes every statement bound to this attachment, ends every active
  // transaction of it (commit; when the commit fails, rollback) and
  // detaches. Never throws; does nothing when not connected.
  void Disconnect() noexcept;

  // Creates a new database (dialect 3) and leaves this attachment connected
  // to it. dbCharset is the default character set of the new database.
  void CreateDatabase(TConnectParams params, const std::string& dbCharset = "ISO8859_1", int pageSize = 8192);
  // Drops the connected database (all transactions must be ended).
  void DropDatabase();

  // Runs one statement without parameters and results (DDL or DML) in
  // the given transaction; with none, in its own transaction committed at once.
  void ExecuteImmediate(const std::string& sql, TTransaction* transaction = nullptr);

  // true when the text of this attachment is cp1252 (lc_ctype not UTF8).
  bool TranscodesCp1252() const;

  // Firebird server version text (e.g. "3.0.11"); empty when unknown.
  std::string ServerVersion();

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  friend class TTransaction;
  friend class TStatement;
  TConnectParams params_;
  std::unique_ptr<Impl> impl_;
};

enum class TIsolation {
  Concurrency,    // snapshot taken at start
  ReadCommitted,  // read committed, record versions
  Consistency,    // table stability
};

struct TTransactionParams {
  TIsolation Isolation = TIsolation::Concurrency;
  bool Wait = false;       // false = nowait: a locked row fails at once
  int LockTimeout = 0;     // seconds, only with Wait; 0 = wait forever
  bool ReadOnly = false;
};

// One transaction on an attachment. Not started on construction.
class TTransaction {
 public:
  explicit TTransaction(TAttachment* database = nullptr, TTransactionParams params = {});
  ~TTransaction();  // rolls back when active
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;

  // Rebinds to another attachment; an active transaction is rolled back first.
  void SetDatabase(TAttachment* database);
  TAttachment* Database() const { return db_; }
  void SetParams(TTransactionParams params) { params_ = params; }
  const TTransactionParams& Params() const { return params_; }

  // Throws when it is already active or the attachment is not connected.
  void Start();
  bool Active() const;
  void Commit();
  void CommitRetaining();
  void Rollback();
  void RollbackRetaining();

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  friend class TAttachment;
  friend class TStatement;
  void closeStatements() noexcept;
  TAttachment* db_ = nullptr;
  TTransactionParams params_;
  std::unique_ptr<Impl> impl_;
};

enum class TFieldType { Unknown, String, Int16, Int32, Int64, Float, Double, Numeric, Date, Time, Timestamp,
                        TextBlob, BinaryBlob, Boolean };

// One column of the current row (or one output parameter of a procedure).
class TField {
 public:
  const std::string& Name() const { return name_; }    // relation field name (may be empty)
  const std::string& Alias() const { return alias_; }  // column title of the select
  TFieldType Type() const { return type_; }
  int Scale() const { return scale_; }  // decimals of NUMERIC/DECIMAL (0 otherwise)
  unsigned Length() const { return length_; }

  bool IsNull() const;
  // Conversions in the manner of a dataset field; null gives "" / 0 / empty.
  // Numbers as text use "."; dates as "dd.mm.yyyy", timestamps as
  // "dd.mm.yyyy hh:mm:ss". A text that is not a number throws EDatabaseError.
  std::string AsString() const;
  std::int32_t AsInt32() const;
  std::int64_t AsInt64() const;
  double AsDouble() const;
  Currency AsCurrency() const;  // exact for scale <= 4, rounded half-even beyond
  TDateTime AsDateTime() const;
  TBytes AsBytes() const;       // raw bytes (blob content, text without transcoding)
  // The bytes of a text column that AsString reads as cp1252 (not null, not
  // OCTETS, on an attachment that transcodes), in place until the next
  // fetch; false for every other column and value.
  bool Cp1252Text(std::string_view& bytes) const;
  TValue Value() const;         // natural type; monostate for null

 private:
  friend class TStatement;
  TField() = default;
  std::string name_, alias_;
  TFieldType type_ = TFieldType::Unknown;
  int scale_ = 0;
  unsigned length_ = 0;
  unsigned sqlType_ = 0, subType_ = 0, charSet_ = 0, offset_ = 0, nullOffset_ = 0;
  const TStatement* owner_ = nullptr;
};

// One input parameter; values are converted by the server to the declared type.
class TParam {
 public:
  const std::string& Name() const { return name_; }  // empty for positional "?"
  void Clear() { value_ = std::monostate{}; }          // SQL NULL
  void SetNull() { Clear(); }
  void SetString(std::string_view utf8) { value_ = std::string(utf8); }
  void SetInt32(std::int32_t v) { value_ = v; }
  void SetInt64(std::int64_t v) { value_ = v; }
  void SetDouble(double v) { value_ = v; }
  void SetCurrency(Currency v) { value_ = v; }
  void SetDateTime(TDateTime v) { value_ = v; }
  void SetBytes(TBytes v) { value_ = std::move(v); }
  void SetValue(TValue v) { value_ = std::move(v); }
  const TValue& Value() const { return value_; }
  bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }

 private:
  friend class TStatement;
  std::string name_;
  TValue value_;
};

// A prepared statement. Named parameters ":NAME" are rewritten to "?"
// outside quotes and comments; one name may occur several times and is
// bound once. Stored procedures: see TStatement::StoredProc.
class TStatement {
 public:
  explicit TStatement(TTransaction* transaction = nullptr, std::string sql = {});
  ~TStatement();  // closes and unprepares
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  // Statement that executes a stored procedure: "execute procedure NAME(?,..)"
  // with the procedure's input parameters, by name and in declared order,
  // and its outputs as fields after Execute. Selectable procedures are
  // used with an ordinary "select * from NAME(:A, ...)".
  static std::unique_ptr<TStatement> StoredProc(TTransaction* transaction, const std::string& procedureName);
  void SetStoredProcName(const std::string& procedureName);  // same on an existing object
  const std::string& StoredProcName() const { return procName_; }

  // Rebinding closes an open cursor; a prepared statement stays prepared
  // when the new transaction is on the same attachment.
  void SetTransaction(TTransaction* transaction);
  TTransaction* Transaction() const { return tr_; }

  // Changing the text unprepares and drops the parameter values.
  void SetSQL(std::string sql);
  const std::string& SQL() const { return sql_; }

  // Prepare happens on first Execute when not done before.
  void Prepare();
  bool Prepared() const;
  void Unprepare() noexcept;

  std::size_t ParamCount();  // prepares
  TParam& Param(std::size_t index);          // 0-based, by position
  TParam& Param(const std::string& name);    // by name, case-insensitive; throws when unknown
  TParam* FindParam(const std::string& name);
  void ClearParams();

  // Runs the statement in its transaction (which must be active). A select
  // opens a cursor positioned before the first row; execute procedure
  // fills the fields with its outputs at once.
  void Execute();
  // Execute and fetch the first row; false when there is none.
  bool Open() { Execute(); return Fetch(); }
  // Next row; false at the end (then Eof() is true).
  bool Fetch();
  bool Eof() const { return eof_; }
  bool IsOpen() const;  // cursor open
  void Close() noexcept;

  std::size_t FieldCount();  // prepares
  const TField& Field(std::size_t index) const;
  const TField& Field(const std::string& name) const;  // by alias, case-insensitive; throws when unknown
  const TField* FindField(const std::string& name) const;
  // Rows changed by the last insert, update or delete.
  std::int64_t RowsAffected() const { return rowsAffected_; }

  struct Impl;

 private:
  friend class TField;
  friend class TAttachment;
  friend class TTransaction;
  void ensurePrepared();
  void bindParams();
  void describeOutput();
  TTransaction* tr_ = nullptr;
  std::string sql_, procName_;
  std::vector<TParam> params_;          // distinct names in first-seen order, or one per "?"
  std::vector<std::size_t> placeOf_;    // "?" position -> index into params_
  std::vector<TField> fields_;
  std::vector<std::uint8_t> outBuf_;
  bool eof_ = true;
  std::int64_t rowsAffected_ = 0;
  std::unique_ptr<Impl> impl_;
};

// Rewrites ":NAME" outside quotes and comments to "?" and gives the name of
// each "?" in order (empty for a "?" that was already there).
std::string RewriteNamedParams(std::string_view sql, std::vector<std::string>& names);

}  // namespace kelmoria::db
