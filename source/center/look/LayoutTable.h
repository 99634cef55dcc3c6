// Per-language places and bitmap cells of the skinned controls that the setup, analytics, user,
// log and password pages share. Their templates are laid out in dialog units, so a page grows with
// the font of the user's language and the skinned buttons drawn over it must move with it; their
// button bitmap holds the command captions of every language. One table, chosen once by the
// language name at start-up, reached through g_pLayoutTable.
//
// The table is a flat run of 32-bit values in a fixed order; pages read it either through the
// named entries below or by the number of a value (GetValue), and both name the same value.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <cstdint>

// A skinned button: its place on the page, the top-left corner of its first face in the bitmap,
// its size and whether it is shown.
struct LAYOUT_GROUP {
    int32_t x, y;
    int32_t bx, by;
    int32_t cx, cy;
    int32_t shown;
};
static_assert(sizeof(LAYOUT_GROUP) == 7 * 4);

// A piece copied from the bitmap onto a page: destination, source, size, and a second
// destination that no page reads.
struct LAYOUT_PIECE {
    int32_t x, y;
    int32_t sx, sy;
    int32_t cx, cy;
    int32_t x2, y2;
};
static_assert(sizeof(LAYOUT_PIECE) == 8 * 4);

// A keypad key: as a group, with a second place (dialog x, y) that no page reads before the flag.
struct LAYOUT_KEY {
    int32_t x, y;
    int32_t bx, by;
    int32_t cx, cy;
    int32_t dx, dy;
    int32_t shown;
};
static_assert(sizeof(LAYOUT_KEY) == 9 * 4);

class CLayoutTable {
public:
    static constexpr int kHeaderValues = 9;
    static constexpr int kDivisionButtons = 6;
    static constexpr int kCameras = 16;
    static constexpr int kKeypadKeys = 13;

    // Clears the table and fills it for g_strLanguage.
    CLayoutTable();
    // Fills the table for a language name, compared whole and with its case: "English"; "Spanish"
    // or "French"; "Chinese"; "Taiwanese"; "Japanese"; "Russian" or "Polish"; "Korean";
    // "Portuguese". Any other name ("Francais", "Español") takes the English values.
    void Fill(const char* language);
    // Every value zero.
    void Clear();

    // Value number index of the table; 0 for a number outside it.
    int32_t GetValue(int index) const;
    static constexpr int GetValueCount();

    // Values 0-8, which no page reads: 100, 1, 13, 28, 880, 660, then -70 for the languages whose
    // pages are 70 pixels wider (else 0), the language's command-row lift (557 - its row's y),
    // and 1.
    int32_t m_anHeader[kHeaderValues];
    // Values 9, 16, 23: the command buttons at the bottom of every skinned page, 54 x 52.
    LAYOUT_GROUP m_SendButton; // captioned "Setup" in the templates
    LAYOUT_GROUP m_CloseButton;
    LAYOUT_GROUP m_HelpButton;
    // Value 30: the division buttons of the Screen Division page, a row 38 apart, 35 x 36.
    LAYOUT_GROUP m_aDivisionButton[kDivisionButtons];
    // Value 72: the Screen Division page's camera selector, two rows of eight, 21 apart.
    POINT m_aDivisionCamera[kCameras];
    // Value 104: the camera row of the Communication / Network page, 21 apart.
    POINT m_aModemCamera[kCameras];
    // Values 136-165: not read by any page; the pages address what follows by number.
    int32_t m_anUnused136[30];
    // Value 166: the camera buttons shared by the camera selectors of the setup pages, two columns
    // of eight, 16 x 16; camera n's cell is values 168 + 7 (n - 1), 169 + 7 (n - 1).
    LAYOUT_GROUP m_aCameraButton[kCameras];
    // Values 278-295: not read by any page.
    int32_t m_anUnused278[18];
    // Values 296-303: the keypad piece of the password pages (296-301: destination, source, size).
    LAYOUT_PIECE m_KeypadPiece;
    // Value 304: the keypad keys: the first alone on the top row, the other twelve in three columns
    // of four rows.
    LAYOUT_KEY m_aKeypadKey[kKeypadKeys];
};

static_assert(offsetof(CLayoutTable, m_SendButton) == 9 * 4);
static_assert(offsetof(CLayoutTable, m_CloseButton) == 16 * 4);
static_assert(offsetof(CLayoutTable, m_HelpButton) == 23 * 4);
static_assert(offsetof(CLayoutTable, m_aDivisionButton) == 30 * 4);
static_assert(offsetof(CLayoutTable, m_aDivisionCamera) == 72 * 4);
static_assert(offsetof(CLayoutTable, m_aModemCamera) == 104 * 4);
static_assert(offsetof(CLayoutTable, m_aCameraButton) + offsetof(LAYOUT_GROUP, bx) == 168 * 4);
static_assert(offsetof(CLayoutTable, m_KeypadPiece) == 296 * 4);
static_assert(offsetof(CLayoutTable, m_aKeypadKey) == 304 * 4);
static_assert(sizeof(CLayoutTable) == 421 * 4);

constexpr int CLayoutTable::GetValueCount() {
    return static_cast<int>(sizeof(CLayoutTable) / sizeof(int32_t));
}

// The client's one table; made by the start-up before the skin record, deleted at exit.
extern CLayoutTable* g_pLayoutTable;
