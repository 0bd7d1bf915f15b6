// Notes at their three levels on a real tenant: written through the frame
// and read back, the key of a new note, the frame's own transaction
// (stored at once) against a caller's (stored with the caller's commit).
#include <QApplication>

#include "DBGrid.h"
#include "DataSetModel.h"
#include "UiTestSupport.h"
#include "UnitFrameNotizen.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

class NotizenTest : public OrdersDbTest {
 protected:
  // Writes one note through the frame's navigator path.
  static void Schreibe(TFrameNotizen& f, const std::string& text) {
    f.OnEditText = [text](const std::string&) { return std::optional<std::string>(text); };
    f.IBDataSet1->Insert();
    ASSERT_TRUE(f.EditNotiz());
    QApplication::processEvents();  // the queued editor call finds the note posted
  }
  static std::vector<std::string> Liste(TFrameNotizen& f) {
    std::vector<std::string> out;
    for (int r = 0; r < f.IBDataSet1->RecordCount(); ++r) {
      std::string s = std::get<std::string>(f.IBDataSet1->Value(r, "NOTIZ"));
      out.push_back(s);
    }
    return out;
  }
};

TEST_F(NotizenTest, EachLevelShowsOnlyItsOwnNotes) {
  db::TTransaction caller(&dm_->IBDatabase1, masterdata::ReadCommittedNowait());
  caller.Start();
  TFrameNotizen allgemein(*dm_), projekt(*dm_), vorgang(*dm_);
  allgemein.Init("", "", nullptr);
  projekt.Init("p1", "", &caller);
  vorgang.Init("p1", "v1", &caller);
  Schreibe(allgemein, "A");
  Schreibe(projekt, "P");
  Schreibe(vorgang, "V");
  caller.Commit();

  struct TCase {
    const char* proj;
    const char* vorgang;
    std::vector<std::string> notes;
  } cases[] = {{"", "", {"A"}}, {"p1", "", {"P"}}, {"p1", "v1", {"V"}}, {"p2", "", {}}};
  for (const auto& c : cases) {
    TFrameNotizen f(*dm_);
    f.Init(c.proj, c.vorgang, nullptr);
    EXPECT_EQ(Liste(f), c.notes) << c.proj << "/" << c.vorgang;
  }
  EXPECT_EQ(Q("select count(*) from T_NOTIZEN where PROJ_ID is null and VORGANG_ID is null"), "1");
  EXPECT_EQ(Q("select count(*) from T_NOTIZEN where PROJ_ID='p1' and VORGANG_ID is null"), "1");
  EXPECT_EQ(Q("select NOTIZ from T_NOTIZEN where VORGANG_ID='v1'"), "V");
}

TEST_F(NotizenTest, ANewNoteIsWrittenWithItsOwnKeyAndFoundAgain) {
  TFrameNotizen f(*dm_);
  f.Init("p1", "", nullptr);
  f.OnEditText = [](const std::string&) { return std::optional<std::string>("{\\rtf1 Eins\\par Zwei}"); };
  f.IBDataSet1->Insert();
  const std::string key = f.IBDataSet1->FieldText("ID");
  ASSERT_FALSE(key.empty());
  ASSERT_TRUE(f.EditNotiz());
  EXPECT_EQ(Q("select trim(ID) from T_NOTIZEN"), key);
  f.Refresh();
  ASSERT_EQ(f.IBDataSet1->RecordCount(), 1);
  EXPECT_EQ(f.IBDataSet1->FieldText("ID"), key);
  // editing keeps the key, deleting removes the note at once
  f.OnEditText = [](const std::string&) { return std::optional<std::string>("neu"); };
  ASSERT_TRUE(f.EditNotiz());
  EXPECT_EQ(Q("select NOTIZ from T_NOTIZEN where ID='" + key + "'"), "neu");
  f.IBDataSet1->Delete();
  EXPECT_EQ(Q("select count(*) from T_NOTIZEN"), "0");
}

TEST_F(NotizenTest, TheOwnTransactionStoresAtOnceAndLeavesTheCallersWorkAlone) {
  db::TTransaction caller(&dm_->IBDatabase1, masterdata::ReadCommittedNowait());
  caller.Start();
  dm_->IBDatabase1.ExecuteImmediate("update T_PROJ set MATCHCODE='NEU' where ID='p1'", &caller);
  {
    TFrameNotizen f(*dm_);
    f.Init("", "", nullptr);  // general notes: the frame's own transaction
    Schreibe(f, "sofort");
    EXPECT_EQ(Q("select NOTIZ from T_NOTIZEN"), "sofort");  // stored the moment it was posted
    EXPECT_EQ(Q("select MATCHCODE from T_PROJ where ID='p1'"), "PROJ");  // the caller's change still pending
    EXPECT_TRUE(caller.Active());
  }
  caller.Rollback();
  EXPECT_EQ(Q("select MATCHCODE from T_PROJ where ID='p1'"), "PROJ");
  EXPECT_EQ(Q("select count(*) from T_NOTIZEN"), "1");

  // with the caller's transaction a note lives and dies with the caller
  caller.Start();
  {
    TFrameNotizen f(*dm_);
    f.Init("p1", "", &caller);
    Schreibe(f, "mit Projekt");
    EXPECT_EQ(Q("select count(*) from T_NOTIZEN where PROJ_ID='p1'"), "0");
  }
  EXPECT_TRUE(caller.Active());
  caller.Rollback();
  EXPECT_EQ(Q("select count(*) from T_NOTIZEN where PROJ_ID='p1'"), "0");
  caller.Start();
  {
    TFrameNotizen f(*dm_);
    f.Init("p1", "", &caller);
    Schreibe(f, "mit Projekt");
  }
  caller.Commit();
  EXPECT_EQ(Q("select NOTIZ from T_NOTIZEN where PROJ_ID='p1'"), "mit Projekt");
}

TEST_F(NotizenTest, TheWindowShowsTheList) {
  TFormNotizen w(*dm_);
  w.Init("", "", nullptr);
  Schreibe(*w.Frame, "{\\rtf1 Erste Zeile\\par Zweite Zeile}");
  w.show();
  QApplication::processEvents();
  EXPECT_EQ(w.windowTitle(), "Notizen");
  Screenshot(w, "notizen");
  EXPECT_EQ(w.Frame->wwDBGrid1->model()->rowCount(), 1);
}

}  // namespace
