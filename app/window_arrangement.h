#pragma once
// The mail window tiled beside the open composers: above them or left of them.

class CTesmoApp;

// The menu commands.
inline constexpr int kTileAboveComposersCommand = 33738;
inline constexpr int kTileLeftOfComposersCommand = 33739;

// Composers inside the main window: the mail window takes the upper (left) share of the MDI area,
// MailerUpHeightPercent (MailerLeftWidthPercent), each composer the rest. Composers in frames of
// their own: the main window takes that share of the desktop's work area and the composer frames
// the rest. Nothing without the mail window's reading view, or without a work area.
void TileMailWindowWithComposers(CTesmoApp& app, bool vertical);

// Composers in frames of their own: the main window restored into its share of the desktop's work
// area, above (left of) the rest, or below (right of) it with the flag, the composer frames in the
// other part. Nothing without a work area.
void ArrangeWithComposersVertically(bool mainBelow);
void ArrangeWithComposersHorizontally(bool mainRight);
