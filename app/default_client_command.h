#pragma once
// 34790 "標準の設定(&L)...": the default-client dialog over the mail accounts of the tree; on OK
// the four settings are stored and, when the program is to be the mail program, it registers as
// the desktop's handler of mailto: links (a message when that fails).

inline constexpr int kDefaultClientCommand = 34790;

void RunDefaultClientCommand();
