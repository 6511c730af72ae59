/*
 * Turns a style word into a flat button's mode and text format by plain bit tests.
 */
#include "controls/button_styles.h"

FlatButtonMode FlatButtonModeOf(uint32_t style)
{
    FlatButtonMode result{(style & BS_PUSHLIKE) != 0, (style & BS_FLAT) != 0, 0};
    const uint32_t low = style & 0xFF;
    // The check-box test comes first, so a low byte with bits 0, 1 and 3 all set counts as a check
    // box.
    if ((low & 0x03) == 0x03) {
        result.mode = 2;
    } else if ((low & 0x09) == 0x09) {
        result.mode = 4;
    } else {
        result.mode = 0;
        result.pushLike = true;
    }
    return result;
}

int TextFormatOf(uint32_t style)
{
    // Both 0 and BS_CENTER fall to the default and centre the text.
    switch (style & 0x300) {
    case BS_LEFT: return DT_VCENTER | DT_SINGLELINE;              // 36
    case BS_RIGHT: return DT_RIGHT | DT_VCENTER | DT_SINGLELINE;  // 38
    default: return DT_CENTER | DT_VCENTER | DT_SINGLELINE;       // 37
    }
}
