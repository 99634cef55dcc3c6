// A picture control as the state display drives it: it shows one bitmap resource of the program
// at a time. The program's window layer supplies the real control behind this.
#pragma once

namespace osprane {

class StatePicture {
public:
    virtual ~StatePicture() = default;
    // Shows the bitmap of that resource id in place of the one shown (which is released). false
    // when the bitmap cannot be loaded: the picture keeps what it showed.
    virtual bool ShowBitmap(int resourceId) = 0;
    // Whether the control exists as a window.
    virtual bool IsWindow() const { return true; }
};

} // namespace osprane
