// Both dialogs against their templates: every control in template order at
// its rectangle in dialog units, as the dialog's own font converts them, and
// the tab order of the main window.
#include <string>
#include <vector>

#include "DialogTemplate.h"
#include "ModuleEntry.h"
#include "ModuleListDlg.h"
#include "Texts.h"
#include "WinWindowFixture.h"
#include "WideText.h"

namespace velmo::test {
namespace {

// The dialog converts the position and the size each on its own, as here.
RECT InDialogUnits(HWND dialog, int x, int y, int width, int height) {
  RECT position{x, y, width, height};
  MapDialogRect(dialog, &position);
  return {position.left, position.top, position.left + position.right, position.top + position.bottom};
}

RECT PlacedRect(HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The width a label's text takes in its own font, its "&" marking a key.
int TextWidth(HWND label) {
  const std::wstring text = TextOf(label);
  HDC dc = GetDC(label);
  const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  RECT needed{};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, previous);
  ReleaseDC(label, dc);
  return needed.right;
}

std::vector<HWND> ChildrenInOrder(HWND dialog) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

void ExpectLayout(HWND dialog, const DialogTemplate& dialogTemplate) {
  EXPECT_EQ(Utf8TextOf(dialog), dialogTemplate.title);
  RECT client{};
  GetClientRect(dialog, &client);
  const RECT size = InDialogUnits(dialog, 0, 0, dialogTemplate.width, dialogTemplate.height);
  EXPECT_EQ(client.right, size.right);
  EXPECT_EQ(client.bottom, size.bottom);

  const std::vector<HWND> children = ChildrenInOrder(dialog);
  ASSERT_GE(children.size(), dialogTemplate.controls.size());
  for (std::size_t i = 0; i < dialogTemplate.controls.size(); ++i) {
    const ControlTemplate& control = dialogTemplate.controls[i];
    SCOPED_TRACE("control " + std::to_string(i) + " (id " + std::to_string(control.id) + ")");
    EXPECT_EQ(GetDlgCtrlID(children[i]), control.id);
    const RECT expected = InDialogUnits(dialog, control.x, control.y, control.width, control.height);
    const RECT placed = PlacedRect(children[i]);
    EXPECT_EQ(placed.left, expected.left);
    EXPECT_EQ(placed.top, expected.top);
    // A one-line label may grow to the right until its text fits, never shrink.
    if (IsOneLineLabel(control)) {
      EXPECT_GE(placed.right, expected.right);
      EXPECT_LE(TextWidth(children[i]), placed.right - placed.left);
    } else {
      EXPECT_EQ(placed.right, expected.right);
    }
    // A drop-down list's height in the template is that of its open list.
    if (control.kind != ControlKind::ComboBox) {
      EXPECT_EQ(placed.bottom, expected.bottom);
    }
  }
}

class WinLayoutTest : public WinWindowFixture {};

TEST_F(WinLayoutTest, MainWindowPlacesEveryControlOfItsTemplate) {
  Open();
  ExpectLayout(window->Window(), MainWindowTemplate());
  EXPECT_EQ(ChildrenInOrder(window->Window()).size(), MainWindowTemplate().controls.size());
  // No system menu: no close box, no minimise box; a taskbar button of its own.
  const LONG_PTR style = GetWindowLongPtrW(window->Window(), GWL_STYLE);
  EXPECT_EQ(style & WS_SYSMENU, 0);
  EXPECT_EQ(style & WS_MINIMIZEBOX, 0);
  EXPECT_NE(GetWindowLongPtrW(window->Window(), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
}

TEST_F(WinLayoutTest, TabOrderFollowsTheTemplate) {
  Open();
  // Stop starts disabled and is passed over; the radio pair is one stop.
  const std::vector<int> expected = {ids::kPathBox,         ids::kBrowse,           ids::kStart,
                                     ids::kCancel,          ids::kComList,          ids::kOperationList,
                                     ids::kCallSpeedSlider, ids::kFrameSpeedSlider, ids::kInstructions,
                                     ids::kNormalUpdate};
  std::vector<int> order;
  const HWND first = window->Item(ids::kPathBox);
  HWND item = first;
  do {
    order.push_back(GetDlgCtrlID(item));
    item = GetNextDlgTabItem(window->Window(), item, FALSE);
  } while (item != nullptr && item != first && order.size() <= expected.size());
  EXPECT_EQ(order, expected);
}

TEST_F(WinLayoutTest, ModuleListPlacesItsTemplateAndTheCheckListAfterIt) {
  const std::vector<ModuleEntry> modules(3);
  ModuleListRequest request;
  request.modules = &modules;
  CModuleListDlg dialog(request, presenter);
  ASSERT_NE(dialog.Create(nullptr), nullptr);
  ExpectLayout(dialog.Window(), ModuleListTemplate());

  const std::vector<HWND> children = ChildrenInOrder(dialog.Window());
  ASSERT_EQ(children.size(), ModuleListTemplate().controls.size() + 1);
  EXPECT_EQ(children.back(), dialog.ModuleList());
  const RECT expected = InDialogUnits(dialog.Window(), kModuleChecksRect.x, kModuleChecksRect.y,
                                      kModuleChecksRect.width, kModuleChecksRect.height);
  const RECT placed = PlacedRect(dialog.ModuleList());
  EXPECT_EQ(std::vector<LONG>({placed.left, placed.top, placed.right, placed.bottom}),
            std::vector<LONG>({expected.left, expected.top, expected.right, expected.bottom}));
}

}  // namespace
}  // namespace velmo::test
