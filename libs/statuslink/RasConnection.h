// The dial-up calls of the dial-up controller: modems, the controller's phone-book entry, the dial
// with its notifier, the status of the dial and the hang-up. One object follows one dial at a time.
// A connection belongs to the object that dialled it: a connection that another user of the same
// entry holds (another controller, or another program of the station) is never hung up from here;
// only one left over by a user that has gone is.
#pragma once

#include "platform/dialup/DialUpTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// Called by dial-up on the dial's own thread: keeps the first error of the current dial (and its
// extended error) in two values shared by the whole program.
void RasDialNotify(uint32_t connection, uint32_t message, uint32_t state, uint32_t error,
                   uint32_t extendedError);

class CRasConnection {
public:
    CRasConnection();
    virtual ~CRasConnection();
    CRasConnection(const CRasConnection&) = delete;
    CRasConnection& operator=(const CRasConnection&) = delete;

    // The modems dial-up can use: their number, -1 when the devices cannot be listed.
    virtual int CountModems();
    // Their device names in device order: 1, or 0 when the devices cannot be listed.
    virtual int ListModems(std::vector<std::string>& names);
    // 183 when the entry exists (nothing changes); else writes a new entry with the fields given (an
    // entry without a device cannot be made: 87). An empty phone book means the default one.
    virtual long CreateEntry(const std::string& entryName, const std::string& deviceType,
                             const std::string& deviceName, uint32_t netProtocols, uint32_t framingProtocol,
                             const std::string& phoneNumber, const std::string& phoneBook);
    // 755 when there is no such entry.
    virtual long GetEntryProperties(const std::string& entryName, plat::dialup::Entry& out,
                                    const std::string& phoneBook);
    // Sets (set non-zero) or clears the option bits of the entry.
    virtual long SetEntryOption(const std::string& entryName, uint32_t options, int set,
                                const std::string& phoneBook);
    // Starts dialling the entry; the dial reports to RasDialNotify. The dial-up error when it cannot
    // start at all.
    virtual long Dial(const std::string& entryName, const std::string& phoneNumber, const std::string& user,
                      const std::string& password, const std::string& domain, const std::string& phoneBook);
    // The text of the dial's state; connected 1 when the connection is up. 1 at a final state.
    virtual int GetConnectStatus(std::string& text, int& connected);
    // Hangs up this object's connection, or else a connection of the entry left over by a user that
    // has gone. 1 when a hang-up was made and succeeded.
    virtual int HangUp(const std::string& entryName);
    // The last active connection of the entry: 1 with its handle, 0 when there is none.
    virtual int FindConnection(const std::string& entryName, plat::dialup::ConnHandle& handle);
    // Whether the entry's active connection is held by another user that is still there.
    virtual bool IsHeldByOther(const std::string& entryName);
    // The far end's address on the link once it is up; empty before.
    virtual std::string GetFarEndAddress();

    // Whether the last GetConnectStatus could read the status (a connection hung up elsewhere
    // cannot be read any more).
    bool WasStatusRead() const { return m_bStatusRead; }
    // The text of a dial-up error, with " Extended Error Code: %d" added for a non-zero extended
    // code. 756 and "Fail to get error string" for code 0; 87 and that text for a code without a
    // text; else 0.
    static long GetErrorText(uint32_t code, uint32_t extendedCode, std::string& text);

    // The status text of a state, and whether the state is the connected state and final.
    static bool TextOfState(uint32_t state, std::string& text, int& connected);
    // The first error of the current dial, 0 while there is none.
    static uint32_t DialError();
    static uint32_t DialExtendedError();
    static void ClearDialError();

private:
    bool FindActive(const std::string& entryName, plat::dialup::ActiveConnection& out);
    bool HeldByOther(const plat::dialup::ActiveConnection& connection) const;

    plat::dialup::ConnHandle m_hConnection = 0;
    plat::dialup::ConnectionStatus m_status;
    bool m_bStatusRead = true;
    const uint64_t m_holder; // names this object among the users of dial-up in the program
};
