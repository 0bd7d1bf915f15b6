/*
 * Exercises attachments, transactions and statements against embedded Firebird databases. The
 * fixture creates a database with one wide table before each of its tests; the tests outside the
 * fixture need no database or make their own. A statement works through a transaction and a
 * transaction through an attachment, so the tests connect, start, bind, execute, fetch and commit
 * in that order. Several of them break this order on purpose, or end an object early, to pin down
 * which state the others are left in.
 */
#include "Database.h"

#include <gtest/gtest.h>

#include "TestEnvironment.h"

using namespace kelmoria;
using namespace kelmoria::db;

namespace {

// With the default character set the layer converts between the program's UTF-8 and Windows-1252
// bytes in the database. With "UTF8" text passes through unchanged.
TConnectParams Embedded(const std::filesystem::path& file, std::string charset = "ISO8859_1") {
  TConnectParams p;
  p.Database = file.string();
  p.User = "SYSDBA";
  p.Charset = std::move(charset);
  return p;
}

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = kelmoria::testing::TempDir() / "layer.fdb";
    db_.CreateDatabase(Embedded(file_));
    db_.ExecuteImmediate(
        "create table T_ADR (ID varchar(30) not null primary key, NAME1 varchar(60), FLAG char(1), "
        "ANZ integer, GROSS bigint, BETRAG numeric(15,2), FAKTOR numeric(18,4), FEIN numeric(18,6), "
        "WERT double precision, DATUM date, ZEIT timestamp, TXT blob sub_type 1, BIN blob sub_type 0)");
  }

  // One value written through a parameter of the named column and read back.
  TValue RoundTrip(const std::string& column, TValue value, TFieldType* type = nullptr) {
    // Insert and select share one transaction, so the select sees the row before it is committed.
    TTransaction tr(&db_);
    tr.Start();
    TStatement ins(&tr, "insert into T_ADR (ID, " + column + ") values (:ID, :V)");
    // The counter gives each call its own primary key, so a test can call this repeatedly, and the
    // select below finds just the row written here.
    ins.Param("ID").SetString("rt" + std::to_string(++rows_));
    ins.Param("V").SetValue(value);
    ins.Execute();
    TStatement sel(&tr, "select " + column + " from T_ADR where ID = :ID");
    sel.Param("ID").SetString("rt" + std::to_string(rows_));
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(sel.Open());
    if (type) *type = sel.Field(0).Type();
    // Read before the commit, which closes the cursor.
    TValue out = sel.Field(0).Value();
    tr.Commit();
    return out;
  }

  std::filesystem::path file_;
  TAttachment db_;
  int rows_ = 0;
};

