#pragma once

class QLabel;

namespace tavorin::ui {

// The windows are laid out for a narrow 8 pt font; a wider fallback font
// would run a label under the control beside it. Narrows the label's font
// just enough to keep its text within `room` pixels.
void FitLabel(QLabel* label, int room);

} // namespace tavorin::ui
