#include "platform/ui/DC.h"

CDC* CDC::FromHandle(HDC hdc) {
    return reinterpret_cast<CDC*>(hdc);
}
