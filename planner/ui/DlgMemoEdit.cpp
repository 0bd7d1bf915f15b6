/*
 * Asks for a multi-line text and a font family, showing the text in the chosen font. The caller
 * may preset the font with SetFontName, runs the dialog and then reads Lines and FontName.
 */
#include "DlgMemoEdit.h"

#include <QFontComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "IconTheme.h"
#include "TranslateWidgets.h"

namespace kelmoria {

TMemoEditPopUp::TMemoEditPopUp(QWidget* Owner) : QDialog(Owner) {
  setObjectName("MemoEditPopUp");
  setWindowTitle("Textfenster");
  resize(360, 220);
  auto* layout = new QVBoxLayout(this);
  JvFontComboBox1 = new QFontComboBox(this);
  JvFontComboBox1->setObjectName("JvFontComboBox1");
  layout->addWidget(JvFontComboBox1);
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName("Memo");
  layout->addWidget(Memo, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  Btn_OK = new QPushButton("OK", this);
  Btn_OK->setObjectName("Btn_OK");
  Btn_Cancel = new QPushButton("Abbrechen", this);
  Btn_Cancel->setObjectName("Btn_Cancel");
  bottom->addWidget(Btn_OK);
  bottom->addWidget(Btn_Cancel);
  layout->addLayout(bottom);
  connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Only the family is taken over; the memo keeps its own size and style.
  connect(JvFontComboBox1, &QFontComboBox::currentFontChanged, this, [this](const QFont& F) {
    QFont f = Memo->font();
    f.setFamily(F.family());
    Memo->setFont(f);
  });
  TranslateComponent(this);
  Btn_OK->setIcon(ThemeIcon({"dialog-ok-apply", "dialog-ok"}));
  Btn_Cancel->setIcon(ThemeIcon({"dialog-cancel"}));
  Memo->setFocus();
}

void TMemoEditPopUp::SetFontName(const std::string& Name) {
  JvFontComboBox1->setCurrentFont(QFont(QString::fromStdString(Name)));
  // The memo is set directly as well, because the box sends no signal when its font does not
  // change.
  QFont f = Memo->font();
  f.setFamily(QString::fromStdString(Name));
  Memo->setFont(f);
}

std::string TMemoEditPopUp::FontName() const { return JvFontComboBox1->currentFont().family().toStdString(); }

std::vector<std::string> TMemoEditPopUp::Lines() const {
  std::vector<std::string> out;
  // Empty lines are kept: "a", a blank line and "b" give three entries, and an empty memo gives
  // one empty string.
  for (const QString& l : Memo->toPlainText().split('\n')) out.push_back(l.toStdString());
  return out;
}

}  // namespace kelmoria
