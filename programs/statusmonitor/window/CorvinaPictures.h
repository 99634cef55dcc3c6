// The monitor's own pictures, drawn here rather than shipped: the program's icon, the tool bar's
// buttons and the small pictures of its site lists and tree.
#pragma once

#include <QIcon>
#include <QImage>

#include <cstdint>
#include <span>
#include <vector>

class CImageList;
class CToolBar;
class CWnd;

namespace corvina {

enum class SitePicture {
    OpenGroup,    // a group whose item is selected
    Group,        //
    SelectedSite, // a LAN site whose item is selected; a LAN site in the check lists
    Site,         //
    DialUpSite,   // a site reached by dial-up
};

QImage ProgramImage(); // 32 x 32
QIcon ProgramIcon();
// 16 x 16.
QImage SitePictureImage(SitePicture picture);
// The check lists' pictures at indexes 0 to 3: open group, group, LAN site, dial-up site.
std::vector<QImage> SiteListImages();
// The site trees' pictures at indexes 0 to 3: open group, group, selected site, site.
std::vector<QImage> SiteTreeImages();
// The memo tab's button pictures by bitmap number, kMemoPictureSize square on white (the colour
// the buttons leave out); an empty image for another number.
inline constexpr uint32_t kMemoWriteBitmap = 190;
inline constexpr uint32_t kMemoViewBitmap = 191;
inline constexpr uint32_t kMemoDeleteBitmap = 192;
inline constexpr int kMemoPictureSize = 22;
QImage MemoButtonImage(uint32_t bitmap);
// Makes images a list of 16 x 16 pictures holding these.
void FillImageList(CImageList& images, const std::vector<QImage>& pictures);
// One 32 x 32 picture per command of the tool bar, side by side in the given order; a command
// without a picture of its own gets an empty square.
QImage ToolBarStrip(std::span<const uint32_t> commands);
// The program's icon on the window and a picture on each button of its tool bar, whichever
// buttons the edition has.
void ShowProgramPictures(CWnd& frame, CToolBar& toolBar);

} // namespace corvina
