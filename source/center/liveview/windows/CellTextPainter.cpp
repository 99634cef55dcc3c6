/*
 * Draws a cell's texts in one pass: the caption and time line in every case, then one branch of
 * marks chosen by p.marks. Each kind of text has its own slot in m_images, so two texts drawn in
 * the same pass do not displace each other's image.
 */
#include "source/center/liveview/windows/CellTextPainter.h"

#include "libs/playengine/VThreadPlay.h"
#include "platform/strings/ResString.h"

namespace {

constexpr UINT kStrFontFace = 62025;
constexpr UINT kStrWatermarked = 65373;
constexpr COLORREF kOutline = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);

} // namespace

bool PlaybackMoves(const IPlaybackControl* playback) {
    return playback && playback->GetPlayStatus() == PLAY_FORWARD;
}

void CCellTextPainter::Paint(CDC* dc, const CellTextPlaces& p, const CellTexts& t) {
    // Held in a local for the whole call, because each Draw below gets a pointer into this string.
    const std::string face = LoadResString(kStrFontFace);
    m_images[kCaption].Draw(dc, p.caption.x, p.caption.y, t.caption, p.textHeight, 0, p.textWeight, kOutline,
                            p.textColour, face.c_str());
    m_images[kTimeLine].Draw(dc, p.timeLine.x, p.timeLine.y, t.timeLine, p.textHeight, 0, p.textWeight,
                             kOutline, p.textColour, face.c_str());
    if (p.marks == CellMarks::Ptz) {
        m_images[kPtz].Draw(dc, p.ptz.x, p.ptz.y, t.ptzMark, p.markHeight, 0, 600, kOutline, p.ptzColour,
                            face.c_str());
    } else if (p.marks == CellMarks::Played) {
        // Status 0 draws the text in green and 1 in red; another value, say -1, draws nothing even
        // with the option on.
        if (const int status = t.played.watermark; p.watermarkCheck && (status == 0 || status == 1))
            m_images[kWatermark].Draw(dc, p.watermark.x, p.watermark.y, LoadResString(kStrWatermarked),
                                      p.markHeight, 0, 400, kOutline, status == 0 ? kGreen : kRed,
                                      face.c_str());
        if (t.played.audioPlays && p.playbackMoves)
            m_images[kAudio].Draw(dc, p.audio.x, p.audio.y, "A", p.markHeight, 0, 600, kOutline, kRed,
                                  face.c_str());
    }
}
