#pragma once
// A dialog template of the system's own (the extended form) built in memory
// from the shared table in dialog units, so that the Windows dialogs and the
// other window toolkit place their controls from the same data.
#include <functional>
#include <vector>

#include <windows.h>

#include "DialogTemplate.h"

namespace velmo {

struct DialogStyle {
  DWORD style;
  DWORD extendedStyle = 0;
};

// The window styles of a control of the table, changed where one window needs more.
using StyleAdjustment = std::function<void(const ControlTemplate&, DWORD& style)>;

// The words of the template, DWORD-aligned as CreateDialogIndirectParamW expects.
std::vector<WORD> BuildDialogMemory(const DialogTemplate& dialog, DialogStyle dialogStyle,
                                    const StyleAdjustment& adjust = {});

// The style a control of `kind` gets from the table alone.
DWORD ControlStyle(const ControlTemplate& control);

}  // namespace velmo
