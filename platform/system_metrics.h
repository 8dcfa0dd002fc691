#pragma once
// The window-frame sizes the stored position of a floating bar is measured with: the edge of a
// sunken frame and the small caption of a tool window, in pixels. Linux window managers draw their
// own frames; these are the sizes the stored texts were written with.

namespace platform {

inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CYSMCAPTION = 51;

// The size of a metric above; 0 for any other.
int GetSystemMetrics(int metric);

}  // namespace platform
