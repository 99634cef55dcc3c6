// Conversions between the calendar record of the window code and Qt's dates and times.
#pragma once

#include "platform/base/WinTypes.h"

#include <QDateTime>

namespace ui {

QDateTime ToQDateTime(const SYSTEMTIME& st);
SYSTEMTIME ToSystemTime(const QDateTime& dt);
// Turns a Windows date-time picture ("yyyy/MM/dd hh:mm tt") into Qt's form.
QString ToQtFormat(const QString& windowsFormat);

} // namespace ui
