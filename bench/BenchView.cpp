/*
 * Answers every module-list request by choosing every module, from index 0 up to the list's size.
 */
#include "BenchView.h"

namespace velmo::bench {

bool BenchView::ChooseModules(const ModuleListRequest& request, std::vector<std::uint8_t>& chosen) {
  chosen.clear();
  for (std::size_t i = 0; i < request.modules->size(); ++i) chosen.push_back(static_cast<std::uint8_t>(i));
  return true;
}

}  // namespace velmo::bench
