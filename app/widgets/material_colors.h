/*
 * Compile-time QRgb constants for the Material palette: one block per hue with shades 50 and 100
 * to 900, each followed by an unnumbered alias for its 500. After them come opaque white and
 * black, and two helpers that build translucent black or white from a percentage. Every named
 * constant is written 0xAARRGGBB with alpha FF, so each becomes an opaque QColor; only blackAt and
 * whiteAt give translucency. Being inline constexpr in a header, they can be used in constant
 * expressions and in any number of source files without a separate definition.
 */
#pragma once

#include <QRgb>

// The Material colour swatches (2014) by name and shade, opaque ARGB.
// A swatch named without a shade is its 500.
namespace MaterialColors {

// Each hue block keeps the same pattern, hue then shade number then the bare-name alias, so a
// shade can be found by name alone. The leading FF of each value is the alpha byte.
inline constexpr QRgb red50 = 0xFFFFEBEE;
inline constexpr QRgb red100 = 0xFFFFCDD2;
inline constexpr QRgb red200 = 0xFFEF9A9A;
inline constexpr QRgb red300 = 0xFFE57373;
inline constexpr QRgb red400 = 0xFFEF5350;
inline constexpr QRgb red500 = 0xFFF44336;
inline constexpr QRgb red600 = 0xFFE53935;
inline constexpr QRgb red700 = 0xFFD32F2F;
inline constexpr QRgb red800 = 0xFFC62828;
inline constexpr QRgb red900 = 0xFFB71C1C;
// The alias is the 500 constant itself, so a change to red500 also changes red.
inline constexpr QRgb red = red500;

inline constexpr QRgb pink50 = 0xFFFCE4EC;
inline constexpr QRgb pink100 = 0xFFF8BBD0;
inline constexpr QRgb pink200 = 0xFFF48FB1;
inline constexpr QRgb pink300 = 0xFFF06292;
inline constexpr QRgb pink400 = 0xFFEC407A;
inline constexpr QRgb pink500 = 0xFFE91E63;
inline constexpr QRgb pink600 = 0xFFD81B60;
inline constexpr QRgb pink700 = 0xFFC2185B;
inline constexpr QRgb pink800 = 0xFFAD1457;
inline constexpr QRgb pink900 = 0xFF880E4F;
inline constexpr QRgb pink = pink500;

inline constexpr QRgb purple50 = 0xFFF3E5F5;
inline constexpr QRgb purple100 = 0xFFE1BEE7;
inline constexpr QRgb purple200 = 0xFFCE93D8;
inline constexpr QRgb purple300 = 0xFFBA68C8;
inline constexpr QRgb purple400 = 0xFFAB47BC;
inline constexpr QRgb purple500 = 0xFF9C27B0;
inline constexpr QRgb purple600 = 0xFF8E24AA;
inline constexpr QRgb purple700 = 0xFF7B1FA2;
inline constexpr QRgb purple800 = 0xFF6A1B9A;
inline constexpr QRgb purple900 = 0xFF4A148C;
inline constexpr QRgb purple = purple500;

inline constexpr QRgb deepPurple50 = 0xFFEDE7F6;
inline constexpr QRgb deepPurple100 = 0xFFD1C4E9;
inline constexpr QRgb deepPurple200 = 0xFFB39DDB;
inline constexpr QRgb deepPurple300 = 0xFF9575CD;
inline constexpr QRgb deepPurple400 = 0xFF7E57C2;
inline constexpr QRgb deepPurple500 = 0xFF673AB7;
inline constexpr QRgb deepPurple600 = 0xFF5E35B1;
inline constexpr QRgb deepPurple700 = 0xFF512DA8;
inline constexpr QRgb deepPurple800 = 0xFF4527A0;
inline constexpr QRgb deepPurple900 = 0xFF311B92;
inline constexpr QRgb deepPurple = deepPurple500;

inline constexpr QRgb indigo50 = 0xFFE8EAF6;
inline constexpr QRgb indigo100 = 0xFFC5CAE9;
inline constexpr QRgb indigo200 = 0xFF9FA8DA;
inline constexpr QRgb indigo300 = 0xFF7986CB;
inline constexpr QRgb indigo400 = 0xFF5C6BC0;
inline constexpr QRgb indigo500 = 0xFF3F51B5;
inline constexpr QRgb indigo600 = 0xFF3949AB;
inline constexpr QRgb indigo700 = 0xFF303F9F;
inline constexpr QRgb indigo800 = 0xFF283593;
inline constexpr QRgb indigo900 = 0xFF1A237E;
inline constexpr QRgb indigo = indigo500;

inline constexpr QRgb blue50 = 0xFFE3F2FD;
inline constexpr QRgb blue100 = 0xFFBBDEFB;
inline constexpr QRgb blue200 = 0xFF90CAF9;
inline constexpr QRgb blue300 = 0xFF64B5F6;
inline constexpr QRgb blue400 = 0xFF42A5F5;
inline constexpr QRgb blue500 = 0xFF2196F3;
inline constexpr QRgb blue600 = 0xFF1E88E5;
inline constexpr QRgb blue700 = 0xFF1976D2;
inline constexpr QRgb blue800 = 0xFF1565C0;
inline constexpr QRgb blue900 = 0xFF0D47A1;
inline constexpr QRgb blue = blue500;

inline constexpr QRgb lightBlue50 = 0xFFE1F5FE;
inline constexpr QRgb lightBlue100 = 0xFFB3E5FC;
inline constexpr QRgb lightBlue200 = 0xFF81D4FA;
inline constexpr QRgb lightBlue300 = 0xFF4FC3F7;
inline constexpr QRgb lightBlue400 = 0xFF29B6F6;
inline constexpr QRgb lightBlue500 = 0xFF03A9F4;
inline constexpr QRgb lightBlue600 = 0xFF039BE5;
inline constexpr QRgb lightBlue700 = 0xFF0288D1;
inline constexpr QRgb lightBlue800 = 0xFF0277BD;
inline constexpr QRgb lightBlue900 = 0xFF01579B;
inline constexpr QRgb lightBlue = lightBlue500;

inline constexpr QRgb cyan50 = 0xFFE0F7FA;
inline constexpr QRgb cyan100 = 0xFFB2EBF2;
inline constexpr QRgb cyan200 = 0xFF80DEEA;
inline constexpr QRgb cyan300 = 0xFF4DD0E1;
inline constexpr QRgb cyan400 = 0xFF26C6DA;
inline constexpr QRgb cyan500 = 0xFF00BCD4;
inline constexpr QRgb cyan600 = 0xFF00ACC1;
inline constexpr QRgb cyan700 = 0xFF0097A7;
inline constexpr QRgb cyan800 = 0xFF00838F;
inline constexpr QRgb cyan900 = 0xFF006064;
inline constexpr QRgb cyan = cyan500;

inline constexpr QRgb teal50 = 0xFFE0F2F1;
inline constexpr QRgb teal100 = 0xFFB2DFDB;
inline constexpr QRgb teal200 = 0xFF80CBC4;
inline constexpr QRgb teal300 = 0xFF4DB6AC;
inline constexpr QRgb teal400 = 0xFF26A69A;
inline constexpr QRgb teal500 = 0xFF009688;
inline constexpr QRgb teal600 = 0xFF00897B;
inline constexpr QRgb teal700 = 0xFF00796B;
inline constexpr QRgb teal800 = 0xFF00695C;
inline constexpr QRgb teal900 = 0xFF004D40;
inline constexpr QRgb teal = teal500;

inline constexpr QRgb green50 = 0xFFE8F5E9;
inline constexpr QRgb green100 = 0xFFC8E6C9;
inline constexpr QRgb green200 = 0xFFA5D6A7;
inline constexpr QRgb green300 = 0xFF81C784;
inline constexpr QRgb green400 = 0xFF66BB6A;
inline constexpr QRgb green500 = 0xFF4CAF50;
inline constexpr QRgb green600 = 0xFF43A047;
inline constexpr QRgb green700 = 0xFF388E3C;
inline constexpr QRgb green800 = 0xFF2E7D32;
inline constexpr QRgb green900 = 0xFF1B5E20;
inline constexpr QRgb green = green500;

inline constexpr QRgb lightGreen50 = 0xFFF1F8E9;
inline constexpr QRgb lightGreen100 = 0xFFDCEDC8;
inline constexpr QRgb lightGreen200 = 0xFFC5E1A5;
inline constexpr QRgb lightGreen300 = 0xFFAED581;
inline constexpr QRgb lightGreen400 = 0xFF9CCC65;
inline constexpr QRgb lightGreen500 = 0xFF8BC34A;
inline constexpr QRgb lightGreen600 = 0xFF7CB342;
inline constexpr QRgb lightGreen700 = 0xFF689F38;
inline constexpr QRgb lightGreen800 = 0xFF558B2F;
inline constexpr QRgb lightGreen900 = 0xFF33691E;
inline constexpr QRgb lightGreen = lightGreen500;

inline constexpr QRgb lime50 = 0xFFF9FBE7;
inline constexpr QRgb lime100 = 0xFFF0F4C3;
inline constexpr QRgb lime200 = 0xFFE6EE9C;
inline constexpr QRgb lime300 = 0xFFDCE775;
inline constexpr QRgb lime400 = 0xFFD4E157;
inline constexpr QRgb lime500 = 0xFFCDDC39;
inline constexpr QRgb lime600 = 0xFFC0CA33;
inline constexpr QRgb lime700 = 0xFFAFB42B;
inline constexpr QRgb lime800 = 0xFF9E9D24;
inline constexpr QRgb lime900 = 0xFF827717;
inline constexpr QRgb lime = lime500;

inline constexpr QRgb yellow50 = 0xFFFFFDE7;
inline constexpr QRgb yellow100 = 0xFFFFF9C4;
inline constexpr QRgb yellow200 = 0xFFFFF59D;
inline constexpr QRgb yellow300 = 0xFFFFF176;
inline constexpr QRgb yellow400 = 0xFFFFEE58;
inline constexpr QRgb yellow500 = 0xFFFFEB3B;
inline constexpr QRgb yellow600 = 0xFFFDD835;
inline constexpr QRgb yellow700 = 0xFFFBC02D;
inline constexpr QRgb yellow800 = 0xFFF9A825;
inline constexpr QRgb yellow900 = 0xFFF57F17;
inline constexpr QRgb yellow = yellow500;

inline constexpr QRgb amber50 = 0xFFFFF8E1;
inline constexpr QRgb amber100 = 0xFFFFECB3;
inline constexpr QRgb amber200 = 0xFFFFE082;
inline constexpr QRgb amber300 = 0xFFFFD54F;
inline constexpr QRgb amber400 = 0xFFFFCA28;
inline constexpr QRgb amber500 = 0xFFFFC107;
inline constexpr QRgb amber600 = 0xFFFFB300;
inline constexpr QRgb amber700 = 0xFFFFA000;
inline constexpr QRgb amber800 = 0xFFFF8F00;
inline constexpr QRgb amber900 = 0xFFFF6F00;
inline constexpr QRgb amber = amber500;

inline constexpr QRgb orange50 = 0xFFFFF3E0;
inline constexpr QRgb orange100 = 0xFFFFE0B2;
inline constexpr QRgb orange200 = 0xFFFFCC80;
inline constexpr QRgb orange300 = 0xFFFFB74D;
inline constexpr QRgb orange400 = 0xFFFFA726;
inline constexpr QRgb orange500 = 0xFFFF9800;
inline constexpr QRgb orange600 = 0xFFFB8C00;
inline constexpr QRgb orange700 = 0xFFF57C00;
inline constexpr QRgb orange800 = 0xFFEF6C00;
inline constexpr QRgb orange900 = 0xFFE65100;
inline constexpr QRgb orange = orange500;

inline constexpr QRgb deepOrange50 = 0xFFFBE9E7;
inline constexpr QRgb deepOrange100 = 0xFFFFCCBC;
inline constexpr QRgb deepOrange200 = 0xFFFFAB91;
inline constexpr QRgb deepOrange300 = 0xFFFF8A65;
inline constexpr QRgb deepOrange400 = 0xFFFF7043;
inline constexpr QRgb deepOrange500 = 0xFFFF5722;
inline constexpr QRgb deepOrange600 = 0xFFF4511E;
inline constexpr QRgb deepOrange700 = 0xFFE64A19;
inline constexpr QRgb deepOrange800 = 0xFFD84315;
inline constexpr QRgb deepOrange900 = 0xFFBF360C;
inline constexpr QRgb deepOrange = deepOrange500;

inline constexpr QRgb brown50 = 0xFFEFEBE9;
inline constexpr QRgb brown100 = 0xFFD7CCC8;
inline constexpr QRgb brown200 = 0xFFBCAAA4;
inline constexpr QRgb brown300 = 0xFFA1887F;
inline constexpr QRgb brown400 = 0xFF8D6E63;
inline constexpr QRgb brown500 = 0xFF795548;
inline constexpr QRgb brown600 = 0xFF6D4C41;
inline constexpr QRgb brown700 = 0xFF5D4037;
inline constexpr QRgb brown800 = 0xFF4E342E;
inline constexpr QRgb brown900 = 0xFF3E2723;
inline constexpr QRgb brown = brown500;

// The neutral hues are spelled grey and blueGrey, never gray, and have the same ten shades and
// alias as the coloured hues.
inline constexpr QRgb grey50 = 0xFFFAFAFA;
inline constexpr QRgb grey100 = 0xFFF5F5F5;
inline constexpr QRgb grey200 = 0xFFEEEEEE;
inline constexpr QRgb grey300 = 0xFFE0E0E0;
inline constexpr QRgb grey400 = 0xFFBDBDBD;
inline constexpr QRgb grey500 = 0xFF9E9E9E;
inline constexpr QRgb grey600 = 0xFF757575;
inline constexpr QRgb grey700 = 0xFF616161;
inline constexpr QRgb grey800 = 0xFF424242;
inline constexpr QRgb grey900 = 0xFF212121;
inline constexpr QRgb grey = grey500;

inline constexpr QRgb blueGrey50 = 0xFFECEFF1;
inline constexpr QRgb blueGrey100 = 0xFFCFD8DC;
inline constexpr QRgb blueGrey200 = 0xFFB0BEC5;
inline constexpr QRgb blueGrey300 = 0xFF90A4AE;
inline constexpr QRgb blueGrey400 = 0xFF78909C;
inline constexpr QRgb blueGrey500 = 0xFF607D8B;
inline constexpr QRgb blueGrey600 = 0xFF546E7A;
inline constexpr QRgb blueGrey700 = 0xFF455A64;
inline constexpr QRgb blueGrey800 = 0xFF37474F;
inline constexpr QRgb blueGrey900 = 0xFF263238;
inline constexpr QRgb blueGrey = blueGrey500;

// White and black have no shades and no alias; for their translucent forms use whiteAt and blackAt
// below.
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb black = 0xFF000000;

// Black or white at a given opacity ("black at 54 %").
constexpr QRgb blackAt(int percent) {
    // The percentage becomes an alpha of 0 to 255, and the +50 rounds to the nearest value: 54
    // gives (13770 + 50) / 100 = 138 = 0x8A, so 0x8A000000. 0 gives full transparency and 100
    // gives 255, which equals black. Red, green and blue stay zero.
    return (QRgb((percent * 255 + 50) / 100) << 24);
}
constexpr QRgb whiteAt(int percent) {
    // Uses the same alpha as blackAt, with the low 24 bits all set: whiteAt(54) is 0x8AFFFFFF and
    // whiteAt(100) equals white.
    return (QRgb((percent * 255 + 50) / 100) << 24) | 0x00FFFFFFu;
}

} // namespace MaterialColors
