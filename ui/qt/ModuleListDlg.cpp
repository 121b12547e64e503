#include "ModuleListDlg.h"

#include <algorithm>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "DialogFont.h"
#include "DialogUnits.h"
#include "DisplayText.h"
#include "Presenter.h"
#include "QtText.h"
#include "Texts.h"

namespace velmo {

CModuleListDlg::CModuleListDlg(QWidget* parent, const ModuleListRequest& request, Presenter& presenter)
    : QDialog(parent), request_(request), presenter_(presenter) {
  // A caption without a close box: Cancel or Escape end the dialog.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  setFont(DialogFont());  // the template's dialog units follow this font
  const DialogUnits units(font());
  controls_ = DialogBuilder::Build(*this, ModuleListTemplate(), units);

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("moduleChecks"));
  list_->setGeometry(
      units.Rect(kModuleChecksRect.x, kModuleChecksRect.y, kModuleChecksRect.width, kModuleChecksRect.height));
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setSortingEnabled(false);  // item i is module i
  // Created after the template's controls, the list follows them in the tab order.
  QWidget::setTabOrder(Item(ids::kAll), list_);

  connect(qobject_cast<QPushButton*>(Item(ids::kOk)), &QPushButton::clicked, this, &CModuleListDlg::accept);
  connect(qobject_cast<QPushButton*>(Item(ids::kCancel)), &QPushButton::clicked, this, &CModuleListDlg::reject);
  connect(qobject_cast<QPushButton*>(Item(ids::kAll)), &QPushButton::clicked, this, &CModuleListDlg::OnAll);
  connect(list_, &QListWidget::itemChanged, this, &CModuleListDlg::OnCheckChanged);

  OnInitDialog();
  Item(ids::kOk)->setFocus();  // the first control that takes the focus, as a dialog starts
}

void CModuleListDlg::OnInitDialog() {
  qobject_cast<QLabel*>(Item(ids::kDateField))->setText(FromUtf8(request_.date));
  qobject_cast<QLabel*>(Item(ids::kVersionField))->setText(FromUtf8(request_.version));
  for (QWidget* field : {Item(ids::kDateField), Item(ids::kVersionField)}) {
    DialogBuilder::FitLabel(qobject_cast<QLabel*>(field));
  }

  const std::size_t moduleCount = request_.modules != nullptr ? request_.modules->size() : 0;
  std::vector<bool> checked = request_.checked;
  checked.resize(moduleCount, false);

  const QSignalBlocker blocker(list_);
  // A fixed choice is read as normal text: only its check marks cannot be changed.
  const Qt::ItemFlags flags = request_.freeSelection ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled;
  for (std::size_t i = 0; i < moduleCount; ++i) {
    auto* item = new QListWidgetItem(FromUtf8(DisplayText((*request_.modules)[i].name)), list_);
    item->setFlags(flags);
    item->setCheckState(checked[i] ? Qt::Checked : Qt::Unchecked);
  }
  Item(ids::kAll)->setEnabled(request_.freeSelection);
  SetCheckedCount(CollectChecked().size());
}

void CModuleListDlg::OnAll() {
  {
    const QSignalBlocker blocker(list_);
    for (int i = 0; i < list_->count(); ++i) list_->item(i)->setCheckState(Qt::Checked);
  }
  SetCheckedCount(static_cast<std::size_t>(list_->count()));
}

void CModuleListDlg::OnCheckChanged(QListWidgetItem* /*item*/) { SetCheckedCount(CollectChecked().size()); }

void CModuleListDlg::SetCheckedCount(std::size_t count) {
  auto* field = qobject_cast<QLabel*>(Item(ids::kSelectedCount));
  field->setText(QString::number(count));
  DialogBuilder::FitLabel(field);
}

std::vector<std::uint8_t> CModuleListDlg::CollectChecked() const {
  std::vector<std::uint8_t> checked;
  // One byte per index: the loader refuses documents with more modules than that.
  const int count = std::min(list_->count(), 256);
  for (int i = 0; i < count; ++i) {
    if (list_->item(i)->checkState() != Qt::Unchecked) checked.push_back(static_cast<std::uint8_t>(i));
  }
  return checked;
}

void CModuleListDlg::accept() {
  std::vector<std::uint8_t> checked = CollectChecked();
  SetCheckedCount(checked.size());
  if (checked.empty()) {
    presenter_.ShowMessage(this, FromUtf8(texts::kAppTitle), FromUtf8(texts::kSelectAtLeastOne));
    return;
  }
  chosen_ = std::move(checked);
  QDialog::accept();
}

}  // namespace velmo
