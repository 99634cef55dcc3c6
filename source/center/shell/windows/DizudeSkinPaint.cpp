// The main window's face: the background of the layout, the panel pieces cut from the button
// bitmap, and the numbers and texts the window shows without controls. Every call paints from the
// state as it is; nothing is kept between calls.
#include "source/center/shell/windows/DizudeSkinDlg.h"
#include "source/center/tools/backup/SiteBackupStrip.h"
#include "source/center/tools/backup/windows/MainBackup.h"

#include "libs/playengine/VThreadPlay.h"
#include "platform/storerecords/VIFManager.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DC.h"
#include "source/center/common/windows/TextDrawing.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t IDS_SERVER_IP = 65232;
constexpr uint32_t IDS_SERVER_ID = 65233;
constexpr uint32_t IDS_SITE_FONT = 62025; // "MS Sans Serif"
constexpr uint32_t IDS_RECEIVE = 63001;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kSiteText = RGB(200, 200, 150);
constexpr COLORREF kReceiveText = RGB(255, 255, 200);
constexpr COLORREF kBackupRunningText = RGB(255, 230, 120);
constexpr COLORREF kBackupEndedText = RGB(140, 230, 140);
constexpr COLORREF kBackupFailedText = RGB(255, 120, 110);
constexpr int kBackupLineHeight = 11;
constexpr int kBold = 700;
constexpr int kNormal = 400;
constexpr const char* kNumberFace = "Arial";

// The site lines' font: an address of 12 characters or more takes the smaller one.
constexpr size_t kLongAddress = 12;
struct SiteFont {
    int height, width;
};
constexpr SiteFont kSiteFont = {11, 8};
constexpr SiteFont kSiteFontSmall = {10, 7};

void CopyPiece(CDC* dc, const CDib& bitmap, const SKIN_PIECE& piece) {
    dc->StretchDib(piece.x, piece.y, piece.cx, piece.cy, bitmap, piece.sx, piece.sy, piece.cx, piece.cy,
                   SRCCOPY);
}

void DrawNumber(CDC* dc, const RECT& box, const char* format, int value, int height) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    DrawTextCached(dc, box.left, box.top, text, height, 0, kBold, kWhite, kNumberFace, TRANSPARENT);
}

// A fixed text field of a record, read up to its bound: no terminator is promised.
template <size_t N> std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

} // namespace

// A site's backup, in the top bar of either layout beside the backup animation: what it does and
// where it goes, in yellow while it runs, green once ended and red once failed.
void CDizudeSkinDlg::DrawSiteBackupLines(CDC* dc) {
    const backup::SiteBackupReport& report = Backup().SiteWatch().Current();
    if (report.line1.empty())
        return;
    const COLORREF color = report.failed                      ? kBackupFailedText
                           : Backup().SiteWatch().IsWaiting() ? kBackupRunningText
                                                              : kBackupEndedText;
    // The rows stay within the strip, whose area is what the window repaints for it; a report too
    // long for it is wrapped and its names shortened, so what it says keeps its sense.
    const RECT& box = CMainBackup::kSiteBackupLineRect;
    const int room = box.right - box.left;
    const size_t rowCount = static_cast<size_t>((box.bottom - box.top - 1) / kBackupLineHeight);
    // Measured in the bold face, the wider of the two: whatever fits bold fits plain.
    const backup::StripRows strip =
        backup::FitSiteBackupStrip(report, rowCount, room, [dc](const std::string& text) {
            return TextWidthCached(dc, text, kBackupLineHeight, 0, kBold, kNumberFace);
        });
    for (size_t n = 0; n < strip.rows.size(); ++n)
        DrawTextCached(dc, box.left, box.top + 1 + static_cast<int>(n) * kBackupLineHeight,
                       strip.rows[n].c_str(), kBackupLineHeight, 0,
                       n == 0 && strip.headlineAlone ? kBold : kNormal, color, kNumberFace, TRANSPARENT);
}

