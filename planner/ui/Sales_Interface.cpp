#include "Sales_Interface.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

#include "GLBlockPool.h"
#include "GLSceneManager.h"
#include "PlannerMainWindow.h"
#include "QtText.h"
#include "SceneDocuments.h"

namespace kelmoria {

TSalesInterface::TSalesInterface(QWidget* Parent) : window_(new TForm_Main(&messages_)) {
  window_->setWindowFlags(Qt::FramelessWindowHint);
  if (Parent) {
    window_->setParent(Parent, Qt::Widget | Qt::FramelessWindowHint);
    auto* layout = Parent->layout() ? Parent->layout() : new QVBoxLayout(Parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(window_);
  } else {
    // Headless: only for loading a planning and copying out of it.
    window_->setFixedSize(1, 1);
  }
  window_->show();
  // No preview viewer of blocks in this planner yet: the control's draw
  // requests then draw nothing and its pictures are blank.
  TArtivonClientSlots hooks;
  hooks.ShowMessage = [w = window_](const std::string& Text) {
    if (w) w->ShowError(QString::fromStdString(Text));
  };
  artivon_ = std::make_unique<TArtivonClient>(window_->SceneManager(), std::move(hooks));
}

TSalesInterface::~TSalesInterface() {
  artivon_.reset();
  delete window_.data();
}

void TSalesInterface::SetFileActionsEnabled(bool Enabled) {
  for (const char* name : {"DateiNeu", "DateiOeffnen"})
    if (QAction* a = window_->Action(name)) {
      a->setVisible(Enabled);
      a->setEnabled(Enabled);
    }
  if (QAction* a = window_->Action("SaveSceneAs")) a->setEnabled(Enabled);
  for (QMenu* m : window_->findChildren<QMenu*>())
    if (m->title() == T("Neu öffnen")) m->menuAction()->setVisible(Enabled);
}

void TSalesInterface::SetActivePage(int Index) { window_->SetPage(Index, true); }

bool TSalesInterface::LoadSceneStream(TMemoryStream& Stream) {
  auto& settings = window_->SceneSettings();
  settings.GraphicsCardName = GraphicsCardName;
  const bool loaded = kelmoria::LoadSceneStream(window_->SceneManager(), Stream, settings, message_);
  Stream.Clear();
  if (loaded) window_->SetPage(0, true);
  return loaded;
}

bool TSalesInterface::LoadqvoSceneStream(TMemoryStream& Stream) {
  if (Stream.Size() == 0) return false;
  Stream.SetPosition(0);
  if (!window_->SceneManager().LoadLegacyScene(Stream)) return false;
  window_->SetPage(0, true);
  return true;
}

bool TSalesInterface::SaveSceneStream(std::unique_ptr<TMemoryStream>& Stream, bool SaveTextures) {
  auto written = std::make_unique<TMemoryStream>();
  try {
    kelmoria::SaveSceneStream(window_->SceneManager(), window_->SceneSettings(), SaveTextures, *written);
  } catch (const std::exception& e) {
    message_ = e.what();
    return false;
  }
  written->SetPosition(0);
  Stream = std::move(written);
  return true;
}

bool TSalesInterface::LoadFromBlockStream(TStream* Stream, TIDs& OldIDs, TIDs& NewIDs, bool Interactive) {
  return kelmoria::LoadFromBlockStream(window_->SceneManager(), Stream, OldIDs, NewIDs, Interactive, message_);
}

bool TSalesInterface::SaveToBlockStream(bool SaveTextures, TStream* Stream, const TIDs& IDs, bool Interactive) {
  return kelmoria::SaveToBlockStream(window_->SceneManager(), SaveTextures, Stream, IDs, Interactive);
}

bool TSalesInterface::DeleteObject(int ID) { return window_->SceneManager().DeleteObjectByID(ID); }

bool TSalesInterface::ObjectExists(int ID) const { return ID != 0 && window_->SceneManager().FindObjectByID(ID); }

bool TSalesInterface::SetObjectText(int ID, const std::string& Text) { return window_->SceneManager().SetObjectText(ID, Text); }

int TSalesInterface::GetGraphicsTextIndex() const { return window_->SceneSettings().GraphicsTextIndex.value_or(0); }

void TSalesInterface::ClearUnusedBlocks() { window_->SceneManager().BlockPool->RemoveUnusedBlocks(); }

bool TSalesInterface::IsModified() const { return window_->Undo().Modified; }

}  // namespace kelmoria
