#include "source/center/look/LayoutTable.h"

#include "source/center/common/LanguageName.h"

#include <cstring>
#include <string_view>

CLayoutTable* g_pLayoutTable = nullptr;

namespace {

// What changes with the language. The first two names share a row.
struct LanguageLayout {
    std::string_view names[2];
    int32_t commandX; // x of the send button; Close and Help follow 74 apart
    int32_t commandY; // y of the command row
    POINT sendCell;   // the caption images of the command buttons in this language
    POINT closeCell;
    POINT helpCell;
    POINT divisionButton;  // the first division button
    POINT divisionCamera;  // the first point of the division camera selector
    POINT modemCamera;     // the first point of the modem page's camera row
    int32_t cameraColumnX; // the first column of camera buttons; the second stands 26 right
    POINT keypad;          // where the keypad piece goes
    POINT firstKey;        // the keypad key alone on the top row
    int32_t widerPages;    // -70 for the languages whose pages are 70 wider, else 0
};

// Searched in this order; a name that none names takes the first row.
constexpr LanguageLayout kLanguages[] = {
    {{"English", ""},
     530,
     552,
     {1, 321},
     {164, 374},
     {327, 374},
     {80, 75},
     {105, 180},
     {160, 338},
     406,
     {637, 397},
     {672, 404},
     0},
    {{"Spanish", "French"},
     530,
     547,
     {1, 321},
     {164, 374},
     {327, 374},
     {80, 75},
     {105, 180},
     {160, 338},
     406,
     {637, 397},
     {672, 404},
     0},
    {{"Chinese", ""},
     530,
     514,
     {1, 374},
     {164, 374},
     {327, 374},
     {80, 75},
     {105, 180},
     {160, 313},
     406,
     {637, 353},
     {672, 360},
     0},
    {{"Taiwanese", ""},
     530,
     514,
     {1, 374},
     {164, 374},
     {327, 480},
     {80, 75},
     {105, 180},
     {160, 313},
     406,
     {637, 353},
     {672, 360},
     0},
    {{"Japanese", ""},
     600,
     507,
     {1, 427},
     {164, 427},
     {327, 427},
     {108, 75},
     {133, 180},
     {188, 313},
     476,
     {760, 373},
     {795, 380},
     -70},
    {{"Russian", "Polish"},
     530,
     552,
     {1, 321},
     {164, 374},
     {327, 374},
     {80, 75},
     {105, 180},
     {160, 338},
     406,
     {637, 397},
     {672, 404},
     0},
    {{"Korean", ""},
     600,
     509,
     {164, 268},
     {421, 256},
     {164, 215},
     {108, 60},
     {133, 165},
     {188, 313},
     476,
     {705, 353},
     {740, 360},
     -70},
    {{"Portuguese", ""},
     530,
     545,
     {1, 534},
     {164, 534},
     {327, 374},
     {80, 75},
     {105, 180},
     {160, 338},
     406,
     {637, 397},
     {672, 404},
     0},
};

const LanguageLayout& LayoutFor(std::string_view language) {
    for (const LanguageLayout& row : kLanguages)
        for (std::string_view name : row.names)
            if (!name.empty() && name == language)
                return row;
    return kLanguages[0];
}

// Fixed numbers of the pages' bitmap and places.
constexpr int32_t kCommandPitch = 74;
constexpr int32_t kCommandWidth = 54, kCommandHeight = 52;
constexpr int32_t kCommandRowBase = 557; // the header's lift is this less the row's y
constexpr int32_t kDivisionPitch = 38;
constexpr int32_t kDivisionWidth = 35, kDivisionHeight = 36;
constexpr int32_t kDivisionCellX[2] = {1, 107};
constexpr int32_t kDivisionCellY[3] = {102, 139, 176};
constexpr int32_t kCameraPointPitch = 21;
constexpr int32_t kDivisionCameraRowPitch = 23; // the selector's second row
constexpr int32_t kCameraButtonTop = 24, kCameraButtonPitch = 34, kCameraColumnPitch = 26;
constexpr int32_t kCameraButtonSize = 16;
constexpr int32_t kCameraCellX[3] = {421, 470, 519};
constexpr int32_t kCameraCellTop = 101, kCameraCellPitch = 17, kCameraCellsPerColumn = 6;
constexpr POINT kKeypadSource = {234, 1};
constexpr int32_t kKeypadWidth = 99, kKeypadHeight = 105;
constexpr POINT kKeypadSecondPlace = {205, 43};
// Keys below the first, from the first key's place: three columns, four rows.
constexpr int32_t kKeyColumnX[3] = {-25, 1, 26};
constexpr int32_t kKeyColumnWidth[3] = {27, 28, 27};
constexpr int32_t kKeyRowY[4] = {18, 36, 55, 73};
constexpr int32_t kKeyRowHeight[4] = {18, 19, 18, 19};
constexpr int32_t kFirstKeyWidth = 28, kFirstKeyHeight = 18;
// Key faces: one strip per key, one under another, right of the camera cells.
constexpr int32_t kKeyCellX = 584, kKeyCellTop = 1, kKeyCellPitch = 20;

LAYOUT_GROUP Group(int32_t x, int32_t y, POINT cell, int32_t cx, int32_t cy) {
    return {x, y, cell.x, cell.y, cx, cy, 1};
}

} // namespace

