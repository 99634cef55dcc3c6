// Common base of the PTZ support objects: they are kept and deleted through it.
#pragma once

class CPtzObject {
public:
    CPtzObject() = default;
    CPtzObject(const CPtzObject&) = default;
    CPtzObject& operator=(const CPtzObject&) = default;
    virtual ~CPtzObject() = default;
};
