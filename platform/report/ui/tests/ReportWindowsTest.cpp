// The preview and the template editor, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "ReportEditor.h"
#include "ReportPreview.h"
#include "ReportTestSupport.h"
#include "TestEnvironment.h"

namespace kelmoria::report {
namespace {

using namespace testsupport;

// Seven people per town give three pages: a town takes 8 + 7 * 6 + 7 = 57 mm of the 64 mm between
// page header and footer, so the next town's 8 mm header no longer fits. On the third page the 7
// mm total fills the rest exactly.
TEST(ReportPreviewWindow, NavigatesAndZoomsThePages) {
  auto t = ParseTemplate(GroupedTemplate, "Kundenliste");
  auto data = Customers();
  TReportEngine engine(t, {&data});
  TReportPreview preview(engine, "Kundenliste");
  ASSERT_EQ(preview.PageCount(), 3);
  int width = preview.PageImage().width();
  // 150 mm at 96 dpi are about 567 pixels; the tolerance allows for rounding.
  EXPECT_NEAR(width, 150 * 96 / 25.4, 2);
  // Indexes outside the report are held at the nearest page: 5 becomes 2, and -1 becomes 0.
  preview.ShowPage(5);
  EXPECT_EQ(preview.CurrentPage(), 2);
  preview.ShowPage(-1);
  EXPECT_EQ(preview.CurrentPage(), 0);
  preview.SetZoom(2.0);
  EXPECT_NEAR(preview.PageImage().width(), 2 * width, 2);
  preview.resize(900, 900);
  preview.grab().save((kelmoria::testing::TempDir() / "vorschau.png").string().c_str());
}

TEST(ReportEditorWindow, ChangesShowInThePreviewAndInTheTemplate) {
  auto t = ParseTemplate(GroupedTemplate, "Kundenliste");
  auto data = Customers(2);
  TReportEditor editor(t, {&data}, true);
  EXPECT_TRUE(editor.PreviewError().isEmpty()) << editor.PreviewError().toStdString();
  QImage before = editor.PreviewImage();
  // page header, its element "Kopf"
  editor.Select(0, 0);
  ASSERT_NE(editor.CurrentElement(), nullptr);
  EXPECT_EQ(editor.CurrentElement()->Name, "Kopf");
  // Setting a line edit's text does not apply it, so ApplyForm is called below, as leaving the
  // field would do.
  editor.Content->setText("Neuer Kopf");
  editor.X->setValue(30);
  editor.ApplyForm();
  EXPECT_EQ(editor.Template().PageHeader->Elements[0].Text, "Neuer Kopf");
  EXPECT_EQ(editor.Template().PageHeader->Elements[0].X, 30);
  EXPECT_NE(editor.PreviewImage(), before);

  // a field naming a field the data lack: the message, no crash
  editor.AddElement(TElementKind::Field);
  // Goes to the new element, because AddElement selects what it adds.
  editor.Field->setCurrentText("Gibt es nicht");
  editor.ApplyForm();
  EXPECT_TRUE(editor.PreviewError().contains("Gibt es nicht")) << editor.PreviewError().toStdString();
  // Removes the faulty field, so the next preview run succeeds and clears the message; the header
  // is left with its one original element.
  editor.DeleteElement();
  EXPECT_TRUE(editor.PreviewError().isEmpty());
  EXPECT_EQ(editor.Template().PageHeader->Elements.size(), 1u);

  TReportEditor readOnly(t, {&data}, false);
  EXPECT_FALSE(readOnly.SaveButton->isEnabled());
  editor.grab().save((kelmoria::testing::TempDir() / "editor.png").string().c_str());
}

// On a small screen (the offscreen platform's is 800 x 600) the whole editor,
// its buttons included, stays within the screen's free area.
TEST(ReportEditorWindow, FitsTheScreen) {
  auto t = ParseTemplate(GroupedTemplate, "Kundenliste");
  auto data = Customers(2);
  TReportEditor editor(t, {&data}, true);
  editor.show();
  // Lets the pending show and layout events run, so that the geometry read below is the final one.
  QApplication::processEvents();
  const QRect free = editor.screen()->availableGeometry();
  EXPECT_TRUE(free.contains(editor.frameGeometry())) << free.width() << "x" << free.height() << " holds no "
                                                     << editor.frameGeometry().width() << "x"
                                                     << editor.frameGeometry().height();
  // The button sits inside nested layouts, so its corner is mapped to the dialog's coordinates
  // before the two are compared.
  const QRect save(editor.SaveButton->mapTo(&editor, QPoint()), editor.SaveButton->size());
  EXPECT_TRUE(editor.rect().contains(save));
  EXPECT_TRUE(editor.SaveButton->isVisible());
}

}  // namespace
}  // namespace kelmoria::report
