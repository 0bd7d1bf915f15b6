/*
 * Offers a search for articles by number or short text and keeps a history of successful searches.
 * Init ties the widget to a search node and loads the history stored under that node's name path;
 * until then Search does nothing. The button and the Enter key both lead to Search, which checks
 * the text, lets the node search and, on a hit, stores the text and rebuilds the list.
 */
#include "FrmOCDSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ArtivonXNodes.h"
#include "ArtivonXSearch.h"
#include "IconTheme.h"
#include "QtText.h"
#include "WaitCursor.h"

namespace kelmoria::configurator::artivonx {

TFormOCDSearch::TFormOCDSearch(QWidget* parent) : QWidget(parent) {
  setObjectName("FormOCDSearch");
  auto* group = new QGroupBox(T("Globale Artikelsuche"), this);
  auto* caption = new QLabel(T("Artikelnummer oder Artikelkurztext"), group);
  SearchText = new QComboBox(group);
  SearchText->setObjectName("SearchText");
  SearchText->setEditable(true);
  // Stops the combo box from adding typed text by itself; entries come only from the stored
  // history.
  SearchText->setInsertPolicy(QComboBox::NoInsert);
  SearchText->lineEdit()->setMaxLength(static_cast<int>(kMaxSearchTextLength));
  SearchButton = new QPushButton(T("Suche"), group);
  SearchButton->setObjectName("SearchButton");
  PartialSearch = new QCheckBox(T("partielle Suche"), group);
  PartialSearch->setObjectName("PartialSearch");
  PartialSearch->setChecked(true);
  auto* picture = new QLabel(group);
  picture->setPixmap(ThemeIcon({"dialog-information", "help-about"}).pixmap(32, 32));
  auto* explanation = new QLabel(
      T("Sucht in allen Artikeln des aktuellen Herstellers. Es wird in Artikelnummer und Artikelkurztext gesucht. Die "
        "Option partielle Suche erlaubt die Suche an beliebiger Stelle im Text. Ohne partielle Such muss die "
        "Übereinstimmung ab dem ersten Zeichen gegeben sein."),
      group);
  explanation->setWordWrap(true);

  auto* row = new QHBoxLayout;
  row->addWidget(SearchText, 1);
  row->addWidget(SearchButton);
  auto* info = new QHBoxLayout;
  info->addWidget(picture, 0, Qt::AlignTop);
  info->addWidget(explanation, 1);
  auto* inner = new QVBoxLayout(group);
  inner->addWidget(caption);
  inner->addLayout(row);
  inner->addWidget(PartialSearch);
  inner->addLayout(info);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(group);

  ShowError = [this](const QString& text) { QMessageBox::warning(this, T("Suche"), text); };
  connect(SearchText, &QComboBox::editTextChanged, this, [this] { UpdateButton(); });
  connect(SearchButton, &QPushButton::clicked, this, [this] { Search(); });
  // The key presses go to the inner line edit, not to the combo box, so the filter has to sit
  // there.
  SearchText->lineEdit()->installEventFilter(this);
  UpdateButton();
}

// Can be called again for another node; with a null node the list stays empty.
void TFormOCDSearch::Init(TOCDSearchNode* aOCDSearchNode, TOCD_CacheManager* aCache_ManagerOCD) {
  fOCDSearchNode = aOCDSearchNode;
  fCache_ManagerOCD = aCache_ManagerOCD;
  // clear also empties the edit field, so the typed text is saved here and put back after the
  // history is loaded.
  const QString text = SearchText->currentText();
  SearchText->clear();
  if (fOCDSearchNode)
    for (const auto& h : LoadSearchHistory(fOCDSearchNode->GetNamePath())) SearchText->addItem(Q(h));
  SearchText->setEditText(text);
  UpdateButton();
}

void TFormOCDSearch::UpdateButton() { SearchButton->setEnabled(!SearchText->currentText().isEmpty()); }

// Enter starts a search only when the button is enabled, but is consumed either way, so it reaches
// neither the combo box nor a default button of a surrounding dialog.
bool TFormOCDSearch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (SearchButton->isEnabled()) Search();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// True only if the node found something. An empty or rejected text, a missing node and an
// exception all give false; a rejected text and an exception also show a message.
bool TFormOCDSearch::Search() {
  if (!fOCDSearchNode) return false;
  const std::string text = SearchText->currentText().toStdString();
  if (text.empty()) return false;
  if (const std::string error = SearchTextError(text); !error.empty()) {
    ShowError(Q(error));
    return false;
  }
  bool found = false;
  try {
    TWaitCursor wait;
    // The checkbox decides the pattern, while the history keeps the text as typed.
    found = fOCDSearchNode->DoSearch(SearchPattern(text, PartialSearch->isChecked()));
    if (found) {
      const std::string path = fOCDSearchNode->GetNamePath();
      // The history is read again before the text is added, so the stored list is extended and not
      // the one shown.
      const std::vector<std::string> history = WithSearchText(LoadSearchHistory(path), text);
      StoreSearchHistory(path, history);
      // Without the block, clear would report an empty text and UpdateButton would disable the
      // button during the rebuild.
      const QSignalBlocker block(SearchText);
      SearchText->clear();
      for (const auto& h : history) SearchText->addItem(Q(h));
      SearchText->setCurrentIndex(0);
    }
  } catch (const std::exception& e) {
    // Also reached when storing the history fails, so the result is then false despite a hit.
    ShowError(Q(e.what()));
    return false;
  }
  return found;
}

}  // namespace kelmoria::configurator::artivonx
