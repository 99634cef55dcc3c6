// The button bitmap: each face strip of the skin's cells with the control's caption, and the panel
// pieces. A strip is painted inside its own cells only, so no strip reaches into another's.
#include "source/center/look/SkinCells.h"
#include "source/center/look/artwork/ArtDrawing.h"
#include "source/center/look/artwork/SkinArtwork.h"
#include "source/center/look/artwork/SkinPieces.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace skinart {
namespace {

// How a face shows its control where the template's caption is a code name or too long for the
// face; every other face carries the caption as the template gives it.
struct FaceLook {
    int id;           // the control; 0 with a name for an alternative face
    const char* name; // for alternative faces only
    const char* caption;
    Symbol symbol;
    Tone tone;
};

const FaceLook kFaceLooks[] = {
    {0, "Current screen (mosaic)", "Current screen", Symbol::None, Tone::Lit},
    {0, "Connect (connected)", "Connect", Symbol::None, Tone::Lit},
    {3, nullptr, "Close", Symbol::Power, Tone::Steel},
    {0, "Close (PTZ)", "Close", Symbol::Power, Tone::Steel},
    {0, "Close (search)", "Close", Symbol::Power, Tone::Steel},
    {6254, nullptr, "Show Log", Symbol::None, Tone::Steel},
    {1008, nullptr, "", Symbol::ArrowUp, Tone::Steel},
    {1009, nullptr, "", Symbol::ArrowDown, Tone::Steel},
    {1000, nullptr, "", Symbol::Grid2, Tone::Steel},
    {1001, nullptr, "", Symbol::Grid3, Tone::Steel},
    {1002, nullptr, "", Symbol::Grid4, Tone::Steel},
    {1005, nullptr, "", Symbol::FullScreen, Tone::Steel},
    {1405, nullptr, "", Symbol::Speaker, Tone::Steel},
    {6256, nullptr, "All", Symbol::None, Tone::Steel},
    {1084, nullptr, "", Symbol::ArrowUp, Tone::Steel},
    {1085, nullptr, "", Symbol::ArrowDown, Tone::Steel},
    {1086, nullptr, "", Symbol::ArrowLeft, Tone::Steel},
    {1087, nullptr, "", Symbol::ArrowRight, Tone::Steel},
    {1088, nullptr, "Zoom\nIn", Symbol::None, Tone::Steel},
    {1089, nullptr, "Zoom\nOut", Symbol::None, Tone::Steel},
    {1090, nullptr, "Focus\nIn", Symbol::None, Tone::Steel},
    {1091, nullptr, "Focus\nOut", Symbol::None, Tone::Steel},
    {1381, nullptr, "Open", Symbol::None, Tone::Steel},
    {1382, nullptr, "Close", Symbol::None, Tone::Steel},
    // The aux caption face: the site's caption is written over it at run time.
    {0, "aux caption", "", Symbol::None, Tone::Steel},
    {1237, nullptr, "Preset", Symbol::None, Tone::Steel},
    {1798, nullptr, "Pattern", Symbol::None, Tone::Steel},
    {1113, nullptr, "Date", Symbol::None, Tone::Steel},
    {1213, nullptr, "", Symbol::PlayBackward, Tone::Steel},
    {1214, nullptr, "", Symbol::Stop, Tone::Steel},
    {1215, nullptr, "", Symbol::PlayForward, Tone::Steel},
    {1216, nullptr, "", Symbol::First, Tone::Steel},
    {1217, nullptr, "", Symbol::StepBack, Tone::Steel},
    {1218, nullptr, "", Symbol::StepForward, Tone::Steel},
    {1219, nullptr, "", Symbol::Last, Tone::Steel},
    {1226, nullptr, "Reset", Symbol::None, Tone::Steel},
    {1227, nullptr, "1 : 1", Symbol::None, Tone::Steel},
    {1230, nullptr, "CD", Symbol::None, Tone::Steel},
    {1231, nullptr, "Backup", Symbol::Disk, Tone::Steel},
    {0, "BackUp (tools shown)", "Backup", Symbol::Disk, Tone::Lit},
    // The day cells: the day's number is written over them at run time.
    {1112, nullptr, "", Symbol::None, Tone::Sunday},
    {1120, nullptr, "", Symbol::None, Tone::Calendar},
    {1211, nullptr, "", Symbol::ChevronsDown, Tone::Steel},
    {1212, nullptr, "", Symbol::ChevronUp, Tone::Steel},
    {6252, nullptr, "About", Symbol::None, Tone::Steel},
    {6253, nullptr, "Help", Symbol::None, Tone::Steel},
    {3001, nullptr, "", Symbol::Bell, Tone::Steel},
    {3002, nullptr, "", Symbol::Monitor, Tone::Steel},
    {3003, nullptr, "", Symbol::Upgrade, Tone::Steel},
    {3004, nullptr, "", Symbol::Disk, Tone::Steel},
    {3005, nullptr, "", Symbol::Network, Tone::Steel},
    {3000, nullptr, "", Symbol::Cross, Tone::Steel},
    {1191, nullptr, "", Symbol::Minimise, Tone::Steel},
    {1193, nullptr, "", Symbol::Swap, Tone::Steel},
};

// The spinners come in pairs, up first: the date spinners 1201-1210 and the speed and delay
// spinners 1220-1223.
struct SpinnerRun {
    int first, last;
};
constexpr SpinnerRun kSpinners[] = {{1201, 1210}, {1220, 1223}};

Symbol SpinnerSymbol(int id) {
    for (const SpinnerRun& run : kSpinners)
        if (id >= run.first && id <= run.last)
            return (id - run.first) % 2 == 0 ? Symbol::ArrowUp : Symbol::ArrowDown;
    return Symbol::None;
}

struct Face {
    FaceContent content;
    Tone tone;
};

Face FaceOf(const SKIN_CELL_INFO& cell) {
    for (const FaceLook& look : kFaceLooks) {
        const bool match =
            look.id != 0 ? look.id == cell.id : cell.id == 0 && std::strcmp(look.name, cell.name) == 0;
        if (match)
            return {{QString::fromUtf8(look.caption), look.symbol}, look.tone};
    }
    if (const Symbol arrow = SpinnerSymbol(cell.id); arrow != Symbol::None)
        return {{QString(), arrow}, Tone::Steel};
    return {{QString::fromUtf8(cell.name), Symbol::None}, Tone::Steel};
}

// What of a face the button shows: a button smaller than its cell shows the cell's top-left part
// ("Audio Play Set"), so its caption goes there.
QSize VisibleSize(const tagSKIN_INFO& skin, const SKIN_CELL_INFO& cell) {
    if (cell.id == 1405)
        return QSize(std::min(skin.m_AudioPlay.cx, cell.size.cx),
                     std::min(skin.m_AudioPlay.cy, cell.size.cy));
    return QSize(cell.size.cx, cell.size.cy);
}

} // namespace

