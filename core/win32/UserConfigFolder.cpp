#include "UserConfigFolder.h"

#include <cstdlib>

namespace velmo {

std::filesystem::path UserConfigFolder() {
  // The wide environment: a user name outside the system code page stays intact.
  const wchar_t* appData = ::_wgetenv(L"APPDATA");
  if (appData == nullptr || *appData == L'\0') return {};
  return std::filesystem::path(appData) / "Velmo";
}

}  // namespace velmo
