/*
 * Loads icons once, scales them to 32 x 32 and hands out the address of each record as its HICON.
 * A load looks first in one of two process-wide maps, by (system, id) or by path, and adds a
 * record on a miss; nothing here removes one, so a handle stays valid. Handles coming back are
 * looked up with Known before their record is read, and an unknown one gives a null picture. The
 * maps have no lock; the public functions reach them through OnUiThread.
 */
#include "platform/ui/Icon.h"

#include "platform/ui/DC.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QVariant>

#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kIconSize = 32;
// Names of the dynamic properties in which a widget keeps the handles given to CWnd::SetIcon.
constexpr const char* kBigProperty = "dzIconBig";
constexpr const char* kSmallProperty = "dzIconSmall";

struct IconData {
    QImage image;
    QIcon icon;
};

// The system's icons and the standard pictures of the style that stand for them.
struct SystemIcon {
    UINT id;
    QStyle::StandardPixmap pixmap;
};
constexpr SystemIcon kSystemIcons[] = {
    {32512, QStyle::SP_ComputerIcon},          {32513, QStyle::SP_MessageBoxCritical},
    {32514, QStyle::SP_MessageBoxQuestion},    {32515, QStyle::SP_MessageBoxWarning},
    {32516, QStyle::SP_MessageBoxInformation},
};

// Loaded icons by (system, id); handed out for the life of the process.
std::map<std::pair<bool, UINT>, std::unique_ptr<IconData>>& Loaded() {
    // Allocated and never deleted, so no QIcon is destroyed at process exit, when the application
    // object may already be gone.
    static auto* loaded = new std::map<std::pair<bool, UINT>, std::unique_ptr<IconData>>;
    return *loaded;
}

HICON Handle(IconData* data) {
    return reinterpret_cast<HICON>(data);
}

// Icons read from files, by path.
std::map<std::string, std::unique_ptr<IconData>>& LoadedFiles() {
    static auto* loaded = new std::map<std::string, std::unique_ptr<IconData>>;
    return *loaded;
}

// Compares addresses and never follows the handle, so a null or stale value is harmless here and
// answers null.
IconData* Known(HICON icon) {
    for (auto& [key, data] : Loaded())
        if (Handle(data.get()) == icon)
            return data.get();
    for (auto& [key, data] : LoadedFiles())
        if (Handle(data.get()) == icon)
            return data.get();
    return nullptr;
}

// An icon of the window size made from a picture; null for a null picture.
std::unique_ptr<IconData> MakeIcon(QImage image) {
    if (image.isNull())
        return nullptr;
    // The proportions are not kept: a 64 x 32 picture is squeezed to 32 x 32.
    if (image.size() != QSize(kIconSize, kIconSize))
        image = image.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    auto data = std::make_unique<IconData>();
    data->image = image.convertToFormat(QImage::Format_ARGB32);
    data->icon = QIcon(QPixmap::fromImage(data->image));
    return data;
}

HICON Load(bool system, UINT id) {
    auto& loaded = Loaded();
    if (auto it = loaded.find({system, id}); it != loaded.end())
        return Handle(it->second.get());
    QImage image;
    if (system) {
        // The style can only be asked once an application object exists; before that, the picture
        // stays null and the load fails.
        for (const SystemIcon& s : kSystemIcons)
            if (s.id == id && QApplication::instance())
                image = QApplication::style()->standardIcon(s.pixmap).pixmap(kIconSize, kIconSize).toImage();
    } else {
        image.load(QString::fromStdString(ui::IconResourcePath(id).string()));
    }
    std::unique_ptr<IconData> data = MakeIcon(image);
    // A failure is not stored, so a later call tries again.
    if (!data)
        return nullptr;
    IconData* raw = data.get();
    loaded[{system, id}] = std::move(data);
    return Handle(raw);
}

} // namespace

HICON LoadIcon(HINSTANCE instance, const char* name) {
    if (!IS_INTRESOURCE(name))
        return nullptr; // icons are named by number only
    // MAKEINTRESOURCE puts the number into the pointer value itself; it is never read as a string.
    const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    return ui::OnUiThread([&] { return Load(instance == nullptr, id); });
}

BOOL DestroyIcon(HICON icon) {
    return ui::OnUiThread([&] { return Known(icon) ? TRUE : FALSE; });
}

namespace ui {

HICON LoadIconResource(UINT id) {
    return ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
}

HICON LoadIconFile(const std::filesystem::path& file) {
    return OnUiThread([&]() -> HICON {
        auto& loaded = LoadedFiles();
        // The path as given is the key: two spellings of one file make two icons, and a file
        // changed on disk is not read again.
        const std::string key = file.string();
        if (auto it = loaded.find(key); it != loaded.end())
            return Handle(it->second.get());
        std::unique_ptr<IconData> data = MakeIcon(QImage(QString::fromStdString(key)));
        if (!data)
            return nullptr;
        IconData* raw = data.get();
        loaded[key] = std::move(data);
        return Handle(raw);
    });
}

QImage IconImage(HICON icon) {
    return OnUiThread([&] {
        IconData* data = Known(icon);
        return data ? data->image : QImage();
    });
}

QIcon IconOf(HICON icon) {
    return OnUiThread([&] {
        IconData* data = Known(icon);
        return data ? data->icon : QIcon();
    });
}

} // namespace ui

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
    return ui::OnUiThread([&]() -> HICON {
        QWidget* w = GetWidget();
        if (!w)
            return nullptr;
        const char* property = bigIcon ? kBigProperty : kSmallProperty;
        // A property that was never set reads as 0, so the first call answers null.
        const auto old = reinterpret_cast<HICON>(w->property(property).value<quintptr>());
        w->setProperty(property, QVariant::fromValue(reinterpret_cast<quintptr>(icon)));
        // Qt keeps one icon per window: the big one, else the small one.
        const auto big = reinterpret_cast<HICON>(w->property(kBigProperty).value<quintptr>());
        const auto small = reinterpret_cast<HICON>(w->property(kSmallProperty).value<quintptr>());
        // Taking the big icon away with a null handle brings the small one back; with neither set,
        // the window gets an empty QIcon.
        w->setWindowIcon(ui::IconOf(big ? big : small));
        return old;
    });
}

HICON CWnd::GetIcon(BOOL bigIcon) const {
    return ui::OnUiThread([&]() -> HICON {
        QWidget* w = GetWidget();
        return w ? reinterpret_cast<HICON>(
                       w->property(bigIcon ? kBigProperty : kSmallProperty).value<quintptr>())
                 : nullptr;
    });
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
    // An unknown handle gives a null image, so nothing is drawn and the answer is FALSE.
    const QImage image = ui::IconImage(icon);
    if (!m_painter || image.isNull())
        return FALSE;
    m_painter->drawImage(QPoint(x, y), image);
    return TRUE;
}