QSize ButtonBitmapSize(const tagSKIN_INFO& skin) {
    int right = 0, bottom = 0;
    for (const SKIN_CELL_INFO& c : GetSkinButtonCells(skin)) {
        right = std::max<int>(right, c.cell.x + c.size.cx * c.faces);
        bottom = std::max<int>(bottom, c.cell.y + c.size.cy);
    }
    for (const SKIN_PIECE_INFO& piece : GetSkinPieces(skin)) {
        right = std::max<int>(right, piece.source.x + piece.size.cx);
        bottom = std::max<int>(bottom, piece.source.y + piece.size.cy);
    }
    // One spare column and row, as the sheet's cells keep from its left and top edges.
    return QSize(right + 1, bottom + 1);
}

QImage DrawButtonBitmap(const tagSKIN_INFO& skin) {
    const QSize size = ButtonBitmapSize(skin);
    QImage sheet = MakeSheet(size.width(), size.height());
    QPainter p(&sheet);
    for (const SKIN_CELL_INFO& cell : GetSkinButtonCells(skin)) {
        const Face face = FaceOf(cell);
        const QSize visible = VisibleSize(skin, cell);
        for (int n = 0; n < cell.faces; ++n) {
            const QRect whole(cell.cell.x + n * cell.size.cx, cell.cell.y, cell.size.cx, cell.size.cy);
            const auto state = static_cast<FaceState>(n);
            if (visible != whole.size()) {
                // The unseen rest of a larger cell keeps the face's look.
                DrawFace(p, whole, face.tone, state, {});
            }
            DrawFace(p, QRect(whole.topLeft(), visible), face.tone, state, face.content);
        }
    }
    for (const SKIN_PIECE_INFO& piece : GetSkinPieces(skin))
        DrawPiece(p, skin, piece);
    p.end();
    return sheet;
}

} // namespace skinart
