// The main window without a session: start-up state, the template's layout,
// the instructions and settings files, the sliders and the end of the run.
#include <fstream>
#include <sstream>

#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "DialogTemplate.h"
#include "DialogUnits.h"
#include "Texts.h"
#include "WindowFixture.h"

namespace velmo::test {
namespace {

// Same conversion as in the session tests: exactly the view's bytes, read as UTF-8.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Reads the file in binary so the \r\n line ends survive for exact comparison; a missing file
// reads as empty.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Two listed ports with the second as default, so a fresh window should select index 1; typed
// paths count too.
PortChoices TwoPorts() {
  PortChoices ports;
  ports.entries = {{"/dev/ttyS0", "/dev/ttyS0  built-in"}, {"/dev/ttyUSB0", "/dev/ttyUSB0  FT232R USB UART"}};
  ports.defaultPath = "/dev/ttyUSB0";
  ports.typedPathsCount = true;
  return ports;
}

using WindowStartupTest = WindowFixture;

TEST_F(WindowStartupTest, FreshStartShowsEveryControlInItsInitialState) {
  Open(TwoPorts());
  EXPECT_EQ(window->windowTitle(), Q(texts::kAppTitle));
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(window->windowIcon().isNull());

  auto* com = W<QComboBox>(ids::kComList);
  EXPECT_EQ(com->count(), 2);
  EXPECT_EQ(com->currentIndex(), 1);
  EXPECT_EQ(window->PortPath(), "/dev/ttyUSB0");
  auto* operation = W<QComboBox>(ids::kOperationList);
  ASSERT_EQ(operation->count(), 3);
  EXPECT_EQ(operation->itemText(0), "Upgrade+Verify");
  EXPECT_EQ(operation->itemText(2), "Verify");
  EXPECT_EQ(operation->currentText(), "Upgrade");
  EXPECT_TRUE(W<QRadioButton>(ids::kNormalUpdate)->isChecked());
  EXPECT_FALSE(W<QRadioButton>(ids::kQuickUpdate)->isChecked());

  // README.TXT was written with \r\n in SetUp; the box must show plain \n line ends.
  EXPECT_EQ(W<QPlainTextEdit>(ids::kInstructions)->toPlainText(), "How to upgrade\nline two\n");
  // 180 and 20 are what the sliders show when the folder has no CONFIG.INI, as this test writes
  // none.
  EXPECT_EQ(W<QScrollBar>(ids::kCallSpeedSlider)->value(), 180);
  EXPECT_EQ(W<QScrollBar>(ids::kFrameSpeedSlider)->value(), 20);
  EXPECT_EQ(Text(ids::kCallSpeedNumber), "180");
  EXPECT_EQ(Text(ids::kFrameSpeedNumber), "20");
  EXPECT_EQ(Text(ids::kNoticeField), Q(texts::kNoticeStartup));
  // Checked on its own so that a trimmed notice fails even if the text constant were trimmed as
  // well.
  EXPECT_TRUE(Text(ids::kNoticeField).endsWith(' '));
  for (const int field : {ids::kStatusField, ids::kModuleField, ids::kPhaseField, ids::kPercentField}) {
    EXPECT_EQ(Text(field), "") << field;
  }
  EXPECT_EQ(W<QProgressBar>(ids::kProgressBar)->value(), 0);
  EXPECT_EQ(W<QProgressBar>(ids::kProgressBar)->maximum(), 100);
  EXPECT_EQ(Controls(), kIdle);
  EXPECT_EQ(window->focusWidget(), W(ids::kPathBox));
  EXPECT_TRUE(presenter.messages.empty());
  EXPECT_EQ(presenter.beeps, 0);
}

TEST_F(WindowStartupTest, ControlsStandWhereTheTemplatePutsThemInTabOrder) {
  Open();
  const DialogUnits units(window->font());
  const DialogTemplate& layout = MainWindowTemplate();
  // The window's size is the template's, converted from dialog units with the window's own font.
  EXPECT_EQ(window->size(), QSize(units.X(layout.width), units.Y(layout.height)));
  // Labels widen to their text and a closed drop-down is one line high;
  // every other addressed control keeps the template's rectangle.
  for (const ControlTemplate& control : layout.controls) {
    // Controls with id -1 have no address, and labels and drop-downs change size by design, so all
    // of them are skipped.
    if (control.id == -1 || control.kind == ControlKind::Label || control.kind == ControlKind::CenteredLabel ||
        control.kind == ControlKind::ComboBox) {
      continue;
    }
    QWidget* widget = W(control.id);
    // mapTo gives the position inside the window, so controls nested in other widgets are compared
    // in window coordinates.
    const QRect placed(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
    EXPECT_EQ(placed, units.Rect(control.x, control.y, control.width, control.height)) << control.id;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      EXPECT_EQ(button->text(), Q(control.text));
    }
  }
  EXPECT_TRUE(W<QPushButton>(ids::kStart)->isDefault());

  const std::vector<int> expected = {ids::kPathBox,       ids::kBrowse,          ids::kStart,
                                     ids::kStop,          ids::kCancel,          ids::kComList,
                                     ids::kOperationList, ids::kCallSpeedSlider, ids::kFrameSpeedSlider,
                                     ids::kInstructions,  ids::kNormalUpdate,    ids::kQuickUpdate};
  // The focus chain is walked from the path box, and each tab-focusable widget is credited to the
  // expected control it is or sits inside, with a repeat of the same id in a row counting once.
  std::vector<int> order;
  QWidget* widget = W(ids::kPathBox);
  do {
    if (widget->focusPolicy() & Qt::TabFocus) {
      for (const int id : expected) {
        QWidget* control = W(id);
        if ((control == widget || control->isAncestorOf(widget)) && (order.empty() || order.back() != id)) {
          order.push_back(id);
        }
      }
    }
    widget = widget->nextInFocusChain();
  } while (widget != W(ids::kPathBox) && order.size() < 2 * expected.size());
  EXPECT_EQ(order, expected);
}

TEST_F(WindowStartupTest, MissingInstructionsBeepAndShowTheErrorBoxAndTheReplacement) {
  std::filesystem::remove(dir / "README.TXT");
  Open();
  EXPECT_EQ(presenter.beeps, 1);
  ASSERT_EQ(presenter.messages.size(), 1u);
  EXPECT_EQ(presenter.messages[0].caption, "Error");
  // The error text is the full path followed directly by No Exit!, with no separator between them.
  EXPECT_EQ(presenter.messages[0].text, QString::fromStdString((dir / "README.TXT").string()) + "No Exit!");
  EXPECT_EQ(W<QPlainTextEdit>(ids::kInstructions)->toPlainText(), Q(texts::kInstructionsMissing));
  EXPECT_EQ(Controls(), kIdle);
}

TEST_F(WindowStartupTest, NoDefaultPortLeavesTheListWithoutSelection) {
  PortChoices ports = TwoPorts();
  ports.defaultPath.clear();
  Open(ports);
  // With no default, nothing is selected and the port path is empty until the operator types or
  // picks.
  EXPECT_EQ(W<QComboBox>(ids::kComList)->currentIndex(), -1);
  EXPECT_EQ(window->PortPath(), "");
  // A typed path counts; picking an entry counts as that entry's path.
  window->SetPortText("/tmp/scanner");
  EXPECT_EQ(window->PortPath(), "/tmp/scanner");
  W<QComboBox>(ids::kComList)->setCurrentIndex(0);
  EXPECT_EQ(window->PortPath(), "/dev/ttyS0");
}

TEST_F(WindowStartupTest, TypingAListedPortOpensThatPortNotItsLabel) {
  PortChoices ports = TwoPorts();
  ports.defaultPath.clear();
  Open(ports);
  auto* com = W<QComboBox>(ids::kComList);
  // The list completes what is typed to an entry's label, description included.
  window->activateWindow();
  com->setFocus();
  com->lineEdit()->clear();
  QTest::keyClicks(com->lineEdit(), "/dev/ttyUSB0");
  // However completion expands the text, the port path must be the entry's path alone.
  EXPECT_EQ(window->PortPath(), "/dev/ttyUSB0") << com->lineEdit()->text().toStdString();
  // An entry's whole label, typed while another entry is chosen, names that entry's port.
  com->setCurrentIndex(0);
  // Index 0 is chosen first so the label of entry 1 has to win over the current selection.
  com->setEditText("/dev/ttyUSB0  FT232R USB UART");
  EXPECT_EQ(window->PortPath(), "/dev/ttyUSB0");
}

TEST_F(WindowStartupTest, SettingsOutsideTheSliderRangesAreShownAndUsedWithinThem) {
  struct Case {
    std::string content;
    std::string call, frame;
  };
  // A leading space and trailing junk read as the number before them, so 250 and 7; values past
  // either top, even past int range, clamp to 300 and 200; -3 becomes 0, -500 the call minimum
  // 150, and 201 becomes 200.
  const Case cases[] = {
      {"Call speed factor: 250\r\nFrame speed factor:7x\r\n", "250", "7"},
      {"Call speed factor:2147483647\r\nFrame speed factor:2147483647\r\n", "300", "200"},
      {"Call speed factor:" + std::string(40, '9') + "\r\nFrame speed factor:-3\r\n", "300", "0"},
      {"Call speed factor:-500\r\nFrame speed factor:201\r\n", "150", "200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    WriteFile("CONFIG.INI", c.content);
    Open();
    EXPECT_EQ(Text(ids::kCallSpeedNumber), Q(c.call));
    EXPECT_EQ(Text(ids::kFrameSpeedNumber), Q(c.frame));
    // The factors the session reads must hold the clamped value, not the file's value.
    EXPECT_EQ(std::to_string(window->Speeds().callSpeedFactor.load()), c.call);
    EXPECT_EQ(std::to_string(window->Speeds().frameSpeedFactor.load()), c.frame);
    EXPECT_EQ(std::to_string(W<QScrollBar>(ids::kCallSpeedSlider)->value()), c.call);
  }
}

// One scroll action from a start value set through CONFIG.INI, with the value expected afterwards.
struct SliderCase {
  int slider;
  int from;
  QAbstractSlider::SliderAction action;  // SliderMove drags the thumb to `thumb`
  int thumb;
  int expected;
};

TEST_F(WindowStartupTest, SlidersFollowEveryScrollCodeWithinTheirRange) {
  // Ranges are 150 to 300 and 0 to 200 with steps of 1 and pages of 5, so 180 less a page is 175,
  // 298 plus a page clamps to 300, and 3 less a page clamps to 0.
  const SliderCase cases[] = {
      {ids::kCallSpeedSlider, 150, QAbstractSlider::SliderSingleStepSub, 0, 150},
      {ids::kCallSpeedSlider, 180, QAbstractSlider::SliderSingleStepAdd, 0, 181},
      {ids::kCallSpeedSlider, 180, QAbstractSlider::SliderPageStepSub, 0, 175},
      {ids::kCallSpeedSlider, 298, QAbstractSlider::SliderPageStepAdd, 0, 300},
      {ids::kCallSpeedSlider, 222, QAbstractSlider::SliderToMinimum, 0, 150},
      {ids::kCallSpeedSlider, 222, QAbstractSlider::SliderToMaximum, 0, 300},
      {ids::kCallSpeedSlider, 180, QAbstractSlider::SliderMove, 263, 263},
      {ids::kFrameSpeedSlider, 0, QAbstractSlider::SliderSingleStepSub, 0, 0},
      {ids::kFrameSpeedSlider, 3, QAbstractSlider::SliderPageStepSub, 0, 0},
      {ids::kFrameSpeedSlider, 20, QAbstractSlider::SliderToMaximum, 0, 200},
      {ids::kFrameSpeedSlider, 20, QAbstractSlider::SliderToMinimum, 0, 0},
      {ids::kFrameSpeedSlider, 20, QAbstractSlider::SliderMove, 77, 77},
  };
  for (const SliderCase& c : cases) {
    const bool call = c.slider == ids::kCallSpeedSlider;
    // The slider not under test starts at its usual value, 180 for call or 20 for frame.
    WriteFile("CONFIG.INI", "Call speed factor:" + std::to_string(call ? c.from : 180) +
                                "\r\nFrame speed factor:" + std::to_string(call ? 20 : c.from) + "\r\n");
    Open();
    auto* slider = W<QScrollBar>(c.slider);
    if (c.action == QAbstractSlider::SliderMove) {
      slider->setSliderPosition(c.thumb);  // a drag: the number follows the thumb
    } else {
      slider->triggerAction(c.action);
    }
    const std::atomic<int>& factor = call ? window->Speeds().callSpeedFactor : window->Speeds().frameSpeedFactor;
    EXPECT_EQ(factor.load(), c.expected) << c.slider << " action " << c.action << " from " << c.from;
    EXPECT_EQ(slider->value(), c.expected) << c.slider << " action " << c.action;
    EXPECT_EQ(Text(call ? ids::kCallSpeedNumber : ids::kFrameSpeedNumber), QString::number(c.expected));
    // The window is dropped so the next case's Open reads its own settings file.
    window.reset();
  }
}

TEST_F(WindowStartupTest, KeysOnASliderAreScrollCodesToo) {
  Open();
  auto* slider = W<QScrollBar>(ids::kFrameSpeedSlider);
  // Right adds one step, taking 20 to 21.
  QTest::keyClick(slider, Qt::Key_Right);
  EXPECT_EQ(Text(ids::kFrameSpeedNumber), "21");
  // A scroll bar takes Up and Page Up as its left codes, Down and Page Down as its right ones.
  const std::pair<Qt::Key, const char*> keys[] = {
      {Qt::Key_Up, "20"}, {Qt::Key_PageUp, "15"}, {Qt::Key_Down, "16"}, {Qt::Key_PageDown, "21"}, {Qt::Key_Left, "20"},
  };
  for (const auto& [key, shown] : keys) {
    QTest::keyClick(slider, key);
    EXPECT_EQ(Text(ids::kFrameSpeedNumber), QString(shown)) << key;
  }
  // End and Home jump to the range's ends, 200 and 0.
  QTest::keyClick(slider, Qt::Key_End);
  EXPECT_EQ(Text(ids::kFrameSpeedNumber), "200");
  QTest::keyClick(slider, Qt::Key_Home);
  EXPECT_EQ(Text(ids::kFrameSpeedNumber), "0");
}

TEST_F(WindowStartupTest, CloseAndEscapeEndTheRunAndWriteTheSettings) {
  for (const bool escape : {false, true}) {
    // With the file removed first, closing must write it anew, holding the moved call factor and
    // the frame's start value of 20.
    std::filesystem::remove(dir / "CONFIG.INI");
    Open();
    W<QScrollBar>(ids::kCallSpeedSlider)->triggerAction(QAbstractSlider::SliderToMaximum);
    if (escape) {
      QTest::keyClick(window.get(), Qt::Key_Escape);
    } else {
      Click(ids::kCancel);
    }
    EXPECT_FALSE(window->isVisible());
    // Close and Escape both leave the dialog rejected.
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_EQ(ReadFile(dir / "CONFIG.INI"), "Call speed factor:300\r\nFrame speed factor:20\r\n") << escape;
    window.reset();
  }
}

}  // namespace
}  // namespace velmo::test

namespace velmo::test {
namespace {

// A label's letter reaches its control from wherever the focus is, as the
// dialog manager of Windows does; Alt+F always leads to the path box.
TEST_F(WindowStartupTest, EveryLabelsLetterReachesItsControlFromEveryFocus) {
  Open();
  window->activateWindow();
  // The window must really be active before the Alt shortcuts reach it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  const std::pair<Qt::Key, int> letters[] = {{Qt::Key_F, ids::kPathBox},
                                             {Qt::Key_C, ids::kComList},
                                             {Qt::Key_O, ids::kOperationList},
                                             {Qt::Key_H, ids::kCallSpeedSlider},
                                             {Qt::Key_T, ids::kFrameSpeedSlider}};
  // Stop is not a starting point: it is disabled while idle, so it could not take the focus.
  const int focusPositions[] = {ids::kPathBox,         ids::kBrowse,           ids::kStart,
                                ids::kCancel,          ids::kComList,          ids::kOperationList,
                                ids::kCallSpeedSlider, ids::kFrameSpeedSlider, ids::kInstructions};
  for (const int from : focusPositions) {
    for (const auto& [key, target] : letters) {
      W(from)->setFocus(Qt::OtherFocusReason);
      // The key goes to whatever widget actually holds the focus after setFocus, not to the
      // requested one.
      QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
      EXPECT_EQ(QApplication::focusWidget(), W(target))
          << "from " << from << " with " << QKeySequence(key).toString().toStdString();
    }
  }
}

}  // namespace
}  // namespace velmo::test

namespace velmo::test {
namespace {

// The arrow keys move the slider that has the focus: a frame around it shows which one.
TEST_F(WindowStartupTest, AFocusedSliderShowsItsFocus) {
  Open();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  for (const int id : {ids::kCallSpeedSlider, ids::kFrameSpeedSlider}) {
    QWidget* slider = W(id);
    // The grab reaches three pixels beyond the slider, so a focus frame drawn just outside it is
    // caught.
    const QRect around = QRect(slider->mapTo(window.get(), QPoint(0, 0)), slider->size()).adjusted(-3, -3, 3, 3);
    // Focus is first parked on the path box to capture the unfocused image.
    W(ids::kPathBox)->setFocus(Qt::TabFocusReason);
    const QImage unfocused = window->grab(around).toImage();
    slider->setFocus(Qt::TabFocusReason);
    // processEvents lets the repaint happen before the second grab, or both images could be the
    // same.
    QCoreApplication::processEvents();
    EXPECT_NE(window->grab(around).toImage(), unfocused) << id;
  }
}

}  // namespace
}  // namespace velmo::test
