#pragma once
// 32780 "ビュー、編集画面のフォント設定": the font of the views and editors, chosen in the font
// dialog (fixed-pitch faces unless EnablePropFont is on), kept in the workspace's display block
// and recorded for macros with that 92-byte block. A font taller than 100 pixels is cut to that
// size with a beep; when the block changed, every composition takes it and the workspace is
// written.

inline constexpr int kDisplayFontCommand = 32780;

void RunDisplayFontCommand();