TEST_F(DatabaseTest, TypedValuesRoundTrip) {
  // The value read back follows the column, not what was bound: the number 42 in NAME1 returns as
  // the text "42", and the text "-0.05" in BETRAG as a Currency. FEIN has six decimals, more than
  // the four of Currency, and returns as a double. 9007199254740993 is 2^53 + 1, which a double
  // cannot hold, so a detour through double would show. A null still reports its column's type.
  struct Case {
    const char* column;
    TValue in, out;
    TFieldType type;
  } cases[] = {
      {"NAME1", std::string("Müller & Söhne € „Büro“"), std::string("Müller & Söhne € „Büro“"), TFieldType::String},
      {"NAME1", std::int64_t(42), std::string("42"), TFieldType::String},
      {"ANZ", std::int32_t(-7), std::int32_t(-7), TFieldType::Int32},
      {"ANZ", std::string("123"), std::int32_t(123), TFieldType::Int32},
      {"GROSS", std::int64_t(9007199254740993), std::int64_t(9007199254740993), TFieldType::Int64},
      {"BETRAG", Currency::FromString("1234.56"), Currency::FromString("1234.56"), TFieldType::Numeric},
      {"BETRAG", std::string("-0.05"), Currency::FromString("-0.05"), TFieldType::Numeric},
      {"FAKTOR", Currency::FromString("0.0001"), Currency::FromString("0.0001"), TFieldType::Numeric},
      {"FEIN", 1.123456, 1.123456, TFieldType::Numeric},
      {"WERT", 0.1, 0.1, TFieldType::Double},
      {"DATUM", TDateTime(2024, 2, 29), TDateTime(2024, 2, 29), TFieldType::Date},
      {"DATUM", TDateTime(1899, 12, 29), TDateTime(1899, 12, 29), TFieldType::Date},
      {"ZEIT", TDateTime(2023, 12, 31, 23, 59, 58, 125), TDateTime(2023, 12, 31, 23, 59, 58, 125),
       TFieldType::Timestamp},
      {"TXT", std::string("Zeile 1\r\nZeile 2 – €"), std::string("Zeile 1\r\nZeile 2 – €"), TFieldType::TextBlob},
      {"BIN", TBytes{0, 1, 0x80, 0xFF}, TBytes{0, 1, 0x80, 0xFF}, TFieldType::BinaryBlob},
      {"NAME1", std::monostate{}, std::monostate{}, TFieldType::String},
      {"TXT", std::monostate{}, std::monostate{}, TFieldType::TextBlob},
  };
  for (const auto& c : cases) {
    TFieldType type{};
    TValue out = RoundTrip(c.column, c.in, &type);
    EXPECT_EQ(type, c.type) << c.column;
    // Doubles and dates are compared with a tolerance, the rest exactly. std::get throws if the
    // value came back as another alternative, which also fails the test.
    if (auto* d = std::get_if<double>(&c.out))
      EXPECT_NEAR(std::get<double>(out), *d, 1e-12) << c.column;
    else if (auto* t = std::get_if<TDateTime>(&c.out))
      EXPECT_NEAR(std::get<TDateTime>(out).Value(), t->Value(), 1e-8) << c.column;
    else
      EXPECT_TRUE(out == c.out) << c.column << " index " << out.index();
  }
}

TEST_F(DatabaseTest, FieldConversions) {
  TTransaction tr(&db_);
  tr.Start();
  // Passing the transaction keeps this insert inside it. Without that argument the statement is
  // committed on its own, as other tests here rely on.
  db_.ExecuteImmediate(
      "insert into T_ADR (ID, NAME1, FLAG, BETRAG, FEIN, DATUM, ZEIT, ANZ) values "
      "('k1', ' 17 ', 'J', 12.5, 2.000050, '2024-03-01', '2024-03-01 08:05:09', 3)",
      &tr);
  TStatement s(&tr, "select NAME1, FLAG, BETRAG, FEIN, DATUM, ZEIT, ANZ, GROSS from T_ADR");
  ASSERT_TRUE(s.Open());
  // The stored text is ' 17 '; the blanks around a number are ignored.
  EXPECT_EQ(s.Field("NAME1").AsInt32(), 17);
  // Field names are found regardless of case.
  EXPECT_EQ(s.Field("flag").AsString(), "J");
  EXPECT_EQ(s.Field("BETRAG").AsString(), "12.50");
  EXPECT_EQ(s.Field("BETRAG").Scale(), 2);
  EXPECT_EQ(s.Field("BETRAG").AsCurrency(), Currency::FromString("12.5"));
  EXPECT_EQ(s.Field("BETRAG").AsInt64(), 12);  // half-even
  // 2.000050 is 20000.5 ten-thousandths, exactly between two values, and goes to the even 20000.
  EXPECT_EQ(s.Field("FEIN").AsCurrency().Raw(), 20000);  // six decimals to four, half-even
  EXPECT_EQ(s.Field("DATUM").AsString(), "01.03.2024");
  EXPECT_EQ(s.Field("ZEIT").AsString(), "01.03.2024 08:05:09");
  EXPECT_EQ(s.Field("ANZ").AsString(), "3");
  // GROSS was not inserted and is null. The conversions then return 0 and an empty text instead of
  // throwing, so only IsNull tells a null from a real zero.
  EXPECT_TRUE(s.Field("GROSS").IsNull());
  EXPECT_EQ(s.Field("GROSS").AsInt64(), 0);
  EXPECT_EQ(s.Field("GROSS").AsString(), "");
  EXPECT_THROW(s.Field("FLAG").AsInt32(), EDatabaseError);
  EXPECT_THROW(s.Field("NICHTDA"), EDatabaseError);
  // Open has already moved to the first row, so this asks for a second one. Eof becomes true once
  // that fetch finds nothing.
  EXPECT_FALSE(s.Fetch());
  EXPECT_TRUE(s.Eof());
}

