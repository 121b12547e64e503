#pragma once
// Asks the operator which modules of the document the operation covers.
#include <cstdint>
#include <vector>

#include "SessionView.h"

class QWidget;

namespace velmo {

class ModuleChooser {
 public:
  virtual ~ModuleChooser() = default;
  // Modal. True on OK, with the chosen module indices in table order.
  virtual bool Choose(QWidget* owner, const ModuleListRequest& request, std::vector<std::uint8_t>& chosen) = 0;
};

}  // namespace velmo
