#pragma once
// The questions and windows of the document modules answered by real
// windows: message boxes, the input box, the article selection and editor,
// the text modules and the rich-text editor, "Faktura zuweisen".

#include <QPointer>
#include <QWidget>

#include "UnitVorgangTypes.h"

namespace kelmoria {

class TDMMain;

// The rich-text editor on a text, modally; the edited text on OK.
std::optional<std::string> RichTextBearbeiten(QWidget* parent, const std::string& text, const QString& caption = {});

class TVorgangDialogsUI : public TVorgangDialogs {
 public:
  TVorgangDialogsUI(TDMMain& dm, QWidget* owner) : dm_(dm), owner_(owner) {}
  bool Confirm(const std::string& text) override;
  bool ConfirmYesNoAbort(const std::string& text) override;
  bool WarnYesNo(const std::string& text) override;
  void Information(const std::string& text) override;
  void Error(const std::string& text) override;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  std::string ArtikelAuswahl() override;
  std::string ArtikelBearbeiten(const std::string& artikelID, const std::string& parentID,
                                db::TTransaction& transaction) override;
  std::optional<std::string> Textbaustein() override;
  std::string TextbausteinAuswahl() override;
  std::optional<std::string> TextBearbeiten(const std::string& text) override;
  std::optional<std::size_t> FakturaZuweisen(const std::vector<TFakturaKandidat>& lines) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  bool TexturenSpeichern() override;
  IFrameqvoPlanung* Planung = nullptr;

 private:
  TDMMain& dm_;
  QPointer<QWidget> owner_;
};

}  // namespace kelmoria