TEST_F(DatabaseTest, Cp1252BytesAreStoredAsTheyWereOnWindows) {
  std::string high;
  for (int b = 0x80; b <= 0xFF; ++b) high += static_cast<char>(b);
  TTransaction tr(&db_);
  tr.Start();
  // One parameter feeds both columns. The blob could take the text, but the varchar(60) cannot.
  TStatement ins(&tr, "insert into T_ADR (ID, NAME1, TXT) values ('c', :T, :T)");
  // the text as UTF-8, built from the cp1252 bytes by hand
  std::string utf8;
  for (unsigned char b : high) {
    static const char* const hi[32] = {"€", "\xC2\x81", "‚", "ƒ", "„", "…", "†", "‡", "ˆ", "‰", "Š",
                                       "‹", "Œ", "\xC2\x8D", "Ž", "\xC2\x8F", "\xC2\x90", "‘", "’", "“", "”", "•",
                                       "–", "—", "˜", "™", "š", "›", "œ", "\xC2\x9D", "ž", "Ÿ"};
    // Only 0x80 to 0x9F need the table. From 0xA0 on, the byte equals the code point and takes two
    // UTF-8 bytes: 0xE4 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x24 = 0xA4, which is "ä".
    if (b < 0xA0) {
      utf8 += hi[b - 0x80];
    } else {
      utf8 += static_cast<char>(0xC0 | (b >> 6));
      utf8 += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  ins.Param("T").SetString(utf8);
  EXPECT_THROW(ins.Execute(), EDatabaseError);  // 128 characters do not fit NAME1
  // Two names this time, so that the short column and the blob can take texts of different length.
  TStatement ins2(&tr, "insert into T_ADR (ID, NAME1, TXT) values ('c', :N, :T)");
  std::string first60;
  {
    // the first 60 characters of the UTF-8 text
    std::size_t pos = 0;
    // Steps from character to character by the lead byte, so the cut never falls inside a
    // sequence. Three bytes are the longest case here, as for "€" (E2 82 AC).
    for (int n = 0; n < 60; ++n) {
      unsigned char c = utf8[pos];
      pos += c < 0x80 ? 1 : c < 0xE0 ? 2 : 3;
    }
    first60 = utf8.substr(0, pos);
  }
  ins2.Param("N").SetString(first60);
  ins2.Param("T").SetString(utf8);
  ins2.Execute();
  // The cast to octets returns the stored bytes without conversion, which shows what is really in
  // the column.
  TStatement sel(&tr, "select NAME1, TXT, cast(NAME1 as varchar(60) character set octets) as RAW from T_ADR");
  ASSERT_TRUE(sel.Open());
  EXPECT_EQ(sel.Field("NAME1").AsString(), first60);
  EXPECT_EQ(sel.Field("TXT").AsString(), utf8);
  TBytes raw = sel.Field("RAW").AsBytes();
  // 60 characters must be 60 bytes in the column, 0x80 to 0xBB, one byte each.
  EXPECT_EQ(std::string(raw.begin(), raw.end()), high.substr(0, 60));
  // the stored bytes in place; not for octets, which AsString leaves as they are
  std::string_view bytes;
  EXPECT_TRUE(sel.Field("NAME1").Cp1252Text(bytes));
  EXPECT_EQ(bytes, high.substr(0, 60));
  EXPECT_FALSE(sel.Field("RAW").Cp1252Text(bytes));
  tr.Commit();
}

TEST_F(DatabaseTest, TextOutsideCp1252FailsAndWritesNothing) {
  TTransaction tr(&db_);
  tr.Start();
  TStatement ins(&tr, "insert into T_ADR (ID, NAME1) values (:ID, :N)");
  ins.Param("ID").SetString("x");
  ins.Param("N").SetString("Ωmega");
  try {
    ins.Execute();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("Windows-1252"), std::string::npos) << e.what();
  }
  // the statement and transaction stay usable
  ins.Param("N").SetString("Omega");
  ins.Execute();
  EXPECT_EQ(ins.RowsAffected(), 1);
  tr.Commit();
}

TEST(NamedParams, RewritesOnlyOutsideQuotesAndComments) {
  struct Case {
    const char* in;
    const char* out;
    std::vector<std::string> names;
  } cases[] = {
      {"select * from T where A=:A and B = :b", "select * from T where A=? and B = ?", {"A", "B"}},
      {"update T set X=:V where Y=:V", "update T set X=? where Y=?", {"V", "V"}},
      {"select ':X', \":Y\" from T -- :Z\n where a=:A /* :W */", "select ':X', \":Y\" from T -- :Z\n where a=? /* :W */",
       {"A"}},
      {"select 'it''s :no' from T where x=?", "select 'it''s :no' from T where x=?", {""}},
      {"select T_ADR.ID from T_ADR where ID=:ID_1", "select T_ADR.ID from T_ADR where ID=?", {"ID_1"}},
  };
  // The names list has one entry per question mark in the result, in order. A name used twice
  // appears twice, and a plain question mark gives an empty name, so position n in the list
  // belongs to the nth marker.
  for (const auto& c : cases) {
    std::vector<std::string> names;
    EXPECT_EQ(RewriteNamedParams(c.in, names), c.out);
    EXPECT_EQ(names, c.names) << c.in;
  }
}

TEST_F(DatabaseTest, ParametersByNameAndPosition) {
  TTransaction tr(&db_);
  tr.Start();
  TStatement ins(&tr, "insert into T_ADR (ID, NAME1, FLAG) values (?, ?, ?)");
  // The count is available without an explicit Prepare.
  EXPECT_EQ(ins.ParamCount(), 3u);
  ins.Param(0).SetString("a");
  ins.Param(1).SetString("Anna");
  ins.Param(2).SetString("J");
  ins.Execute();
  ins.Param(0).SetString("b");
  ins.Param(1).SetString("Berta");
  ins.Param(2).SetNull();
  ins.Execute();
  // Positions count from 0, so 3 is one past the last of three parameters.
  EXPECT_THROW(ins.Param(3), EDatabaseError);

  // one name used twice is one parameter
  TStatement sel(&tr, "select ID from T_ADR where NAME1 = :N or ID = lower(substring(:N from 1 for 1)) order by ID");
  EXPECT_EQ(sel.ParamCount(), 1u);
  // The lookup ignores case: "n" finds :N. "Berta" matches row b by name, and its first letter in
  // lower case matches the same row by ID, so exactly one row comes back.
  sel.Param("n").SetString("Berta");
  ASSERT_TRUE(sel.Open());
  EXPECT_EQ(sel.Field(0).AsString(), "b");
  EXPECT_FALSE(sel.Fetch());
  EXPECT_THROW(sel.Param("UNBEKANNT"), EDatabaseError);

  // values stay bound for the next run; a longer text than before still fits
  TStatement upd(&tr, "update T_ADR set NAME1 = :N where ID = :ID");
  upd.Param("ID").SetString("a");
  upd.Param("N").SetString("A");
  upd.Execute();
  // Sixty characters where one was bound before, so the space taken for the first value must not
  // limit the second. ID is still bound to 'a'.
  upd.Param("N").SetString(std::string(60, 'x'));
  upd.Execute();
  EXPECT_EQ(upd.RowsAffected(), 1);
  TStatement chk(&tr, "select NAME1 from T_ADR where ID='a'");
  ASSERT_TRUE(chk.Open());
  EXPECT_EQ(chk.Field(0).AsString(), std::string(60, 'x'));
  tr.Commit();
}

TEST_F(DatabaseTest, LargeBlobsRoundTrip) {
  std::string text;
  // The size counts bytes, and the text ends with the first line that reaches 300,000. That is
  // more than one Firebird blob segment, limited to 65,535 bytes, can hold. Each line has
  // characters of two and three bytes, so a conversion in pieces could be caught cutting one.
  for (int i = 0; text.size() < 300000; ++i) text += "Zeile " + std::to_string(i) + " – Büro €\r\n";
  // 3,145,735 bytes: the odd 7 leave a partly filled last piece for any buffer of a round size.
  TBytes bin(3 * 1024 * 1024 + 7);
  // The product is shifted first and then cut to its low byte. For i = 1, 7919 >> 3 is 989, stored
  // as 221. The varied values reveal pieces that are lost or swapped.
  for (std::size_t i = 0; i < bin.size(); ++i) bin[i] = static_cast<std::uint8_t>(i * 7919 >> 3);
  TTransaction tr(&db_);
  tr.Start();
  TStatement ins(&tr, "insert into T_ADR (ID, TXT, BIN) values ('b', :T, :B)");
  ins.Param("T").SetString(text);
  ins.Param("B").SetBytes(bin);
  ins.Execute();
  tr.Commit();
  // The same object starts a new transaction, so the blobs are read back from committed data.
  tr.Start();
  TStatement sel(&tr, "select TXT, BIN from T_ADR where ID='b'");
  ASSERT_TRUE(sel.Open());
  EXPECT_EQ(sel.Field("TXT").AsString(), text);
  EXPECT_EQ(sel.Field("BIN").AsBytes(), bin);
  tr.Commit();
}

TEST_F(DatabaseTest, StoredProcedures) {
  // The procedures and the exception are created outside any transaction of the test, so they are
  // committed before the one below starts and can be called from it.
  db_.ExecuteImmediate(
      "create procedure P_ADD (A integer, B numeric(15,2), T varchar(20)) returns (SUMME numeric(15,2), "
      "TEXT varchar(40)) as begin SUMME = A + B; TEXT = T || '!'; end");
  db_.ExecuteImmediate(
      "create procedure P_ROWS (N integer) returns (I integer) as begin I = 0; while (I < N) do "
      "begin I = I + 1; suspend; end end");
  db_.ExecuteImmediate("create exception E_NEIN 'Nicht erlaubt: Bürozeit'");
  db_.ExecuteImmediate("create procedure P_FAIL as begin exception E_NEIN; end");
  TTransaction tr(&db_);
  tr.Start();

  // The name alone is enough: it is found in lower case, and the procedure's three inputs are
  // already known, to be set by name or position in any order.
  auto sp = TStatement::StoredProc(&tr, "p_add");
  EXPECT_EQ(sp->ParamCount(), 3u);
  sp->Param("B").SetCurrency(Currency::FromString("0.25"));
  sp->Param(0).SetInt32(2);
  sp->Param("T").SetString("Grüße");
  sp->Execute();
  // Execute makes the output readable at once. The first Fetch still delivers that same row, so a
  // fetch loop written for a select also runs exactly once here.
  EXPECT_EQ(sp->Field("SUMME").AsCurrency(), Currency::FromString("2.25"));
  EXPECT_EQ(sp->Field("TEXT").AsString(), "Grüße!");
  EXPECT_TRUE(sp->Fetch());   // the one row is there
  EXPECT_FALSE(sp->Fetch());

  TStatement sel(&tr, "select I from P_ROWS(:N)");
  sel.Param("N").SetInt32(3);
  // Unlike Open, Execute does not move to the first row; the loop's first Fetch does. The rows are
  // 1, 2 and 3, together 6.
  sel.Execute();
  int sum = 0;
  while (sel.Fetch()) sum += sel.Field(0).AsInt32();
  EXPECT_EQ(sum, 6);

  auto fail = TStatement::StoredProc(&tr, "P_FAIL");
  try {
    fail->Execute();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.GdsCode(), gds::UserException);
    // the user sees the schema's message; the exception's name and where
    // it was raised stay for the log
    EXPECT_STREQ(e.what(), "Nicht erlaubt: Bürozeit");
    EXPECT_EQ(e.KeyName(), "E_NEIN");
    EXPECT_NE(e.EngineText().find("P_FAIL"), std::string::npos) << e.EngineText();
  }
  // Anything more than a plain name is refused when the statement is created, before Execute.
  EXPECT_THROW(TStatement::StoredProc(&tr, "P_ADD; drop table T_ADR"), EDatabaseError);
  EXPECT_THROW(TStatement::StoredProc(&tr, "P_GIBTSNICHT")->Execute(), EDatabaseError);
  tr.Commit();
}

