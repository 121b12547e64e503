// The module list: fixed and free selection, ALL, the count, the previous
// choice, the refused OK and Cancel, driven by clicks on the offscreen platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>

#include "ModuleListChooser.h"
#include "ModuleListDlg.h"
#include "SessionControl.h"
#include "RecordingPresenter.h"
#include "Texts.h"

namespace velmo {
namespace {

using test::RecordingPresenter;

std::vector<ModuleEntry> Modules(int count) {
  std::vector<ModuleEntry> modules(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) modules[static_cast<std::size_t>(i)].name = "Module " + std::to_string(i);
  return modules;
}

using Indices = std::vector<std::uint8_t>;

class ModuleListDlgTest : public ::testing::Test {
 protected:
  // Builds and shows the dialog without a modal loop, so the test clicks it directly.
  CModuleListDlg& Open(bool freeSelection, Indices previous) {
    request_.modules = &modules_;
    request_.date = "2009-03-18";
    request_.version = "V12.30";
    request_.freeSelection = freeSelection;
    request_.checked = SessionControl::DefaultChoice(modules_.size(), freeSelection, previous);
    dialog_ = std::make_unique<CModuleListDlg>(nullptr, request_, presenter_);
    dialog_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
    return *dialog_;
  }

  QString Text(int id) const { return qobject_cast<QLabel*>(dialog_->Item(id))->text(); }
  QString Count() const { return Text(ids::kSelectedCount); }
  void Click(int id) { QTest::mouseClick(dialog_->Item(id), Qt::LeftButton); }

  Indices Checked() const {
    Indices checked;
    QListWidget* list = dialog_->ModuleList();
    for (int i = 0; i < list->count(); ++i) {
      if (list->item(i)->checkState() == Qt::Checked) checked.push_back(static_cast<std::uint8_t>(i));
    }
    return checked;
  }

  // A click on the check box drawn before the module's name, where the operator clicks.
  void ClickCheck(int row) {
    QListWidget* list = dialog_->ModuleList();
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualItemRect(item);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item->text();
    const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
  }

  std::vector<ModuleEntry> modules_ = Modules(5);
  ModuleListRequest request_;
  RecordingPresenter presenter_;
  std::unique_ptr<CModuleListDlg> dialog_;
};

TEST_F(ModuleListDlgTest, ShowsTheTemplateTextsTheDocumentAndEveryModuleInTableOrder) {
  CModuleListDlg& dialog = Open(true, {});
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Upgrade Document Info"));
  EXPECT_EQ(Text(ids::kDateField), QStringLiteral("2009-03-18"));
  EXPECT_EQ(Text(ids::kVersionField), QStringLiteral("V12.30"));
  EXPECT_EQ(qobject_cast<QPushButton*>(dialog.Item(ids::kOk))->text(), QStringLiteral("Ok(&O)"));
  ASSERT_EQ(dialog.ModuleList()->count(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(dialog.ModuleList()->item(i)->text(), QStringLiteral("Module %1").arg(i));
  // The list sits between the version line and the hint below it.
  const QRect list = dialog.ModuleList()->geometry();
  EXPECT_GT(list.top(), dialog.Item(ids::kVersionField)->geometry().bottom());
  EXPECT_LT(list.bottom(), dialog.Item(ids::kSelectedCount)->geometry().top());
  EXPECT_LE(list.right(), dialog.width());
}

TEST_F(ModuleListDlgTest, AGb18030ModuleNameIsShownDecoded) {
  modules_[0].name = "\xC4\xA3\xBF\xE9";  // "模块" in GB18030
  CModuleListDlg& dialog = Open(true, {});
  EXPECT_EQ(dialog.ModuleList()->item(0)->text(), QString::fromUtf8("模块"));
}

TEST_F(ModuleListDlgTest, AFixedSelectionChecksEveryModuleAndCannotBeChanged) {
  // Even a previous choice does not narrow a fixed selection.
  CModuleListDlg& dialog = Open(false, {1});
  EXPECT_EQ(Checked(), (Indices{0, 1, 2, 3, 4}));
  EXPECT_EQ(Count(), QStringLiteral("5"));
  EXPECT_FALSE(dialog.Item(ids::kAll)->isEnabled());

  ClickCheck(2);
  EXPECT_EQ(Checked(), (Indices{0, 1, 2, 3, 4}));

  Click(ids::kOk);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Chosen(), (Indices{0, 1, 2, 3, 4}));
}

// WCAG's contrast ratio of two colours.
double Contrast(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double lighter = std::max(luminance(a), luminance(b)), darker = std::min(luminance(a), luminance(b));
  return (lighter + 0.05) / (darker + 0.05);
}

// The technician confirms a list he can read: a module's name, fixed or free,
// is drawn at a contrast of at least 4.5:1 against the list's background.
TEST_F(ModuleListDlgTest, ModuleNamesReadAtNormalContrastFixedOrFree) {
  for (const bool freeSelection : {false, true}) {
    SCOPED_TRACE(freeSelection ? "free" : "fixed");
    CModuleListDlg& dialog = Open(freeSelection, {});
    QListWidget* list = dialog.ModuleList();
    QCoreApplication::processEvents();  // the list lays its items out on the next turn of the loop
    const QImage picture = list->viewport()->grab().toImage();
    const QRect row = list->visualItemRect(list->item(0));
    const QColor background = list->palette().color(QPalette::Base);
    // The text is the part of the row farthest from the background; the check box, a row high, sits at its left.
    double strongest = 1.0;
    for (int y = row.top(); y <= row.bottom(); ++y) {
      for (int x = row.left() + 2 * row.height(); x <= row.right(); ++x) {
        strongest = std::max(strongest, Contrast(picture.pixelColor(x, y), background));
      }
    }
    EXPECT_GE(strongest, 4.5);
  }
}

TEST_F(ModuleListDlgTest, AFreeSelectionCountsEveryCheckAsItHappens) {
  CModuleListDlg& dialog = Open(true, {0, 1, 2, 3, 4});
  EXPECT_TRUE(dialog.Item(ids::kAll)->isEnabled());
  EXPECT_EQ(Count(), QStringLiteral("5"));

  ClickCheck(4);
  EXPECT_EQ(Count(), QStringLiteral("4"));
  ClickCheck(0);
  EXPECT_EQ(Count(), QStringLiteral("3"));
  ClickCheck(4);
  EXPECT_EQ(Count(), QStringLiteral("4"));
  EXPECT_EQ(Checked(), (Indices{1, 2, 3, 4}));
}

TEST_F(ModuleListDlgTest, AFreeSelectionShowsThePreviousChoice) {
  struct Case {
    Indices previous;
    Indices checked;
    const char* count;
  };
  const Case cases[] = {
      {{1, 3}, {1, 3}, "2"},
      {{}, {0, 1, 2, 3, 4}, "5"},  // nothing recorded: every module
      {{2, 9}, {2}, "1"},          // an index beyond the table is not a module
  };
  for (const Case& c : cases) {
    Open(true, c.previous);
    EXPECT_EQ(Checked(), c.checked);
    EXPECT_EQ(Count(), QString::fromLatin1(c.count));
  }
}

TEST_F(ModuleListDlgTest, AllChecksEveryModule) {
  CModuleListDlg& dialog = Open(true, {3});
  Click(ids::kAll);
  EXPECT_EQ(Checked(), (Indices{0, 1, 2, 3, 4}));
  EXPECT_EQ(Count(), QStringLiteral("5"));
  Click(ids::kOk);
  EXPECT_EQ(dialog.Chosen(), (Indices{0, 1, 2, 3, 4}));
}

TEST_F(ModuleListDlgTest, OkWithNothingCheckedIsRefusedAndTheDialogStays) {
  CModuleListDlg& dialog = Open(true, {2});
  ClickCheck(2);
  EXPECT_EQ(Count(), QStringLiteral("0"));
  Click(ids::kOk);
  ASSERT_EQ(presenter_.messages.size(), 1u);
  EXPECT_EQ(presenter_.messages[0].caption, QString::fromUtf8(texts::kAppTitle.data(), texts::kAppTitle.size()));
  EXPECT_EQ(presenter_.messages[0].text, QStringLiteral("Select at least one module to upgrade!"));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.Chosen().empty());

  // Checked in the order 3, 1: the choice is still in table order.
  ClickCheck(3);
  ClickCheck(1);
  Click(ids::kOk);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.Chosen(), (Indices{1, 3}));
  EXPECT_EQ(presenter_.messages.size(), 1u);
}

TEST_F(ModuleListDlgTest, TheKeyboardAloneChoosesModules) {
  CModuleListDlg& dialog = Open(true, {0, 1, 2, 3, 4});
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  EXPECT_EQ(QApplication::focusWidget(), dialog.Item(ids::kOk));
  for (const int id : {ids::kCancel, ids::kAll}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog.Item(id));
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), dialog.ModuleList());

  dialog.ModuleList()->setCurrentRow(1);
  QTest::keyClick(dialog.ModuleList(), Qt::Key_Space);
  EXPECT_EQ(Count(), QStringLiteral("4"));
  QTest::keyClick(dialog.ModuleList(), Qt::Key_Return);  // the default button
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Chosen(), (Indices{0, 2, 3, 4}));
}

