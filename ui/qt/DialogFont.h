#pragma once
// The font of both dialogs: a CJK-capable face at 12 points, so the
// full-width punctuation of the texts renders, and the dialog units follow it.
#include <QFont>

namespace velmo {

QFont DialogFont();

}  // namespace velmo
