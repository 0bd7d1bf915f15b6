/*
 * Creates a Firebird database for tests and runs SQL on it through the object-oriented client API.
 * The constructor creates the file and keeps the attachment that Execute and QueryScalar work on
 * until Detach or the destructor gives it up. Each statement runs in a transaction of its own, so
 * it is committed before the next one starts. Errors from Firebird are turned into
 * std::runtime_error with the formatted message.
 */
#include "FirebirdTestDb.h"

#include "SqlScript.h"

#include <firebird/Interface.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace kelmoria::testing {
namespace {

Firebird::IMaster* Master() { return Firebird::fb_get_master_interface(); }

using ThrowStatus = Firebird::ThrowStatusWrapper;

// Text beyond the buffer is cut off.
std::string ErrorText(const Firebird::FbException& e) {
  char buf[2048];
  Master()->getUtilInterface()->formatStatus(buf, sizeof buf, e.getStatus());
  return buf;
}



}  // namespace

TFirebirdTestDb::TFirebirdTestDb(fs::path path, const std::string& charset) : path_(std::move(path)) {
  if (path_.has_parent_path()) fs::create_directories(path_.parent_path());
  ThrowStatus st(Master()->getStatus());
  try {
    auto* prov = Master()->getDispatcher();
    auto* dpb = Master()->getUtilInterface()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    // The same dialect as the 3 passed to execute and openCursor.
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    dpb->insertString(&st, isc_dpb_set_db_charset, charset.c_str());
    dpb->insertInt(&st, isc_dpb_page_size, 8192);
    attachment_ = prov->createDatabase(&st, path_.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
    prov->release();
  } catch (const Firebird::FbException& e) {
    // The text is taken first, while the status is still there. As the constructor throws, the
    // destructor does not run.
    std::string msg = ErrorText(e);
    st.dispose();
    throw std::runtime_error("cannot create test database " + path_.string() + ": " + msg);
  }
  st.dispose();
}

TFirebirdTestDb::~TFirebirdTestDb() {
  // An exception that left the destructor would end the program.
  try { Detach(); } catch (...) {}
}

void TFirebirdTestDb::Detach() {
  if (!attachment_) return;
  auto* att = static_cast<Firebird::IAttachment*>(attachment_);
  // Cleared before the call, so a second Detach does nothing even if this one fails.
  attachment_ = nullptr;
  ThrowStatus st(Master()->getStatus());
  try {
    att->detach(&st);
  } catch (const Firebird::FbException&) {
    // A successful detach releases the interface itself; after a failed one that is left to us.
    att->release();
  }
  st.dispose();
}

void TFirebirdTestDb::Execute(const std::string& sql) {
  if (!attachment_) throw std::runtime_error("test database is detached");
  auto* att = static_cast<Firebird::IAttachment*>(attachment_);
  ThrowStatus st(Master()->getStatus());
  Firebird::ITransaction* tra = nullptr;
  try {
    tra = att->startTransaction(&st, 0, nullptr);
    // Length 0 means the text ends at its zero byte. The null arguments stand for no parameters
    // and no output.
    att->execute(&st, tra, 0, sql.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
    tra->commit(&st);
    // commit has released the transaction, so the pointer must not be used again.
    tra = nullptr;
  } catch (const Firebird::FbException& e) {
    std::string msg = ErrorText(e);
    // Reuses the same status, which is why the message was saved before.
    if (tra) { try { tra->rollback(&st); } catch (...) { tra->release(); } }
    st.dispose();
    throw std::runtime_error("SQL failed: " + msg + "\n" + sql);
  }
  st.dispose();
}

void TFirebirdTestDb::RunScript(const std::string& script) {
  // Statements commit one by one: if one fails, the script stops and the earlier ones stay in
  // effect.
  for (const auto& s : kelmoria::SplitSqlScript(script)) Execute(s);
}

void TFirebirdTestDb::RunScriptFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream s;
  s << in.rdbuf();
  RunScript(s.str());
}

// Returns the value as text, and an empty string both for NULL and for no row. The query goes in
// parentheses into an outer select on rdb$database, which has one row, so it must yield one column
// and carry no semicolon at its end.
std::string TFirebirdTestDb::QueryScalar(const std::string& sql) {
  if (!attachment_) throw std::runtime_error("test database is detached");
  auto* att = static_cast<Firebird::IAttachment*>(attachment_);
  ThrowStatus st(Master()->getStatus());
  Firebird::ITransaction* tra = nullptr;
  Firebird::IResultSet* rs = nullptr;
  std::string result;
  try {
    tra = att->startTransaction(&st, 0, nullptr);
    // One VARCHAR output column: let the server cast whatever it is.
    std::string wrapped = "select cast((" + sql + ") as varchar(8000)) from rdb$database";
    auto* meta = Master()->getMetadataBuilder(&st, 1);
    // The added 1 marks the column as nullable.
    meta->setType(&st, 0, SQL_VARYING + 1);
    meta->setLength(&st, 0, 8000);
    meta->setCharSet(&st, 0, 0);
    auto* outMeta = meta->getMetadata(&st);
    meta->release();
    rs = att->openCursor(&st, tra, 0, wrapped.c_str(), 3, nullptr, nullptr, outMeta, nullptr, 0);
    std::vector<unsigned char> buf(outMeta->getMessageLength(&st));
    unsigned nullOff = outMeta->getNullOffset(&st, 0), off = outMeta->getOffset(&st, 0);
    if (rs->fetchNext(&st, buf.data()) == Firebird::IStatus::RESULT_OK) {
      // The indicator is 0 for a value; otherwise the column is NULL and result stays empty.
      if (*reinterpret_cast<short*>(&buf[nullOff]) == 0) {
        // A VARYING holds a two-byte length and then the characters: "42" has length 2, and its
        // text starts at off + 2.
        unsigned short len = *reinterpret_cast<unsigned short*>(&buf[off]);
        result.assign(reinterpret_cast<char*>(&buf[off + 2]), len);
      }
    }
    rs->close(&st);
    // close has released the cursor; the null keeps the handler below from releasing it again if
    // the commit fails.
    rs = nullptr;
    outMeta->release();
    tra->commit(&st);
    tra = nullptr;
  } catch (const Firebird::FbException& e) {
    std::string msg = ErrorText(e);
    if (rs) rs->release();
    if (tra) { try { tra->rollback(&st); } catch (...) { tra->release(); } }
    st.dispose();
    throw std::runtime_error("query failed: " + msg + "\n" + sql);
  }
  st.dispose();
  return result;
}

}  // namespace kelmoria::testing
