// Records already encoded live frames of a site into a growing store of its own (the now-screen
// store of the client's live receiver), through a writer thread. The lock lets the receiving
// thread write while another thread destroys the controller.
#pragma once

#include "libs/engine/WriteController2.h"
#include "platform/base/CriticalSection.h"
#include "platform/base/WinTypes.h"

#include <memory>

class CConstitutionData2;
class CTotalIndexManager2;
class CVFrame2;
class CVIFManager;
class CVThreadWriteManager2;

class CControllerNowScreenWrite2 : public CWriteController2 {
public:
    static constexpr long kWriterOptions = 0x31; // a growing store
    static constexpr long kIndexSizeTime = 0x200000;
    static constexpr long kIndexSizeOther = 0x100000;

    CControllerNowScreenWrite2();
    ~CControllerNowScreenWrite2() override;

    using CWriteController2::Create;
    // Opens (or makes) the store in folder: the folder, its index files and its box list, and a
    // writer whose boxes are boxIndexSize and boxDataSize bytes and which keeps reserveMB
    // megabytes of the drive free. A second Create first destroys everything of the first. 0,
    // the box list's error, or the writer's.
    long Create(const char* folder, GUID* site, long boxIndexSize, long boxDataSize, unsigned long reserveMB,
                CVIFManager* siteInfo);
    // Writes a frame. 1004 without a writer (the frame then stays the caller's); otherwise the
    // writer's result, and with release non-zero the frame is destroyed whatever that was.
    long SetFrame(CVFrame2* frame, int release);
    // Stops the writer (which closes its box and writes its index records) and lets go of the
    // store. 0.
    long Destroy() override;

private:
    void DestroyStore();

    std::unique_ptr<CVThreadWriteManager2> m_pWriter;
    std::unique_ptr<CConstitutionData2> m_pBoxList;
    std::unique_ptr<CTotalIndexManager2> m_pIndex;
    plat::CriticalSection m_Lock;
};
