#pragma once
// The numbers of the selection conversion commands and of the free conversion.

inline constexpr int InvertCaseCommand = 32816;
inline constexpr int UpperCaseCommand = 32817;
inline constexpr int LowerCaseCommand = 32818;
inline constexpr int CapitalizeCommand = 32819;
inline constexpr int HalfToFullWidthCommand = 32820;
inline constexpr int FullToHalfWidthCommand = 32821;
inline constexpr int HiraganaToKatakanaCommand = 32822;
inline constexpr int KatakanaToHiraganaCommand = 32825;
inline constexpr int TabsToSpacesCommand = 32801;
inline constexpr int SpacesToTabsCommand = 32802;
