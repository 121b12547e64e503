#pragma once
// Creates the controls of a dialog template on a Qt dialog: widgets in
// template order with their texts, rectangles, initial states and tab order.
#include <map>
#include <vector>

#include <QDialog>

#include "DialogTemplate.h"
#include "DialogUnits.h"

class QLabel;

namespace velmo {

struct BuiltControls {
  std::vector<QWidget*> inOrder;  // template order
  std::map<int, QWidget*> byId;   // the addressed controls
  QWidget* Item(int id) const;    // null for an unknown id
};

class DialogBuilder {
 public:
  // Sizes the dialog to the template and creates every control on it.
  static BuiltControls Build(QDialog& dialog, const DialogTemplate& dialogTemplate, const DialogUnits& units);

  // A one-line label is widened to show its whole text (centred labels about
  // their centre): the template's rectangles were measured with another font,
  // and a label must never cut its own text.
  static void FitLabel(QLabel* label);
};

}  // namespace velmo
