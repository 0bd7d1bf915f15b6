// The profile dialog on the offscreen platform over a profile read from a
// file: rows by manufacturer, the four ways of deleting, undo on cancel,
// saving and loading, and the painted tints and value pictures.

#include <gtest/gtest.h>

#include <fstream>

#include <QAction>
#include <QBuffer>
#include <QHeaderView>
#include <QTreeWidget>

#include "ArtivonXProfiles.h"
#include "FrmXProfiles.h"
#include "Languages.h"
#include "TestEnvironment.h"

namespace kelmoria::configurator::artivonx {
namespace {

// Writes a small profile as XML, loads it into a TProfiles and shows it in the dialog, then
// compares the tree rows with the profile's own GetReInit text. The dialog works on the profile
// directly, so a deletion is seen there at once, and ShowProfilesDialog has to bring the old
// content back unless it ends with Accepted. File choosers and error boxes are replaced by
// callbacks. Two tests go beyond the content: one reads painted pixels, the other builds the
// window once per language.
std::string Item(const std::string& manuf, const std::string& manufLong, const std::string& name,
                 const std::string& caption, const std::string& value, const std::string& pictureHex = {}) {
  // The value is the name without its first character, so "P1" gets "1" and later shows as "P1=1"
  // in GetReInit. The name must not be empty, and the texts go in unescaped, so they must not hold
  // markup characters.
  return "<OCDProfilItem><fPropertyValue>" + name.substr(1) + "</fPropertyValue><fManufID>" + manuf +
         "</fManufID><fManufLong>" + manufLong + "</fManufLong><fPropertyName>" + name +
         "</fPropertyName><fPropertyCaption>" + caption + "</fPropertyCaption><fPropertyValueCaption>" + value +
         "</fPropertyValueCaption><fPropertyValueBitmap>" + pictureHex + "</fPropertyValueBitmap></OCDProfilItem>";
}

// Makes a picture of two red pixels, saves it as BMP in memory and returns the bytes as upper-case
// hex, the form in which it is put into the bitmap element.
std::string RedPictureHex() {
  QImage pic(2, 1, QImage::Format_RGB32);
  pic.fill(QColor(200, 0, 0));
  QByteArray bmp;
  QBuffer b(&bmp);
  b.open(QIODevice::WriteOnly);
  pic.save(&b, "BMP");
  return bmp.toHex().toUpper().toStdString();
}

class ProfilesDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = (kelmoria::testing::TempDir() / "vier.qvom").string();
    // list order P1 (B), P2 (A), P3 (B), P4 (C); P1 stands for B
    std::ofstream(file_) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><XML><ProfileItems>"
                         << Item("B", "bär Möbel", "P1", "Farbe", "Rot", RedPictureHex())
                         << Item("A", "Alt Möbel", "P2", "höhe", "72") << Item("B", "bär Möbel", "P3", "Breite", "160")
                         << Item("C", "Zeta", "P4", "Fuss", "Rund") << "</ProfileItems></XML>";
    // The stream above is a temporary and is closed at the end of its statement, so the file is
    // complete when it is read here.
    ASSERT_TRUE(profiles_.LoadFromFile(file_));
    dialog_.Init(&profiles_);
  }
  QTreeWidget& Tree() { return *dialog_.Tree; }
  // Looks rows up by caption: without a child name it returns the manufacturer row, otherwise the
  // item below it, and null if there is none. Call it again after a change instead of keeping the
  // pointer, because deleting removes rows.
  QTreeWidgetItem* Row(const char* top, const char* child = nullptr) {
    for (int i = 0; i < Tree().topLevelItemCount(); ++i) {
      QTreeWidgetItem* t = Tree().topLevelItem(i);
      if (t->text(0) != QString::fromUtf8(top)) continue;
      if (!child) return t;
      for (int j = 0; j < t->childCount(); ++j)
        if (t->child(j)->text(0) == QString::fromUtf8(child)) return t->child(j);
    }
    return nullptr;
  }
  // Lists the tree from top to bottom, items indented. A collapsed manufacturer gets " (zu)"
  // added, so comparing with plain names also proves that the rows are expanded.
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (int i = 0; i < Tree().topLevelItemCount(); ++i) {
      QTreeWidgetItem* t = Tree().topLevelItem(i);
      out.push_back(t->text(0).toStdString() + (t->isExpanded() ? "" : " (zu)"));
      for (int j = 0; j < t->childCount(); ++j)
        out.push_back("  " + t->child(j)->text(0).toStdString() + " = " + t->child(j)->text(1).toStdString());
    }
    return out;
  }

  std::string file_;
  TProfiles profiles_;
  TForm_XProfiles dialog_;
};

