// A library-wide object kept for the programs that create one: it holds nothing and its one
// operation does nothing.
#pragma once

class CVFrameManager {
public:
    virtual ~CVFrameManager() = default;
    long Create(long, long) { return 0; }

    // The instance that lives as long as the library.
    static CVFrameManager& Instance();
};