TEST_F(DatabaseTest, FirebirdErrorsCarryCodes) {
  TTransaction tr(&db_);
  tr.Start();
  try {
    // The constructor is inside the try as well, so the test does not depend on which of the two
    // calls reports the syntax error.
    TStatement s(&tr, "selec * from T_ADR");
    s.Execute();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.SqlCode(), -104);
    EXPECT_NE(std::string(e.what()).find("Token unknown"), std::string::npos) << e.what();
  }
  TStatement ins(&tr, "insert into T_ADR (ID) values ('dup')");
  ins.Execute();
  try {
    // The same bound-in ID a second time breaks the primary key.
    ins.Execute();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.SqlCode(), -803);
    // Firebird has one code for a violated constraint and one for a unique index; either is
    // accepted.
    EXPECT_TRUE(e.GdsCode() == gds::UniqueKey || e.GdsCode() == gds::NoDuplicates) << e.GdsCode();
  }
  tr.Commit();
}

// A refused duplicate names its index or constraint, and the program's
// message for that name replaces the engine's text.
TEST_F(DatabaseTest, DuplicatesNameTheirKeyAndTakeTheProgramsMessage) {
  db_.ExecuteImmediate("create unique index T_ADR_NAME1 on T_ADR (NAME1)");
  db_.ExecuteImmediate("insert into T_ADR (ID, NAME1) values ('a', 'Meier')");
  // Runs an insert that should be refused and hands back a copy of its exception. If the insert
  // goes through, the caller gets a marker with the text "stored" instead.
  auto refusal = [&](const std::string& sql) {
    try {
      db_.ExecuteImmediate(sql);
    } catch (const EDatabaseError& e) {
      return e;
    }
    return EDatabaseError("stored");
  };
  // Each insert breaks one rule only: the first repeats the name under a free ID, the second
  // repeats the ID with a free name.
  const std::string byIndex = "insert into T_ADR (ID, NAME1) values ('b', 'Meier')";
  const std::string byKey = "insert into T_ADR (ID, NAME1) values ('a', 'Schulz')";

  EDatabaseError plain = refusal(byIndex);
  EXPECT_EQ(plain.KeyName(), "T_ADR_NAME1");
  EXPECT_NE(std::string(plain.what()).find("T_ADR_NAME1"), std::string::npos) << plain.what();
  // EngineText stays empty while what() is the engine's own text. It is filled once another
  // message takes its place, as for the mapped refusal below.
  EXPECT_EQ(plain.EngineText(), "");
  EDatabaseError primary = refusal(byKey);
  // The primary key was declared without a name, so the engine makes one up and the test can only
  // ask that there is one.
  EXPECT_FALSE(primary.KeyName().empty());
  EXPECT_NE(std::string(primary.what()).find(primary.KeyName()), std::string::npos) << primary.what();
  EXPECT_EQ(refusal("insert into T_ADR (ID, ANZ) values ('c', 'x')").KeyName(), "") << "no duplicate, no key";

  // The function gets the name of the key or index and returns the message to show; an empty
  // result means there is none.
  PlatformDbSlots().DuplicateKeyMessages = [](const std::string& key) {
    return key == "T_ADR_NAME1" ? "Name bereits vorhanden." : "";
  };
  EDatabaseError mapped = refusal(byIndex);
  EDatabaseError unmapped = refusal(byKey);
  // Cleared before the checks, because the slot does not belong to this test's database and would
  // still be set for later tests.
  PlatformDbSlots().DuplicateKeyMessages = {};
  EXPECT_STREQ(mapped.what(), "Name bereits vorhanden.");
  EXPECT_EQ(mapped.KeyName(), "T_ADR_NAME1");
  EXPECT_EQ(mapped.GdsCode(), plain.GdsCode());
  EXPECT_EQ(mapped.EngineText(), plain.what());
  EXPECT_STREQ(unmapped.what(), primary.what()) << "names without a message keep the engine's text";
}