void CDizudeSkinDlg::DrawStatusPanel(CDC* dc) {
    if (!dc || !g_pSkinInfo)
        return;
    const tagSKIN_INFO& skin = *g_pSkinInfo;
    const bool search = m_bSearchLayout != 0;
    const bool ptz = !search && m_bPtzPanel != 0;

    // 1. The layout's background.
    if (const CDibEx* background = search ? SearchBackground() : m_pSkinMain.get();
        background && !background->IsEmpty())
        dc->StretchDib(0, 0, kMainWidth, kMainHeight, *background, 0, 0, kMainWidth, kMainHeight, SRCCOPY);
    DrawSiteBackupLines(dc);

    // 2. The layout's panel from the button bitmap.
    const CDibEx* buttons = m_pSkinButtons.get();
    if (buttons && !buttons->IsEmpty()) {
        if (search) {
            CopyPiece(dc, *buttons, skin.m_SearchPanel);
            // The status panel slides down out of the search panel: it grows by the offset and its
            // source starts that much higher.
            const int offset = m_nPanelSlide;
            dc->StretchDib(skin.m_ptStatusPanel.x, skin.m_ptStatusPanel.y, skin.m_nStatusPanelWidth,
                           skin.m_nStatusPanelClosedHeight + offset, *buttons, skin.m_ptStatusPanelSource.x,
                           skin.m_ptStatusPanelSource.y + skin.m_nSlideDistance - offset,
                           skin.m_nStatusPanelWidth, skin.m_nStatusPanelClosedHeight + offset, SRCCOPY);
            CopyPiece(dc, *buttons, skin.m_SearchTools);
            const int model = currentsite::SiteModel();
            const SkinSearchStrip strip = model == 1008   ? SKIN_STRIP_MODEL_1008
                                          : model == 1004 ? SKIN_STRIP_MODEL_1004
                                                          : SKIN_STRIP_STANDARD;
            CopyPiece(dc, *buttons, skin.m_aSearchStrip[strip]);
            CopyPiece(dc, *buttons, skin.m_SearchPlayPiece);
            CopyPiece(dc, *buttons, skin.m_SpeedPiece);
            CopyPiece(dc, *buttons, skin.m_DelayPiece);
            const SIZE knob = skin.m_szSliderKnob;
            dc->StretchDib(Sliders().m_ptSharpKnob.x, Sliders().m_ptSharpKnob.y, knob.cx, knob.cy, *buttons,
                           skin.m_ptSharpKnobCell.x, skin.m_ptSharpKnobCell.y, knob.cx, knob.cy, SRCCOPY);
            dc->StretchDib(Sliders().m_ptSizeKnob.x, Sliders().m_ptSizeKnob.y, knob.cx, knob.cy, *buttons,
                           skin.m_ptSizeKnobCell.x, skin.m_ptSizeKnobCell.y, knob.cx, knob.cy, SRCCOPY);

            // The shown frame's time in the site's own zone, while the panel is fully open; the
            // calendar shows the day.
            if (m_bPanelOpen && m_bPanelShown && m_Playback.Thread()) {
                SYSTEMTIME local{};
                if (m_Playback.PlayTime().GetLocalSystemTime(m_Playback.TimeZone(), &local, nullptr)) {
                    DrawNumber(dc, skin.m_rcYear, "%04d", local.wYear, 17);
                    DrawNumber(dc, skin.m_rcMonth, "%02d", local.wMonth, 22);
                    DrawNumber(dc, skin.m_rcHour, "%02d", local.wHour, 17);
                    DrawNumber(dc, skin.m_rcMinute, "%02d", local.wMinute, 17);
                }
            }
            DrawNumber(dc, skin.m_rcSpeedStep, "%.2d", m_Playback.Speed(), 17);
            DrawNumber(dc, skin.m_rcDelayStep, "%.2d", m_Playback.DelayIndex(), 17);
        } else if (ptz) {
            for (const SKIN_PIECE& piece : skin.m_aPtzPiece)
                CopyPiece(dc, *buttons, piece);
            DrawTextCached(dc, skin.m_ptPtzCameraText.x, skin.m_ptPtzCameraText.y, m_szPtzCamera,
                           skin.m_nPtzCameraFontHeight, 0, kBold, kWhite, kNumberFace, TRANSPARENT);
            if (!m_pPtzState)
                return;
            m_pPtzState = m_pPtzSpec->GetPanelState(GetPtzCamera());
            if (!m_pPtzState)
                return;
            if (m_pPtzState->HasIris())
                CopyPiece(dc, *buttons, skin.m_IrisPiece);
            int32_t presets = 0;
            if (m_pPtzState->HasPresets(presets))
                CopyPiece(dc, *buttons, skin.m_PresetPiece);
        } else {
            CopyPiece(dc, *buttons, skin.m_LivePanel);
        }

        // 3. The row labels under the video area.
        if (!search && !ptz) {
            const bool connected = currentsite::IsSessionConnected();
            if (connected)
                CopyPiece(dc, *buttons, skin.m_SiteLabel);
            if (connected && m_ClientConfig.GetControlStatusBar())
                CopyPiece(dc, *buttons, skin.m_OutputLabel);
            if (connected && m_ClientConfig.GetSensorStatusBar())
                CopyPiece(dc, *buttons, skin.m_SensorLabel);
        }
    }

    // 4. and 5. The site box of the LAN status panel: the connected site's address and ID.
    const bool connected = currentsite::IsSessionConnected();
    if (g_bLanMode && (!search || connected)) {
        POINT box = {skin.m_SiteInfo.x, skin.m_SiteInfo.y};
        POINT line1 = {box.x + skin.m_ptSiteLine1.x, box.y + skin.m_ptSiteLine1.y};
        POINT line2 = {box.x + skin.m_ptSiteLine2.x, box.y + skin.m_ptSiteLine2.y};
        if (search) {
            box = skin.m_ptSiteInfoSearch;
            line1 = skin.m_ptSiteLine1Search;
            line2 = skin.m_ptSiteLine2Search;
        }
        if (buttons && !buttons->IsEmpty())
            dc->StretchDib(box.x, box.y, skin.m_SiteInfo.cx, skin.m_SiteInfo.cy, *buttons, skin.m_SiteInfo.sx,
                           skin.m_SiteInfo.sy, skin.m_SiteInfo.cx, skin.m_SiteInfo.cy, SRCCOPY);
        if (const CSiteSetupStore* store = CurrentSiteHandle().store;
            connected && store && store->m_pSiteInfo) {
            const CSiteInfo& site = *store->m_pSiteInfo;
            const std::string address = FieldText(site.szAddress);
            const std::string id = FieldText(site.szSiteID);
            const SiteFont font = !search && address.size() >= kLongAddress ? kSiteFontSmall : kSiteFont;
            const std::string face = LoadResString(IDS_SITE_FONT);
            const std::string ip = LoadResString(IDS_SERVER_IP) + ": " + address;
            const std::string sid = LoadResString(IDS_SERVER_ID) + ": " + id;
            DrawOutlinedText(dc, line1.x, line1.y, ip.c_str(), font.height, font.width, kBold, kBlack,
                             kSiteText, face.c_str(), TRANSPARENT);
            DrawOutlinedText(dc, line2.x, line2.y, sid.c_str(), font.height, font.width, kBold, kBlack,
                             kSiteText, face.c_str(), TRANSPARENT);
        }
    }

    // 6. The receive label of the live layout.
    if (!search && !ptz && !m_bRunFromCd && g_bLanMode) {
        const std::string receive = LoadResString(IDS_RECEIVE);
        DrawOutlinedText(dc, skin.m_ptReceiveLabel.x, skin.m_ptReceiveLabel.y, receive.c_str(),
                         skin.m_nReceiveFontHeight, 0, kNormal, kBlack, kReceiveText, skin.m_szCaptionFace,
                         TRANSPARENT);
    }
}