TEST_F(ModuleListDlgTest, CancelAndEscapeCollectNothing) {
  for (const bool escape : {false, true}) {
    CModuleListDlg& dialog = Open(true, {1});
    Click(ids::kAll);
    if (escape) {
      QTest::keyClick(&dialog, Qt::Key_Escape);
    } else {
      Click(ids::kCancel);
    }
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.Chosen().empty());
  }
}

// The chooser runs the dialog modally; the modal loop is answered from inside it.
class ModuleListChooserTest : public ::testing::Test {
 protected:
  bool ChooseAnswering(const std::function<void(CModuleListDlg&)>& answer, Indices& chosen) {
    bool answered = false;
    QTimer poll;
    poll.setInterval(10);  // a zero interval would spin while the dialog opens
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<CModuleListDlg*>(QApplication::activeModalWidget());
      if (dialog == nullptr || answered) return;
      answered = true;
      poll.stop();
      answer(*dialog);
    });
    poll.start();
    ModuleListChooser chooser(presenter_);
    return chooser.Choose(nullptr, request_, chosen);
  }

  std::vector<ModuleEntry> modules_ = Modules(3);
  ModuleListRequest request_{&modules_, "d", "v", true, {true, false, true}};
  RecordingPresenter presenter_;
};

TEST_F(ModuleListChooserTest, OkHandsBackTheCheckedModules) {
  Indices chosen;
  EXPECT_TRUE(ChooseAnswering([](CModuleListDlg& d) { QTest::mouseClick(d.Item(ids::kOk), Qt::LeftButton); }, chosen));
  EXPECT_EQ(chosen, (Indices{0, 2}));
}

TEST_F(ModuleListChooserTest, CancelLeavesTheChoiceUntouched) {
  Indices chosen{7};
  EXPECT_FALSE(ChooseAnswering(
      [](CModuleListDlg& d) {
        QTest::mouseClick(d.Item(ids::kAll), Qt::LeftButton);
        QTest::mouseClick(d.Item(ids::kCancel), Qt::LeftButton);
      },
      chosen));
  EXPECT_EQ(chosen, (Indices{7}));
}

}  // namespace
}  // namespace velmo

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
