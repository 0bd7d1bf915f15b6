/*
 * A compact tool window for a multi-line text and its font. Font changes reach the memo by two
 * ways: a choice in the box through JvFontComboBox1Change, a name from the program through
 * SetFontName, which silences the box meanwhile. FontName and Lines read the widgets, so they also
 * work after the window has closed.
 */
#include "DlgMemoEditPopup.h"

#include <QCompleter>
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
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  resize(224, 178);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName("Memo");
  Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Lines break only where the user breaks them, so what is seen matches what Lines returns.
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo->setTabChangesFocus(false);
  layout->addWidget(Memo, 1);
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(23);
  auto* bottom = new QHBoxLayout(Panel1);
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->setSpacing(1);
  JvFontComboBox1 = new QFontComboBox(Panel1);
  JvFontComboBox1->setObjectName("JvFontComboBox1");
  JvFontComboBox1->setFixedWidth(145);
  JvFontComboBox1->setFontFilters(QFontComboBox::ScalableFonts);
  JvFontComboBox1->setEditable(true);
  if (QCompleter* c = JvFontComboBox1->completer()) c->setCompletionMode(QCompleter::PopupCompletion);
  bottom->addWidget(JvFontComboBox1);
  bottom->addStretch();
  Btn_OK = new QPushButton(Panel1);
  Btn_OK->setObjectName("Btn_OK");
  Btn_OK->setFixedSize(22, 22);
  Btn_OK->setToolTip("OK");
  Btn_OK->setIcon(ThemeIcon({"dialog-ok-apply", "dialog-ok"}));
  Btn_Cancel = new QPushButton(Panel1);
  Btn_Cancel->setObjectName("Btn_Cancel");
  Btn_Cancel->setFixedSize(22, 22);
  Btn_Cancel->setToolTip("Abbrechen");
  Btn_Cancel->setIcon(ThemeIcon({"dialog-cancel"}));
  bottom->addWidget(Btn_OK);
  bottom->addWidget(Btn_Cancel);
  layout->addWidget(Panel1);
  connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(JvFontComboBox1, &QFontComboBox::currentFontChanged, this, [this] { JvFontComboBox1Change(); });
  TranslateComponent(this);
  SetFontName("Arial");
  // Centres the window over the owner's top-level window; without an owner the placement is left
  // to the system.
  if (Owner) move(Owner->window()->geometry().center() - rect().center());
}

void TMemoEditPopUp::SetFontName(const QString& Name) {
  QFont f = Memo->font();
  f.setFamily(Name);
  Memo->setFont(f);
  // Otherwise setCurrentFont could trigger JvFontComboBox1Change, which would replace the
  // requested family in the memo by the one the box settled on.
  const QSignalBlocker quiet(JvFontComboBox1);
  JvFontComboBox1->setCurrentFont(QFont(Name));
  // The name stays as given even where the machine lacks the font.
  JvFontComboBox1->setEditText(Name);
}

// Reads the box's text, not its current font, so a name the machine has no font for comes back
// unchanged.
QString TMemoEditPopUp::FontName() const { return JvFontComboBox1->currentText(); }

// An empty memo yields one empty string, not an empty list.
QStringList TMemoEditPopUp::Lines() const { return Memo->toPlainText().split('\n'); }

void TMemoEditPopUp::JvFontComboBox1Change() {
  QFont f = Memo->font();
  f.setFamily(JvFontComboBox1->currentFont().family());
  Memo->setFont(f);
}

}  // namespace kelmoria