TEST_F(ProfilesDialogTest, RowsByManufacturerSortedWithCaseIgnored) {
  EXPECT_EQ(dialog_.windowTitle().toStdString(), "Benutzerdefinierte Einstellungen");
  // With case respected, "bär Möbel" would come after "Zeta". Items are sorted by caption too, so
  // Breite (P3) stands before Farbe (P1).
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Alt Möbel", "  höhe = 72", "bär Möbel", "  Breite = 160",
                                              "  Farbe = Rot", "Zeta", "  Fuss = Rund"}));
  // The manufacturer row carries the first item in list order, P1, although P3 is shown first
  // below it.
  EXPECT_EQ(TForm_XProfiles::ItemOf(Row("bär Möbel"))->PropertyName(), "P1");
  EXPECT_FALSE(dialog_.Action_Delete->isEnabled());
  Tree().setCurrentItem(Row("Zeta"));
  EXPECT_TRUE(dialog_.Action_Delete->isEnabled());
}

TEST_F(ProfilesDialogTest, DeletingARow) {
  struct Case {
    const char* what;
    const char* top;
    const char* child;
    const char* reinitLeft;
    const char* representativeOfB;  // after the deletion, when B stays
  };
  const Case cases[] = {
      {"a manufacturer row with its items", "Zeta", nullptr, "P1=1\nP2=2\nP3=3\n", "P1"},
      {"the only item of a manufacturer takes its row along", "Alt Möbel", "höhe", "P1=1\nP3=3\nP4=4\n", "P1"},
      {"the representative: the row stays through the other item", "bär Möbel", "Farbe", "P2=2\nP3=3\nP4=4\n", "P3"},
      {"another item", "bär Möbel", "Breite", "P1=1\nP2=2\nP4=4\n", "P1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts again from the four items, so the expected texts do not depend on the order
    // of the cases.
    profiles_.DeleteAll();
    ASSERT_TRUE(profiles_.LoadFromFile(file_));
    dialog_.Init(&profiles_);
    QTreeWidgetItem* row = Row(c.top, c.child);
    ASSERT_NE(row, nullptr);
    Tree().setCurrentItem(row);
    dialog_.Action_Delete->trigger();
    EXPECT_EQ(profiles_.GetReInit(""), c.reinitLeft);
    // The row is searched for again, as the old pointer may refer to a deleted row.
    EXPECT_EQ(Row(c.top, c.child), nullptr);
    EXPECT_EQ(Tree().topLevelItemCount(), profiles_.ManufacturerCount());
    // No case removes manufacturer B completely, so its row can be used here. When P1 is deleted,
    // P3 has to take its place as the item behind the row.
    EXPECT_EQ(TForm_XProfiles::ItemOf(Row("bär Möbel"))->PropertyName(), c.representativeOfB);
    EXPECT_TRUE(Tree().selectedItems().isEmpty());
    EXPECT_FALSE(dialog_.Action_Delete->isEnabled());
  }
  // the manufacturer's last item: its row goes too
  Tree().setCurrentItem(Row("bär Möbel", "Farbe"));
  // Goes on from the last case, which deleted P3: P1 is then the only item of B, and P2 and P4 are
  // left after it.
  dialog_.Action_Delete->trigger();
  EXPECT_EQ(Row("bär Möbel"), nullptr);
  EXPECT_EQ(profiles_.GetReInit(""), "P2=2\nP4=4\n");
}

TEST_F(ProfilesDialogTest, OnlyOkKeepsTheChanges) {
  // Returns a callback that stands in for running the dialog and ends with the given result. The
  // check inside it shows that the tree is emptied right away, before OK or Cancel is decided.
  auto deleteAllThen = [](int result) {
    return [result](TForm_XProfiles& d) {
      d.Action_DeleteAll->trigger();
      EXPECT_EQ(d.Tree->topLevelItemCount(), 0);
      return result;
    };
  };
  profiles_.UseProfile = true;
  EXPECT_FALSE(ShowProfilesDialog(profiles_, nullptr, deleteAllThen(QDialog::Rejected)));
  EXPECT_EQ(profiles_.GetReInit(""), "P1=1\nP2=2\nP3=3\nP4=4\n");
  // Undo has to bring back the pictures as well, which the GetReInit text does not show.
  EXPECT_FALSE(profiles_.Item(0)->PropertyValueBitmap().isNull());
  EXPECT_TRUE(profiles_.UseProfile);
  EXPECT_TRUE(ShowProfilesDialog(profiles_, nullptr, deleteAllThen(QDialog::Accepted)));
  EXPECT_EQ(profiles_.Count(), 0);
}

TEST_F(ProfilesDialogTest, SavedAndLoadedThroughTheFileActions) {
  const std::string saved = (kelmoria::testing::TempDir() / "gespeichert.qvom").string();
  std::vector<QString> errors;
  dialog_.ShowError = [&](const QString& t) { errors.push_back(t); };
  dialog_.AskSaveFile = [&] { return QString::fromStdString(saved); };
  dialog_.Action_Save->trigger();
  dialog_.Action_DeleteAll->trigger();
  // An empty file name means that the user cancelled the chooser.
  dialog_.AskOpenFile = [&] { return QString(); };  // cancelled: nothing happens
  dialog_.Action_Open->trigger();
  EXPECT_EQ(Tree().topLevelItemCount(), 0);
  dialog_.AskOpenFile = [&] { return QString::fromStdString(saved); };
  dialog_.Action_Open->trigger();
  EXPECT_EQ(profiles_.GetReInit(""), "P1=1\nP2=2\nP3=3\nP4=4\n");
  // Seven rows are three manufacturers and four items.
  EXPECT_EQ(Rows().size(), 7u);
  EXPECT_TRUE(errors.empty());

  // a file that is no XML: a German message and an empty profile; a folder cannot be written
  std::ofstream(saved) << "<XML><ProfileItems>";
  // The file now has tags that are not closed. The four items loaded before must be gone
  // afterwards and not stay beside the error.
  dialog_.Action_Open->trigger();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].contains("ist kein gültiges XML")) << errors[0].toStdString();
  EXPECT_EQ(profiles_.Count(), 0);
  EXPECT_EQ(Tree().topLevelItemCount(), 0);
  // A directory is given as the file name, so opening it for writing fails.
  dialog_.AskSaveFile = [] { return QString::fromStdString(kelmoria::testing::TempDir().string()); };
  dialog_.Action_Save->trigger();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_TRUE(errors[1].contains("kann nicht geschrieben werden")) << errors[1].toStdString();
}

