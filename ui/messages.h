#pragma once
// The editor's texts for the user that more than one window says (UTF-8).

namespace tavorin::ui {

// The last line of a shortened list: how many more there are (%1).
inline constexpr const char* kAndMore = "… и ещё %1";

} // namespace tavorin::ui
