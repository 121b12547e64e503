#pragma once
#include "ModuleChooser.h"

namespace velmo {

class Presenter;

// The module list dialog, run modally.
class ModuleListChooser final : public ModuleChooser {
 public:
  explicit ModuleListChooser(Presenter& presenter) : presenter_(presenter) {}
  bool Choose(QWidget* owner, const ModuleListRequest& request, std::vector<std::uint8_t>& chosen) override;

 private:
  Presenter& presenter_;
};

}  // namespace velmo
