// Saving the planning and saving and loading blocks from the window's
// actions: the file dialog, "Speicheroptionen" for the textures, and the
// block folder of the settings object that the block dialogs start in and
// remember.
#include <QFileDialog>
#include <QFileInfo>
#include <QCheckBox>

#include "DlgXMLSaveOptions.h"
#include "GLSceneManager.h"
#include "NachrichtenManager.h"
#include "PlannerMainWindow.h"
#include "QtText.h"
#include "SceneDocuments.h"
#include "Streams.h"
#include "UnitConfig.h"

namespace kelmoria {

namespace {

QString BlockFolder() { return qvoConfig ? Q(qvoConfig->TempBlockDir()) : QString(); }

void RememberBlockFolder(const QString& File) {
  if (qvoConfig) qvoConfig->SetTempBlockDir(QFileInfo(File).absolutePath().toStdString());
}

}  // namespace

bool TForm_Main::AskTextures() {
  if (AskSaveTextures) return AskSaveTextures();
  // The dialog has no cancel: its box is the answer.
  TXMLSaveOptions options(this);
  options.exec();
  return options.Chk_Textures->isChecked();
}

QString TForm_Main::ChooseFileName(bool Save, const QString& Caption, const QString& Folder, const QString& Filter) {
  if (ChooseFile) return ChooseFile(Save, Caption, Folder, Filter);
  return Save ? QFileDialog::getSaveFileName(this, Caption, Folder, Filter)
              : QFileDialog::getOpenFileName(this, Caption, Folder, Filter);
}

void TForm_Main::SaveSceneAction(bool As) {
  if (messages_ && (As ? bool(messages_->OnSaveSceneAs) : bool(messages_->OnSaveScene)))
    return As ? messages_->OnSaveSceneAs(this) : messages_->OnSaveScene(this);
  QString f = As ? QString() : fileName_;
  if (f.isEmpty()) f = ChooseFileName(true, T("Planung speichern unter"), fileName_, "Vistrel (*.qvv)");
  if (f.isEmpty()) return;
  if (!f.endsWith(".qvv", Qt::CaseInsensitive)) f += ".qvv";
  SaveSceneFileAs(f, AskTextures());
}

void TForm_Main::SaveBlockAction() {
  const std::vector<int> ids = scene_->GetSelectedIDs();
  if (ids.empty()) return;
  const bool host = messages_ && messages_->OnSaveBlock;
  QString f = ChooseFileName(true, T("Block speichern"), BlockFolder(),
                             host ? QString("QVO-Sales Block (*.qvvsb)") : QString("Vistrel Block (*.qvvb)"));
  if (f.isEmpty()) return;
  RememberBlockFolder(f);
  if (QFileInfo(f).suffix().isEmpty()) f += host ? ".qvvsb" : ".qvvb";
  const bool textures = AskTextures();
  if (!host) {
    SaveBlockFileAs(f, ids, textures);
    return;
  }
  TMemoryStream stream;
  SaveToBlockStream(*scene_, textures, &stream, ids, false);
  // The stream lives for the call; the host copies what it keeps.
  messages_->OnSaveBlock(ids, f.toStdString(), &stream);
}

void TForm_Main::LoadBlockAction() {
  if (messages_ && messages_->OnLoadBlock) {
    const QString f = ChooseFileName(false, T("Block laden"), BlockFolder(),
                                     "QVO-Sales Block (*.qvvsb);;Kelmoria Block (*.qvb)");
    if (f.isEmpty()) return;
    RememberBlockFolder(f);
    messages_->OnLoadBlock(f.toStdString());
    return;
  }
  const QString f =
      ChooseFileName(false, T("Block laden"), BlockFolder(), "Vistrel Block (*.qvvb);;Kelmoria 4 Block (*.qvb)");
  if (f.isEmpty()) return;
  RememberBlockFolder(f);
  OpenBlockFile(f);
}

}  // namespace kelmoria