TEST_F(DatabaseTest, TransactionsAreIndependent) {
  db_.ExecuteImmediate("insert into T_ADR (ID, ANZ) values ('r', 1)");
  // Three transactions on one attachment. Without options a transaction is a snapshot that does
  // not wait for locks.
  TTransaction writer(&db_), snapshot(&db_), committed(&db_, {TIsolation::ReadCommitted});
  snapshot.Start();
  committed.Start();
  // Opens a new statement on each call, so a changed result comes from what the transaction may
  // see and not from an old cursor.
  auto read = [](TTransaction& t) {
    TStatement s(&t, "select ANZ from T_ADR where ID='r'");
    s.Open();
    return s.Field(0).AsInt32();
  };
  EXPECT_EQ(read(snapshot), 1);
  writer.Start();
  TStatement upd(&writer, "update T_ADR set ANZ = ANZ + 1 where ID='r'");
  // ANZ goes from 1 to 2, but uncommitted: the row is now locked by the writer.
  upd.Execute();

  // nowait: the row locked by the writer fails at once
  TTransaction other(&db_);
  other.Start();
  TStatement clash(&other, "update T_ADR set ANZ = 0 where ID='r'");
  try {
    clash.Execute();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.GdsCode() == gds::LockConflict || e.GdsCode() == gds::UpdateConflict) << e.what();
  }
  other.Rollback();

  // Commits the 2 but keeps the transaction active, so the prepared update can run again without a
  // Start.
  writer.CommitRetaining();
  EXPECT_TRUE(writer.Active());
  EXPECT_EQ(read(snapshot), 1);   // snapshot taken at its start
  EXPECT_EQ(read(committed), 2);  // sees the commit
  // Raises ANZ to 3, which the retaining rollback undoes. The next run raises it from 2 to 3 again
  // and the full rollback discards that too, so the committed value remains 2.
  upd.Execute();
  writer.RollbackRetaining();
  EXPECT_TRUE(writer.Active());
  upd.Execute();
  writer.Rollback();
  EXPECT_EQ(read(committed), 2);
  // The full rollback ended the writer, so there is nothing to commit. The snapshot is still
  // active, so a second Start is refused as well.
  EXPECT_THROW(writer.Commit(), EDatabaseError);
  EXPECT_THROW(snapshot.Start(), EDatabaseError);
  snapshot.Commit();
  committed.Commit();
}

