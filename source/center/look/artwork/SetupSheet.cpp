// The setup pages' sheet: the faces the layout table hands to the skinned buttons of the setup,
// analytics, user and password pages. The command buttons carry their captions in the language
// group whose table first names the cell; division, camera and keypad faces and the keypad piece are
// the same for every language.
#include "source/center/look/LayoutTable.h"
#include "source/center/look/artwork/ArtDrawing.h"
#include "source/center/look/artwork/SkinArtwork.h"

#include <QFontDatabase>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace skinart {
namespace {

// Command-button captions by language name, in the order the layout table compares the names: a
// cell several languages share shows the captions of the first of them.
struct CommandCaptions {
    const char* language;
    QFontDatabase::WritingSystem script;
    const char* send;
    const char* close;
    const char* help;
};
const CommandCaptions kCaptions[] = {
    {"English", QFontDatabase::Latin, "Send", "Close", "Help"},
    {"Spanish", QFontDatabase::Latin, "Enviar", "Cerrar", "Ayuda"},
    {"French", QFontDatabase::Latin, "Envoyer", "Fermer", "Aide"},
    {"Chinese", QFontDatabase::SimplifiedChinese, "发送", "关闭", "帮助"},
    {"Taiwanese", QFontDatabase::TraditionalChinese, "傳送", "關閉", "說明"},
    {"Japanese", QFontDatabase::Japanese, "送信", "閉じる", "ヘルプ"},
    {"Russian", QFontDatabase::Cyrillic, "Послать", "Закрыть", "Справка"},
    {"Polish", QFontDatabase::Latin, "Wyślij", "Zamknij", "Pomoc"},
    {"Korean", QFontDatabase::Korean, "전송", "닫기", "도움말"},
    {"Portuguese", QFontDatabase::Latin, "Enviar", "Fechar", "Ajuda"},
};

// The screen divisions of the division buttons in table order: 4, 6, 9, 10, 13 and 16 cells.
constexpr Symbol kDivisionSymbols[CLayoutTable::kDivisionButtons] = {
    Symbol::Grid2, Symbol::Grid6, Symbol::Grid3, Symbol::Grid10, Symbol::Grid13, Symbol::Grid4};
// The keypad: a clear key alone on top, then three columns of digits with * and #.
const char* const kKeyCaptions[CLayoutTable::kKeypadKeys] = {"C", "1", "2", "3", "4", "5", "6",
                                                             "7", "8", "9", "*", "0", "#"};

constexpr int kCommandFaces = 3;

// The font family for a script: Liberation Sans for the Latin and Cyrillic ones, else the first
// installed family that writes it; empty when none does.
QString FamilyFor(QFontDatabase::WritingSystem script) {
    if (script == QFontDatabase::Latin || script == QFontDatabase::Cyrillic)
        return QStringLiteral("Liberation Sans");
    const QStringList families = QFontDatabase::families(script);
    return families.isEmpty() ? QString() : families.first();
}

class SheetPainter {
public:
    explicit SheetPainter(QPainter& p) : m_p(p) {}

    // Draws a strip unless one was drawn at that cell already.
    void Faces(const QRect& first, int faces, Tone tone, const FaceContent& content,
               const QString& family = {}) {
        for (const QPoint& done : m_done)
            if (done == first.topLeft())
                return;
        m_done.push_back(first.topLeft());
        for (int n = 0; n < faces; ++n)
            DrawFace(m_p, first.translated(n * first.width(), 0), tone, static_cast<FaceState>(n), content,
                     family);
    }

private:
    QPainter& m_p;
    std::vector<QPoint> m_done; // the first faces drawn so far
};

QRect FirstFace(int32_t bx, int32_t by, int32_t cx, int32_t cy) {
    return QRect(bx, by, cx, cy);
}

} // namespace

