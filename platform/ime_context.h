#pragma once
// The input method's context of a window: the point where its conversion window opens and the
// font it composes in, kept on the window itself. The window answers the input method's queries
// from them and, without them, from its own caret and font.

namespace platform {

// A QPoint in the window's coordinates; unset lets the window answer its caret.
inline constexpr char kImeConversionSpotProperty[] = "imeConversionSpot";
// A QFont; unset lets the window answer its own font.
inline constexpr char kImeCompositionFontProperty[] = "imeCompositionFont";

}  // namespace platform