TEST_F(DatabaseTest, EndingObjectsEndsTheirWork) {
  {
    TTransaction tr(&db_);
    tr.Start();
    TStatement s(&tr, "insert into T_ADR (ID) values ('gone')");
    s.Execute();
  }  // rolled back by the destructor
  {
    TTransaction tr(&db_);
    tr.Start();
    TStatement s(&tr, "insert into T_ADR (ID) values ('kept')");
    s.Execute();
    TStatement cursor(&tr, "select ID from T_ADR");
    // Left open on purpose, so that Disconnect meets an open cursor as well as an active
    // transaction.
    cursor.Open();
    // Ending the connection keeps the work, while destroying an active transaction discards it.
    // Code that leaves a transaction open gets opposite results from the two.
    db_.Disconnect();  // commits the active transaction
    EXPECT_FALSE(tr.Active());
    EXPECT_FALSE(cursor.IsOpen());
    EXPECT_FALSE(cursor.Prepared());
    db_.Connect();
    tr.Start();  // the same objects work again after reconnecting
    // Disconnect dropped the prepared state, so the old statement takes new text. The count is 1:
    // 'gone' was rolled back and 'kept' was committed.
    cursor.SetSQL("select count(*) from T_ADR where ID in ('gone', 'kept')");
    ASSERT_TRUE(cursor.Open());
    EXPECT_EQ(cursor.Field(0).AsInt32(), 1);
    TStatement kept(&tr, "select ID from T_ADR");
    ASSERT_TRUE(kept.Open());
    EXPECT_EQ(kept.Field(0).AsString(), "kept");
  }
  // a statement outliving its transaction is merely unbound
  auto s = std::make_unique<TStatement>();
  {
    TTransaction tr(&db_);
    s->SetTransaction(&tr);
    s->SetSQL("select 1 from rdb$database");
    tr.Start();
    s->Execute();
  }
  // The transaction's destructor cleared the statement's pointer, so Execute throws instead of
  // reaching a destroyed object.
  EXPECT_EQ(s->Transaction(), nullptr);
  EXPECT_THROW(s->Execute(), EDatabaseError);
}