TEST_F(ProfilesDialogTest, TintsAndValuePictures) {
  dialog_.show();
  QImage shot = Tree().viewport()->grab().toImage();
  QHeaderView* header = Tree().header();
  // The last pixel column of the value column: its start plus its width, less one.
  const int right = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
  // Reads from the one picture taken above, at half the height of the row.
  auto pixel = [&](QTreeWidgetItem* row, int x) { return QColor(shot.pixel(x, Tree().visualItemRect(row).center().y())); };
  const int inValue = header->sectionViewportPosition(1) + 100;
  EXPECT_EQ(pixel(Row("Zeta"), inValue), QColor(213, 213, 218));
  EXPECT_EQ(pixel(Row("bär Möbel", "Breite"), inValue), QColor(229, 229, 234));  // first child: even
  // Second child in sorted order, so it gets the other tint.
  EXPECT_EQ(pixel(Row("bär Möbel", "Farbe"), inValue), QColor(240, 240, 224));
  // the right-most 50 pixels: the picture, or the window colour without one
  EXPECT_EQ(pixel(Row("bär Möbel", "Farbe"), right - 10), QColor(200, 0, 0));
  // 55 pixels from the edge lies outside the picture area of 50, so the row's tint is seen again,
  // while 10 pixels lies inside it.
  EXPECT_EQ(pixel(Row("bär Möbel", "Farbe"), right - 55), QColor(240, 240, 224));
  EXPECT_EQ(pixel(Row("bär Möbel", "Breite"), right - 10), Tree().palette().color(QPalette::Base));
  if (const char* dir = std::getenv("KELMORIA_SCREENSHOT_DIR")) dialog_.grab().save(QString::fromUtf8(dir) + "/artivonx-profiles.png");
}

TEST(ProfilesDialog, GermanAndEnglishTexts) {
  const struct {
    const char* title;
    const char* deleteHint;
  } cases[] = {{"Benutzerdefinierte Einstellungen", "selektierte benutzerdefinierte Einstellung löschen"},
               {"User-defined settings", "delete the selected user-defined setting"}};
  // The index follows the order of the languages, 0 for German and 1 for English. The dialog is
  // built inside the body so that its texts are made in the language just set.
  ForEachLanguage({"de", "en"}, [&](int i) {
    TForm_XProfiles d;
    EXPECT_EQ(d.windowTitle().toStdString(), cases[i].title);
    EXPECT_EQ(d.Action_Delete->toolTip().toStdString(), cases[i].deleteHint);
  });
}

}  // namespace
}  // namespace kelmoria::configurator::artivonx
