// The Windows module list: a fixed selection confirms the whole document, a
// free one shows the previous choice and refuses an empty one.
#include <windows.h>

#include <commctrl.h>

#include "ModuleListDlg.h"
#include "WindowPlacement.h"
#include "SessionControl.h"
#include "Texts.h"
#include "WideText.h"
#include "WinWindowFixture.h"

namespace velmo::test {
namespace {

// Builds a module-list request, creates the dialog from it, and reads the list view's rows, checks
// and count label.
class WinModuleListTest : public ::testing::Test {
 protected:
  // Appends four modules named MODULE 0 to MODULE 3 after any the test already put in modules;
  // request keeps a pointer to that member, so it must outlive the dialog.
  CModuleListDlg& Open(bool freeSelection, std::vector<std::uint8_t> previous = {}, HWND owner = nullptr) {
    for (int i = 0; i < 4; ++i) {
      ModuleEntry entry;
      entry.name = "MODULE " + std::to_string(i);
      modules.push_back(entry);
    }
    request.modules = &modules;
    request.date = "2024-05-01";
    request.version = "V3.10";
    request.freeSelection = freeSelection;
    // As the tests below show, a fixed selection checks every row whatever previous holds, and a
    // free one checks the previous indexes, ignoring any beyond the table.
    request.checked = SessionControl::DefaultChoice(modules.size(), freeSelection, previous);
    dialog = std::make_unique<CModuleListDlg>(request, presenter);
    // A null window is a test failure, but the dialog is still returned.
    EXPECT_NE(dialog->Create(owner), nullptr);
    return *dialog;
  }
  std::vector<bool> Checks() const {
    std::vector<bool> checks;
    for (int i = 0; i < ListView_GetItemCount(dialog->ModuleList()); ++i) {
      checks.push_back(ListView_GetCheckState(dialog->ModuleList(), i) != FALSE);
    }
    return checks;
  }
  void SetCheck(int index, bool checked) {
    ListView_SetCheckState(dialog->ModuleList(), index, checked ? TRUE : FALSE);
  }
  // The zero-filled buffer of 128 wide characters holds the row's text as the list view returns
  // it, converted to UTF-8.
  std::string Name(int index) const {
    wchar_t text[128] = {};
    LVITEMW item{};
    item.pszText = text;
    item.cchTextMax = 128;
    SendMessageW(dialog->ModuleList(), LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return Utf8(text);
  }
  std::string Count() const { return Utf8TextOf(dialog->Item(ids::kSelectedCount)); }
  // Sends the same WM_COMMAND a button click sends, without the mouse.
  void Press(int id) { SendMessageW(dialog->Window(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

  std::vector<ModuleEntry> modules;
  ModuleListRequest request;
  RecordingWinPresenter presenter;
  std::unique_ptr<CModuleListDlg> dialog;
};

// Integer division can round the midpoint down by one pixel, hence the tolerance of 1 in the
// centring checks.
LONG CentreOf(LONG low, LONG high) { return (low + high) / 2; }

TEST_F(WinModuleListTest, OpensCentredOverItsOwner) {
  // Owner at (300,150), 500 by 400, so its centre is (550,350).
  const HWND owner =
      CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 300, 150, 500, 400, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  Open(true, {}, owner);
  RECT ownerRect{};
  RECT dialogRect{};
  GetWindowRect(owner, &ownerRect);
  GetWindowRect(dialog->Window(), &dialogRect);
  EXPECT_NEAR(CentreOf(dialogRect.left, dialogRect.right), CentreOf(ownerRect.left, ownerRect.right), 1);
  EXPECT_NEAR(CentreOf(dialogRect.top, dialogRect.bottom), CentreOf(ownerRect.top, ownerRect.bottom), 1);
  // The dialog is destroyed before its owner.
  DestroyWindow(dialog->Window());
  DestroyWindow(owner);
}

TEST(CentredOverTest, CentresOnTheOwnerAndKeepsTheWholeDialogOnItsMonitor) {
  struct Case {
    const char* name;
    RECT owner;
    SIZE size;
    POINT corner;
  };
  const RECT workArea{0, 0, 1920, 1040};
  // Middle: owner centre (800,500) minus half of 400x300 gives (600,350); bottom-right: centre
  // (1900,1050) gives (1700,900), moved back to (1520,740) so the right and bottom edges meet 1920
  // and 1040; top-left: (-75,-60) moves to (0,0); a dialog larger than the area is pinned at
  // (0,0).
  const Case cases[] = {
      {"in the middle", {400, 200, 1200, 800}, {400, 300}, {600, 350}},
      {"owner near the top-left", {-50, -20, 300, 200}, {400, 300}, {0, 0}},
      {"owner near the bottom-right", {1700, 900, 2100, 1200}, {400, 300}, {1520, 740}},
      {"larger than the monitor", {0, 0, 1920, 1040}, {2000, 1100}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const POINT corner = CentredOver(c.owner, c.size, workArea);
    EXPECT_EQ(corner.x, c.corner.x);
    EXPECT_EQ(corner.y, c.corner.y);
  }
}

TEST_F(WinModuleListTest, ShowsEveryNameWholeInUtf8AndGb18030) {
  modules.resize(2);
  modules[0].name = "MAIN PROGRAM";
  modules[1].name = "\xD6\xF7\xB3\xCC\xD0\xF2";  // GB18030 of 主程序
  Open(true);
  EXPECT_EQ(Name(0), "MAIN PROGRAM");
  EXPECT_EQ(Name(1), "主程序");
  // Open appended its four modules after the two set here, so row 2 is the first appended.
  EXPECT_EQ(Name(2), "MODULE 0");
}

TEST_F(WinModuleListTest, FixedSelectionChecksEverythingAndKeepsItSo) {
  // previous {1} has no effect under a fixed selection.
  Open(false, {1});
  EXPECT_EQ(Utf8TextOf(dialog->Item(ids::kDateField)), "2024-05-01");
  EXPECT_EQ(Utf8TextOf(dialog->Item(ids::kVersionField)), "V3.10");
  EXPECT_EQ(Checks(), std::vector<bool>(4, true));
  EXPECT_EQ(Count(), "4");
  EXPECT_FALSE(IsWindowEnabled(dialog->Item(ids::kAll)));
  SetCheck(2, false);  // refused
  EXPECT_EQ(Checks(), std::vector<bool>(4, true));
  Press(IDOK);
  EXPECT_TRUE(dialog->Ended());
  EXPECT_EQ(dialog->Result(), IDOK);
  EXPECT_EQ(dialog->Chosen(), (std::vector<std::uint8_t>{0, 1, 2, 3}));
}

TEST_F(WinModuleListTest, FreeSelectionShowsThePreviousChoiceAndRefusesNone) {
  Open(true, {3, 1, 9});  // an index beyond the table is ignored
  EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(Count(), "2");
  SetCheck(1, false);
  SetCheck(3, false);
  EXPECT_EQ(Count(), "0");
  Press(IDOK);
  // The empty choice keeps the dialog open and shows the message once.
  EXPECT_FALSE(dialog->Ended());
  EXPECT_EQ(presenter.messages, std::vector{std::string(texts::kSelectAtLeastOne)});
  SetCheck(2, true);
  Press(IDOK);
  EXPECT_TRUE(dialog->Ended());
  // Chosen lists the indexes of the checked rows.
  EXPECT_EQ(dialog->Chosen(), (std::vector<std::uint8_t>{2}));
}

TEST_F(WinModuleListTest, AllThenCancelKeepsNothing) {
  Open(true, {0});
  // All checks every row under a free selection too.
  Press(ids::kAll);
  EXPECT_EQ(Checks(), std::vector<bool>(4, true));
  EXPECT_EQ(Count(), "4");
  Press(IDCANCEL);
  EXPECT_TRUE(dialog->Ended());
  EXPECT_EQ(dialog->Result(), IDCANCEL);
  // Cancel keeps no choice although every row was checked.
  EXPECT_TRUE(dialog->Chosen().empty());
}

}  // namespace
}  // namespace velmo::test
