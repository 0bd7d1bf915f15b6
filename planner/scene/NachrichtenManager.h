#pragma once
// The message manager: the actions and questions the planner hands to the
// program that embeds it. Every callback is empty after creation; the host
// sets the ones it serves and the planner calls only those that are set.

#include <functional>
#include <string>
#include <vector>

#include "Streams.h"

namespace kelmoria {

class TNachrichtenManager {
 public:
  using TIDs = std::vector<int>;
  using TNotify = std::function<void(void* Sender)>;

  TNotify OnSaveScene;
  TNotify OnSaveSceneAs;
  std::function<void(const TIDs& IDs, const std::string& FileName, TStream* Block)> OnSaveBlock;
  std::function<void(const std::string& FileName)> OnLoadBlock;
  TNotify OnInsertArticle;
  std::function<void(const TIDs& IDs)> OnDeleteObjects;
  std::function<bool(int ID)> OnHasSalesLines;
  std::function<void(int ID)> OnInvoiceProperties;
  std::function<void(const TIDs& IDs, TStream* Block)> OnCopyToClipboard;
  std::function<void(int TabIndex)> OnPageChanged;
  TNotify OnNewScene;
  std::function<void(const std::string& FileName)> OnLoadScene;
  TNotify OnClosePlanner;
  TNotify OnPasteFromClipboard;
  TNotify OnPaste;
  std::function<void(const TIDs& IDs)> OnCopyObjects;
  std::function<void(const TIDs& IDs)> OnDetachInvoicing;
  std::function<void(int ID)> OnAssignInvoicing;
  std::function<void(int Count)> OnShowSceneInfo;
  std::function<void(int ID)> OnCopyFeatures;
  std::function<void(const TIDs& IDs)> OnApplyFeatures;
  std::function<void(const TIDs& IDs, const TIDs& OldIDs)> OnObjectsDuplicated;
  TNotify OnObjectTextChanged;
  std::function<std::string()> OnGetPlanningName;
  std::function<std::string(const std::string& FieldName)> OnGetOwnAddressField;

  // The answers the planner uses when the host does not serve a question.
  bool HasSalesLines(int ID) const { return OnHasSalesLines ? OnHasSalesLines(ID) : false; }
  // Without a host: the program's file name without extension.
  std::string PlanningName() const;
  std::string OwnAddressField(const std::string& FieldName) const {
    return OnGetOwnAddressField ? OnGetOwnAddressField(FieldName) : std::string();
  }
  // Lets go of the host: every callback empty again.
  void Clear() { *this = TNachrichtenManager(); }
};

}  // namespace kelmoria
