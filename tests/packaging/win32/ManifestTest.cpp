// Each program's manifest as the loader finds it: resource 1 of RT_MANIFEST.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A build path of this machine as Wine names it.
std::wstring WindowsPathOf(const std::string& path) {
  // An absolute POSIX path gets "Z:" in front, and a relative path is kept. The widening copies
  // each char into one wchar_t, so only single-byte characters carry over unchanged.
  const std::string windows = path.starts_with('/') ? "Z:" + path : path;
  return std::wstring(windows.begin(), windows.end());
}

// The manifest text of `program`; empty when it has none.
std::string ManifestOf(const std::string& program) {
  // Loaded as a data file and image resource, so none of its code runs and only its resources are
  // read; a load failure yields an empty manifest.
  const HMODULE module = LoadLibraryExW(WindowsPathOf(program).c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return {};
  std::string text;
  // Type 24 is RT_MANIFEST, and id 1 is the manifest the loader uses for a program.
  if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    const HGLOBAL loaded = LoadResource(module, found);
    const char* bytes = static_cast<const char*>(LockResource(loaded));
    // The resource has no terminating NUL, so exactly SizeofResource bytes are copied.
    if (bytes != nullptr) text.assign(bytes, SizeofResource(module, found));
  }
  // The text is copied before FreeLibrary, because bytes points into the loaded module.
  FreeLibrary(module);
  return text;
}

struct Field {
  const char* what;
  const char* text;
};

TEST(Manifest, EachProgramCarriesTheSettingsWindowsNeeds) {
  const std::vector<Field> fields = {
      {"common controls 6", "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""},
      {"system DPI awareness (old key)", ">true</dpiAware>"},
      {"system DPI awareness", ">system</dpiAwareness>"},
      {"Windows 10 and 11", "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"},
      {"long paths", ">true</longPathAware>"},
      {"no elevation", "level=\"asInvoker\""},
  };
  for (const char* program : {VELMO_WINDOW_PROGRAM, VELMO_CLI_PROGRAM}) {
    const std::string manifest = ManifestOf(program);
    ASSERT_FALSE(manifest.empty()) << program << " has no manifest";
    // Each field is a plain substring search, so different quoting, attribute order or spacing in
    // the manifest makes it fail.
    for (const Field& field : fields)
      EXPECT_NE(manifest.find(field.text), std::string::npos) << program << ": " << field.what << "\n" << manifest;
  }
}

}  // namespace
