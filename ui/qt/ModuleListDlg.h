#pragma once
// "Upgrade Document Info": the modules of the document as a check list, the
// document's date and version, and how many modules are checked. With a fixed
// selection every module is checked and nothing can be changed, so OK
// confirms the whole document.
#include <cstdint>
#include <vector>

#include <QDialog>

#include "DialogBuilder.h"
#include "SessionView.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace velmo {

class Presenter;

class CModuleListDlg final : public QDialog {
  Q_OBJECT

 public:
  // The request (its module table included) must outlive the dialog.
  CModuleListDlg(QWidget* parent, const ModuleListRequest& request, Presenter& presenter);

  // The checked modules' indices in table order, as collected by the last OK.
  const std::vector<std::uint8_t>& Chosen() const { return chosen_; }

  QListWidget* ModuleList() const { return list_; }
  QWidget* Item(int id) const { return controls_.Item(id); }

 public slots:
  void accept() override;  // OK: refused while no module is checked

 private:
  void OnInitDialog();
  void OnAll();
  void OnCheckChanged(QListWidgetItem* item);
  void SetCheckedCount(std::size_t count);
  std::vector<std::uint8_t> CollectChecked() const;

  const ModuleListRequest& request_;
  Presenter& presenter_;
  BuiltControls controls_;
  QListWidget* list_ = nullptr;
  std::vector<std::uint8_t> chosen_;
};

}  // namespace velmo
