/*
 * Builds one widget tree with German texts, lets TranslateComponent work on it and compares the
 * collected texts with the English, or deliberately unchanged, values. The fixture prepares the
 * shared exclusion list and starts translation before the tree exists, and clears the list again
 * afterwards. The helper widgets at the top give the exclusions something to match: a property
 * that holds an identifier, and a class with a class derived from it.
 */
#include "TranslateWidgets.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "Translation.h"
#include "TranslationTestEnv.h"

namespace kelmoria::test_widgets {

// A data-bound edit: the field name is an identifier, its text a user text.
class TDataFieldEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(QString dataField READ dataField WRITE setDataField)

 public:
  using QLineEdit::QLineEdit;
  QString dataField() const { return dataField_; }
  void setDataField(const QString& f) { dataField_ = f; }

 private:
  QString dataField_;
};

// Stands for a class excluded altogether; the subclass shows that the
// exclusion reaches derived classes.
class TBrowserPanel : public QFrame {
  Q_OBJECT
 public:
  using QFrame::QFrame;
};
// Needs its own Q_OBJECT: without it the meta-object would still report TBrowserPanel, and the
// test could not tell whether the exclusion reaches derived classes.
class TReportBrowserPanel : public TBrowserPanel {
  Q_OBJECT
 public:
  using TBrowserPanel::TBrowserPanel;
};

namespace {

class TranslateWidgets : public testing::TranslationFixture {
 protected:
  void SetUp() override {
    TranslationFixture::SetUp();
    // Clearing comes before the rules are added, since a later clear would drop them.
    ClearTranslationExclusions();
    InstallDefaultTranslationExclusions();
    // The name is given without the namespace, although className() of this type includes it.
    TP_GlobalIgnoreClass("TBrowserPanel");
    TP_GlobalIgnoreClassProperty("TDataFieldEdit", "DataField");
    StartTranslation("LANG", "en_US.UTF-8");
  }
  void TearDown() override {
    ClearTranslationExclusions();
    TranslationFixture::TearDown();
  }
};

TEST_F(TranslateWidgets, TranslatesTheTreeOnceExceptExcludedAndTechnicalTexts) {
  QWidget form;
  form.setWindowTitle("Kalkulation");
  auto* label = new QLabel("Grundpreis", &form);
  label->setToolTip("Listenpreis");
  // The same word becomes "Error" as a status tip below, so an unchanged object name proves that
  // it was skipped, not merely missing from the catalogue.
  label->setObjectName("Fehler");
  auto* empty = new QLabel(&form);
  auto* button = new QPushButton("Artikel einfügen", &form);
  button->setStatusTip("Fehler");

  // an action owned elsewhere, reached only through the widget's actions
  QObject actionOwner;
  auto* action = new QAction("Titel einfügen", &actionOwner);
  action->setWhatsThis("Kundenlager");
  // addAction on a widget takes no ownership: actionOwner, declared after form, deletes the action
  // before the form goes.
  form.addAction(action);

  auto* combo = new QComboBox(&form);
  combo->addItems({"Liste", "Aufpreis", ""});
  combo->setPlaceholderText("Alle");
  auto* tabs = new QTabWidget(&form);
  tabs->addTab(new QWidget, "Kalkulation");
  auto* list = new QListWidget(&form);
  list->addItem("Unbekannt");
  auto* tree = new QTreeWidget(&form);
  tree->setHeaderLabels({"Gesamtpreis", "Listenpreis"});
  auto* menu = new QMenu("Zwischensumme", &form);
  QAction* memo = menu->addAction("Memo einfügen");

  auto* field = new TDataFieldEdit(&form);
  field->setText("Fehler");
  field->setDataField("Titel");
  // Its own tool tip must stay, yet the label inside it must be translated: an exclusion covers
  // the widget, not its children.
  auto* panel = new TReportBrowserPanel(&form);
  panel->setToolTip("Fehler");
  auto* inner = new QLabel("Unbekannt", panel);

  TranslateComponent(&form);

  struct Case {
    const char* what;
    QString actual;
    const char* expected;
  };
  // The texts are copied while this table is built, so it has to stay below TranslateComponent.
  const std::vector<Case> cases = {
      {"window title", form.windowTitle(), "Calculation"},
      {"label", label->text(), "Base price"},
      {"label tool tip", label->toolTip(), "List price"},
      {"object name", label->objectName(), "Fehler"},
      {"empty label", empty->text(), ""},
      {"button", button->text(), "Insert article"},
      {"button status tip", button->statusTip(), "Error"},
      {"action", action->text(), "Insert title"},
      {"action what's this", action->whatsThis(), "Customer stock"},
      {"combo item", combo->itemText(0), "List"},
      {"combo item", combo->itemText(1), "Surcharge"},
      {"empty combo item", combo->itemText(2), ""},
      {"combo placeholder", combo->placeholderText(), "All"},
      {"tab", tabs->tabText(0), "Calculation"},
      {"list item", list->item(0)->text(), "Unknown"},
      {"tree header", tree->headerItem()->text(0), "Total price"},
      {"tree header", tree->headerItem()->text(1), "List price"},
      {"menu title", menu->title(), "Subtotal"},
      {"menu action", memo->text(), "Insert memo"},
      {"edit text", field->text(), "Error"},
      {"excluded property", field->dataField(), "Titel"},
      {"excluded class", panel->toolTip(), "Fehler"},
      {"child of an excluded class", inner->text(), "Unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual.toStdString(), c.expected) << c.what;
}

}  // namespace
}  // namespace kelmoria::test_widgets

#include "TranslateWidgetsTest.moc"