QImage DrawSetupSheet() {
    // The sheet's size: every language's cells and the keypad piece.
    int right = 0, bottom = 0;
    std::vector<CLayoutTable> tables;
    for (const CommandCaptions& captions : kCaptions) {
        CLayoutTable& t = tables.emplace_back();
        t.Fill(captions.language);
        const auto grow = [&](int32_t x, int32_t y, int32_t cx, int32_t cy, int faces) {
            right = std::max(right, x + cx * faces);
            bottom = std::max(bottom, y + cy);
        };
        for (const LAYOUT_GROUP* g : {&t.m_SendButton, &t.m_CloseButton, &t.m_HelpButton})
            grow(g->bx, g->by, g->cx, g->cy, kCommandFaces);
        for (const LAYOUT_GROUP& g : t.m_aDivisionButton)
            grow(g.bx, g.by, g.cx, g.cy, 3);
        for (const LAYOUT_GROUP& g : t.m_aCameraButton)
            grow(g.bx, g.by, g.cx, g.cy, 3);
        for (const LAYOUT_KEY& k : t.m_aKeypadKey)
            grow(k.bx, k.by, k.cx, k.cy, 3);
        grow(t.m_KeypadPiece.sx, t.m_KeypadPiece.sy, t.m_KeypadPiece.cx, t.m_KeypadPiece.cy, 1);
    }
    QImage sheet = MakeSheet(right + 1, bottom + 1);
    QPainter p(&sheet);
    SheetPainter faces(p);

    for (size_t k = 0; k < tables.size(); ++k) {
        const CLayoutTable& t = tables[k];
        const CommandCaptions& words = kCaptions[k];
        // A script no installed font writes keeps the English words.
        QString family = FamilyFor(words.script);
        const CommandCaptions& shown = family.isEmpty() ? kCaptions[0] : words;
        if (family.isEmpty() || words.script == QFontDatabase::Latin ||
            words.script == QFontDatabase::Cyrillic)
            family.clear();
        const struct {
            const LAYOUT_GROUP& group;
            const char* caption;
            Symbol symbol;
        } commands[] = {{t.m_SendButton, shown.send, Symbol::Upgrade},
                        {t.m_CloseButton, shown.close, Symbol::Cross},
                        {t.m_HelpButton, shown.help, Symbol::None}};
        for (const auto& c : commands) {
            FaceContent content{QString::fromUtf8(c.caption), c.symbol};
            if (c.symbol == Symbol::None)
                content.caption = QStringLiteral("?\n") + content.caption;
            faces.Faces(FirstFace(c.group.bx, c.group.by, c.group.cx, c.group.cy), kCommandFaces,
                        Tone::Command, content, family);
        }
    }

    const CLayoutTable& t = tables.front();
    for (int k = 0; k < CLayoutTable::kDivisionButtons; ++k) {
        const LAYOUT_GROUP& g = t.m_aDivisionButton[k];
        faces.Faces(FirstFace(g.bx, g.by, g.cx, g.cy), 3, Tone::Steel, {QString(), kDivisionSymbols[k]});
    }
    for (int n = 0; n < CLayoutTable::kCameras; ++n) {
        const LAYOUT_GROUP& g = t.m_aCameraButton[n];
        faces.Faces(FirstFace(g.bx, g.by, g.cx, g.cy), 3, Tone::Steel,
                    {QString::number(n + 1), Symbol::None});
    }
    for (int k = 0; k < CLayoutTable::kKeypadKeys; ++k) {
        const LAYOUT_KEY& key = t.m_aKeypadKey[k];
        faces.Faces(FirstFace(key.bx, key.by, key.cx, key.cy), 3, Tone::Steel,
                    {QString::fromUtf8(kKeyCaptions[k]), Symbol::None});
    }
    const QRect keypad(t.m_KeypadPiece.sx, t.m_KeypadPiece.sy, t.m_KeypadPiece.cx, t.m_KeypadPiece.cy);
    DrawPanel(p, keypad);
    DrawWell(p, keypad.adjusted(4, 4, -4, -4), QColor(22, 26, 32));
    p.end();
    return sheet;
}

} // namespace skinart