CLayoutTable::CLayoutTable() {
    Fill(g_strLanguage.c_str());
}

void CLayoutTable::Clear() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
}

int32_t CLayoutTable::GetValue(int index) const {
    if (index < 0 || index >= GetValueCount())
        return 0;
    int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const char*>(this) + index * sizeof(int32_t), sizeof value);
    return value;
}

void CLayoutTable::Fill(const char* language) {
    Clear();
    const LanguageLayout& lang = LayoutFor(language ? language : "");

    const int32_t header[kHeaderValues] = {
        100, 1, 13, 28, 880, 660, lang.widerPages, kCommandRowBase - lang.commandY, 1};
    std::memcpy(m_anHeader, header, sizeof header);

    m_SendButton = Group(lang.commandX, lang.commandY, lang.sendCell, kCommandWidth, kCommandHeight);
    m_CloseButton =
        Group(m_SendButton.x + kCommandPitch, lang.commandY, lang.closeCell, kCommandWidth, kCommandHeight);
    m_HelpButton =
        Group(m_CloseButton.x + kCommandPitch, lang.commandY, lang.helpCell, kCommandWidth, kCommandHeight);

    for (int k = 0; k < kDivisionButtons; ++k)
        m_aDivisionButton[k] =
            Group(lang.divisionButton.x + kDivisionPitch * k, lang.divisionButton.y,
                  {kDivisionCellX[k % 2], kDivisionCellY[k / 2]}, kDivisionWidth, kDivisionHeight);

    for (int n = 0; n < kCameras; ++n) {
        m_aDivisionCamera[n] = {lang.divisionCamera.x + kCameraPointPitch * (n % 8),
                                lang.divisionCamera.y + kDivisionCameraRowPitch * (n / 8)};
        m_aModemCamera[n] = {lang.modemCamera.x + kCameraPointPitch * n, lang.modemCamera.y};
        m_aCameraButton[n] = Group(lang.cameraColumnX + kCameraColumnPitch * (n / 8),
                                   kCameraButtonTop + kCameraButtonPitch * (n % 8),
                                   {kCameraCellX[n / kCameraCellsPerColumn],
                                    kCameraCellTop + kCameraCellPitch * (n % kCameraCellsPerColumn)},
                                   kCameraButtonSize, kCameraButtonSize);
    }

    m_KeypadPiece = {lang.keypad.x, lang.keypad.y, kKeypadSource.x,      kKeypadSource.y,
                     kKeypadWidth,  kKeypadHeight, kKeypadSecondPlace.x, kKeypadSecondPlace.y};

    // The second place of a key is its place within the keypad piece.
    const auto key = [&](int32_t x, int32_t y, int k, int32_t cx, int32_t cy) {
        return LAYOUT_KEY{x,  y,  kKeyCellX,         kKeyCellTop + kKeyCellPitch * k,
                          cx, cy, x - lang.keypad.x, y - lang.keypad.y,
                          1};
    };
    m_aKeypadKey[0] = key(lang.firstKey.x, lang.firstKey.y, 0, kFirstKeyWidth, kFirstKeyHeight);
    for (int k = 1; k < kKeypadKeys; ++k) {
        const int row = (k - 1) / 3, column = (k - 1) % 3;
        m_aKeypadKey[k] = key(lang.firstKey.x + kKeyColumnX[column], lang.firstKey.y + kKeyRowY[row], k,
                              kKeyColumnWidth[column], kKeyRowHeight[row]);
    }
}
