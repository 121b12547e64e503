/*
 * Turns a DialogTemplate into Qt widgets on a QDialog. It converts each rectangle from dialog
 * units to pixels, creates a widget per kind, and places controls inside a group box whose frame
 * contains them. It then records every widget by id and in template order. A second pass derives
 * the tab chain and the label buddies from that order, and a last pass widens one-line labels to
 * fit their text. FitLabel reads the rectangle stored on the label at build time; it is public, so
 * it can run again later.
 */
#include "DialogBuilder.h"

#include <algorithm>

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "Artwork.h"
#include "QtText.h"

namespace velmo {
namespace {

// A widget without this property yields a null rectangle, which makes FitLabel leave it alone.
constexpr char kTemplateRect[] = "templateRect";  // the label's rectangle before fitting

// For example, "R&&D &Save" becomes "R\x01D &Save", then "R\x01D Save", then "R&D Save". The \x01
// stands in for an escaped ampersand while single ones are removed.
QString WithoutMnemonics(QString text) {
  // "&&" shows one ampersand, a single "&" underlines the next letter.
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

// A group box whose mnemonic always leads to its first control, as the
// dialogs of Windows do, wherever the focus was (Qt's own returns the focus to
// the child that had it last: Alt+F from Start stayed on Start).
class MnemonicGroupBox final : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

 protected:
  // Gives focus to the first enabled child, in creation order, that accepts Tab focus. If no child
  // does, Qt's own handling runs.
  bool event(QEvent* event) override {
    if (event->type() != QEvent::Shortcut) return QGroupBox::event(event);
    for (QObject* child : children()) {
      auto* widget = qobject_cast<QWidget*>(child);
      if (widget != nullptr && (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isEnabled()) {
        widget->setFocus(Qt::ShortcutFocusReason);
        return true;
      }
    }
    return QGroupBox::event(event);
  }
};

QLabel* MakeLabel(const ControlTemplate& control, const QRect& rect, QWidget* parent) {
  auto* label = new QLabel(FromUtf8(control.text), parent);
  label->setTextFormat(Qt::PlainText);  // texts such as "<128>" are not markup
  label->setProperty(kTemplateRect, rect);
  // This is the same bound as IsOneLineLabel, tested on the height alone because only label kinds
  // reach here.
  const bool oneLine = control.height <= kOneLineUnits;
  label->setWordWrap(!oneLine);
  label->setAlignment((control.kind == ControlKind::CenteredLabel ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
  return label;
}

QWidget* MakeControl(const ControlTemplate& control, const QRect& rect, QWidget* parent) {
  switch (control.kind) {
    case ControlKind::GroupBox: return new MnemonicGroupBox(FromUtf8(control.text), parent);
    case ControlKind::LineEdit: return new QLineEdit(parent);
    case ControlKind::TextBox: {
      auto* box = new QPlainTextEdit(parent);
      box->setReadOnly(true);
      // Tab moves on to the next control instead of typing into the box.
      box->setTabChangesFocus(true);
      box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      box->setFocusPolicy(Qt::StrongFocus);
      return box;
    }
    case ControlKind::PushButton:
    case ControlKind::DefaultButton: {
      auto* button = new QPushButton(FromUtf8(control.text), parent);
      button->setDefault(control.kind == ControlKind::DefaultButton);
      return button;
    }
    case ControlKind::Label:
    case ControlKind::CenteredLabel: return MakeLabel(control, rect, parent);
    case ControlKind::ComboBox: {
      auto* combo = new QComboBox(parent);
      // The box is editable so a port path can be typed, but NoInsert keeps typed text out of the
      // list.
      combo->setEditable(true);
      combo->setInsertPolicy(QComboBox::NoInsert);
      return combo;
    }
    case ControlKind::ScrollBar: {
      auto* bar = new QScrollBar(Qt::Horizontal, parent);
      bar->setFocusPolicy(Qt::StrongFocus);
      return bar;
    }
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar(parent);
      bar->setTextVisible(false);
      bar->setRange(0, 100);
      bar->setValue(0);
      return bar;
    }
    case ControlKind::Picture: {
      auto* picture = new QLabel(parent);
      picture->setPixmap(Artwork::Picture(rect.size()));
      return picture;
    }
    case ControlKind::RadioButton: return new QRadioButton(FromUtf8(control.text), parent);
  }
  return nullptr;
}

// A closed drop-down is as high as its font needs; the template's height is
// that of the open list.
void PlaceComboBox(QComboBox* combo, const QRect& rect) {
  const int closedHeight = combo->sizeHint().height();
  combo->setGeometry(rect.x(), rect.y(), rect.width(), closedHeight);
  // For example, 128 template pixels, a closed height of 24 and a font height of 16 give (128 -
  // 24) / 20, which is 5 visible items. Both max calls keep the divisor and the count at one or
  // more.
  const int itemHeight = std::max(1, combo->fontMetrics().height() + 4);
  combo->setMaxVisibleItems(std::max(1, (rect.height() - closedHeight) / itemHeight));
}

bool TakesFocus(const QWidget* widget) { return (widget->focusPolicy() & Qt::TabFocus) != 0; }

}  // namespace

// Returns null for an unknown id; rows with id -1 are never stored, so they cannot be found.
QWidget* BuiltControls::Item(int id) const {
  const auto found = byId.find(id);
  return found == byId.end() ? nullptr : found->second;
}

BuiltControls DialogBuilder::Build(QDialog& dialog, const DialogTemplate& dialogTemplate, const DialogUnits& units) {
  dialog.setWindowTitle(FromUtf8(dialogTemplate.title));
  dialog.setFixedSize(units.X(dialogTemplate.width), units.Y(dialogTemplate.height));

  BuiltControls built;
  std::vector<std::pair<QGroupBox*, QRect>> groups;
  for (const ControlTemplate& control : dialogTemplate.controls) {
    QRect rect = units.Rect(control.x, control.y, control.width, control.height);
    // A control inside a group box's frame belongs to it: the box's mnemonic
    // then reaches it and radio buttons form their group there.
    QWidget* parent = &dialog;
    // Only groups built earlier are tested, so a group must precede the controls it holds. The
    // rectangle then becomes relative to the group: the path box at (31, 82) inside the group at
    // (23, 68) moves to (8, 14), converted to pixels.
    for (const auto& [group, groupRect] : groups) {
      if (groupRect.contains(rect)) {
        parent = group;
        rect.translate(-groupRect.topLeft());
      }
    }
    QWidget* widget = MakeControl(control, rect, parent);
    // A combo box takes its closed height, not the template height.
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      PlaceComboBox(combo, rect);
    } else {
      widget->setGeometry(rect);
    }
    // The group's rectangle is recorded as placed, in its parent's coordinates, so later controls
    // can be tested against it.
    if (auto* group = qobject_cast<QGroupBox*>(widget)) groups.emplace_back(group, rect);
    // This is how Stop starts disabled.
    widget->setEnabled(!control.disabled);
    if (control.id != -1) built.byId[control.id] = widget;
    built.inOrder.push_back(widget);
  }

  // Template order is tab order; a label's mnemonic goes to the next control that takes the focus.
  QWidget* previous = nullptr;
  for (std::size_t i = 0; i < built.inOrder.size(); ++i) {
    QWidget* widget = built.inOrder[i];
    // A label with "&" gets the next control after it that takes Tab focus as its buddy; labels
    // and plain group boxes are skipped. For example, "Please Select Com(&C):" gets the port combo
    // box.
    if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && label->text().contains(QLatin1Char('&'))) {
      const auto next =
          std::find_if(built.inOrder.begin() + static_cast<std::ptrdiff_t>(i) + 1, built.inOrder.end(), TakesFocus);
      if (next != built.inOrder.end()) label->setBuddy(*next);
    }
    // Controls without Tab focus stay out of the chain, which links only the focusable controls,
    // in template order.
    if (!TakesFocus(widget)) continue;
    if (previous != nullptr) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
  for (QWidget* widget : built.inOrder) {
    // Fitting runs after the buddies are set, because a buddy changes which text FitLabel
    // measures.
    if (auto* label = qobject_cast<QLabel*>(widget)) FitLabel(label);
  }
  return built;
}

void DialogBuilder::FitLabel(QLabel* label) {
  const QRect rect = label->property(kTemplateRect).toRect();
  // Wrapping labels and widgets without a stored rectangle keep the size they were given.
  if (rect.isNull() || label->wordWrap()) return;
  // A label with a buddy shows "&" as an underline, so the marker takes no width.
  const QString shown = label->buddy() != nullptr ? WithoutMnemonics(label->text()) : label->text();
  const int textWidth = label->fontMetrics().horizontalAdvance(shown);
  // A label only grows; it never shrinks below its template width.
  const int width = std::max(rect.width(), textWidth);
  int left = rect.left();
  // A centred label widens about its own centre and stops at the parent's left edge. For example,
  // a label centred at x = 266 whose text needs 80 pixels starts at 226.
  if (label->alignment() & Qt::AlignHCenter) left = std::max(0, rect.center().x() - width / 2);
  label->setGeometry(left, rect.top(), width, rect.height());
}

}  // namespace velmo
