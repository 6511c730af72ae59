// Button style bits, text formats and icon positions of the custom buttons, with their numeric
// values as the program's vocabulary.
#pragma once

#include <cstdint>

inline constexpr uint32_t BS_PUSHBUTTON = 0x0000;
inline constexpr uint32_t BS_AUTOCHECKBOX = 0x0003;
inline constexpr uint32_t BS_AUTORADIOBUTTON = 0x0009;
inline constexpr uint32_t BS_OWNERDRAW = 0x000B;
inline constexpr uint32_t BS_LEFT = 0x0100;
inline constexpr uint32_t BS_RIGHT = 0x0200;
inline constexpr uint32_t BS_CENTER = 0x0300;
inline constexpr uint32_t BS_PUSHLIKE = 0x1000;
inline constexpr uint32_t BS_FLAT = 0x8000;

// Text formats (combinations of DT_* bits).
inline constexpr int DT_CENTER = 0x01;
inline constexpr int DT_RIGHT = 0x02;
inline constexpr int DT_VCENTER = 0x04;
inline constexpr int DT_BOTTOM = 0x08;
inline constexpr int DT_SINGLELINE = 0x20;

// Icon positions of CFlatButton::SetIcon.
inline constexpr int kIconLeft = 256;
inline constexpr int kIconRight = 512;
inline constexpr int kIconAbove = 768;

// What the style bits make of a flat button.
struct FlatButtonMode {
    bool pushLike;
    bool flat;
    int mode;  // 0 push button, 2 check box, 4 radio button
};

// The mode rules: BS_PUSHLIKE and BS_FLAT bits; the low byte's two low bits both set make a
// check box, else bits 0 and 3 both set a radio button, else a push button (always push-like).
FlatButtonMode FlatButtonModeOf(uint32_t style);

// Text format by the alignment bits (style & 0x300): BS_LEFT 36, BS_RIGHT 38, otherwise 37.
int TextFormatOf(uint32_t style);