TEST(DatabaseConnect, BadTargetsFailWithoutLeavingAConnection) {
  auto dir = kelmoria::testing::TempDir();
  kelmoria::testing::WriteFile(dir / "kaputt.fdb", "das ist keine Datenbank");
  struct Case {
    std::string database;
  } cases[] = {
      {(dir / "fehlt.fdb").string()},
      {(dir / "kein/ordner/x.fdb").string()},
      {(dir / "kaputt.fdb").string()},
      {"127.0.0.1/1:" + (dir / "x.fdb").string()},  // nothing listens on port 1
      {""},
  };
  for (const auto& c : cases) {
    TAttachment db;
    // Bound before any connection exists. That is allowed, but Start must throw as long as the
    // attachment is not connected.
    TTransaction tr(&db);
    auto p = Embedded(c.database);
    // Limits the wait for the network case; the others fail on the file.
    p.ConnectTimeoutSeconds = 3;
    EXPECT_THROW(db.Connect(p), EDatabaseError) << c.database;
    EXPECT_FALSE(db.Connected());
    EXPECT_THROW(tr.Start(), EDatabaseError);
  }
}

TEST(DatabaseConnect, Utf8AttachmentPassesTextThrough) {
  auto file = kelmoria::testing::TempDir() / "utf8.fdb";
  TAttachment db;
  db.CreateDatabase(Embedded(file, "UTF8"), "UTF8");
  db.ExecuteImmediate("create table T (S varchar(10))");
  TTransaction tr(&db);
  tr.Start();
  TStatement ins(&tr, "insert into T values (:S)");
  // The same Greek letter is refused on a Windows-1252 attachment.
  ins.Param("S").SetString("Ωmega €");
  ins.Execute();
  TStatement sel(&tr, "select S from T");
  ASSERT_TRUE(sel.Open());
  EXPECT_EQ(sel.Field(0).AsString(), "Ωmega €");
  std::string_view bytes;
  // This attachment holds UTF-8, so there are no Windows-1252 bytes to hand out in place.
  EXPECT_FALSE(sel.Field(0).Cp1252Text(bytes));
  tr.Commit();
  EXPECT_FALSE(db.TranscodesCp1252());
  EXPECT_EQ(db.ServerVersion().substr(0, 2), "3.");
  db.DropDatabase();
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
