/*
 * Answers the questions of the document modules with modal windows on top of the owner widget. The
 * answers are reduced to plain values, so the modules need no knowledge of widgets: a cancelled
 * window yields false, an empty string or no value. The owner is held in a QPointer and becomes
 * null when that widget is deleted, so the windows then open without a parent.
 */
#include "UnitVorgangDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QBuffer>
#include <QInputDialog>

#include "DlgXMLSaveOptions.h"
#include "Translation.h"
#include "UnitArtikelEdit.h"
#include "UnitArtikelliste.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitFakturaZuweisen.h"
#include "UnitFormText.h"
#include "UnitRichEdit.h"
#include "QtText.h"
#include "SalesMasterdataSlots.h"
#include "SalesMasterdataUiSlots.h"

namespace kelmoria {

namespace {
}  // namespace

bool TVorgangDialogsUI::Confirm(const std::string& text) {
  return MessageDlg(Q(text), TMsgDlgType::mtConfirmation, mbYes | mbNo, owner_) == mrYes;
}

bool TVorgangDialogsUI::ConfirmYesNoAbort(const std::string& text) {
  // No and Abort both come back as false; a caller that must tell them apart cannot use this
  // method.
  return MessageDlg(Q(text), TMsgDlgType::mtConfirmation, mbYes | mbNo | mbAbort, owner_) == mrYes;
}

bool TVorgangDialogsUI::WarnYesNo(const std::string& text) {
  return MessageDlg(Q(text), TMsgDlgType::mtWarning, mbYes | mbNo, owner_) == mrYes;
}

void TVorgangDialogsUI::Information(const std::string& text) {
  MessageDlg(Q(text), TMsgDlgType::mtInformation, mbOK, owner_);
}

void TVorgangDialogsUI::Error(const std::string& text) { MessageDlg(Q(text), TMsgDlgType::mtError, mbOK, owner_); }

bool TVorgangDialogsUI::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  bool ok = false;
  const QString v = QInputDialog::getText(owner_, Q(caption), Q(prompt), QLineEdit::Normal, Q(value), &ok);
  // On cancel the caller's value keeps its old content.
  if (ok) value = v.toStdString();
  return ok;
}

std::string TVorgangDialogsUI::ArtikelAuswahl() { return kelmoria::ArtikelAuswahl(dm_, false, owner_).str(); }

std::string TVorgangDialogsUI::ArtikelBearbeiten(const std::string& artikelID, const std::string& parentID,
                                                 db::TTransaction& transaction) {
  // The editor works in the caller's transaction, so its changes stand or fall with the document.
  // A registered RunDialog takes the place of exec, and anything but OK returns an empty ID.
  TFormArtikelEdit form(dm_, owner_);
  form.Init(artikelID, parentID, "", Planung, &transaction, true, false);
  const int r = SalesMasterdataUiSlots().ArtikelEdit.RunDialog ? SalesMasterdataUiSlots().ArtikelEdit.RunDialog(&form) : form.exec();
  if (r != mrOk) return {};
  return form.GetArtikelID().str();
}

std::optional<std::string> TVorgangDialogsUI::Textbaustein() {
  TFormText f(dm_, owner_);
  // No value means that no text module was chosen, which differs from a chosen module whose text
  // is empty.
  if (f.exec() != QDialog::Accepted || f.GetTextID().empty()) return std::nullopt;
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  f.SaveTextToStream(&buffer);
  return buffer.data().toStdString();
}

std::string TVorgangDialogsUI::TextbausteinAuswahl() {
  TFormText f(dm_, owner_);
  if (f.exec() != QDialog::Accepted) return {};
  return f.GetTextID().str();
}

std::optional<std::string> TVorgangDialogsUI::TextBearbeiten(const std::string& text) {
  return RichTextBearbeiten(owner_, text);
}

std::optional<std::string> RichTextBearbeiten(QWidget* parent, const std::string& text, const QString& caption) {
  TFormRichEdit f(parent);
  if (!caption.isEmpty()) f.setWindowTitle(caption);
  // QBuffer only points to this array, so the array has to live as long as the buffer that reads
  // it.
  QByteArray bytes = QByteArray::fromStdString(text);
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  f.LoadFromStream(&in);
  if (f.exec() != QDialog::Accepted) return std::nullopt;
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  f.SaveToStream(&out);
  return out.data().toStdString();
}

std::optional<std::size_t> TVorgangDialogsUI::FakturaZuweisen(const std::vector<TFakturaKandidat>& lines) {
  return ShowFakturaZuweisen(owner_, lines);
}

// Qt keeps override cursors on a stack: each call here needs one EndWaitCursor, or the wait cursor
// stays.
void TVorgangDialogsUI::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void TVorgangDialogsUI::EndWaitCursor() { QApplication::restoreOverrideCursor(); }

bool TVorgangDialogsUI::TexturenSpeichern() {
  // The dialog has no cancel: its box is the answer.
  TXMLSaveOptions options(owner_);
  options.exec();
  return options.Chk_Textures->isChecked();
}

}  // namespace kelmoria
