// The client's user-action log: one folder per month ("December2026.logs") below the Logs folder
// of the program folder, one file per day ("lg13122026.log"), one line per action of the form
// user~code~time~message, stored as upper-case hexadecimal text like the INI-style files. It also
// carries the text-level hexadecimal encoder and decoder that those files use.
#pragma once

#include "source/center/common/Containers.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class CLogWriter {
public:
    // Works out the log root (the Logs folder of the program folder; when the program folder
    // cannot be written, as on a CD-ROM, the Logs folder of "C:\temp") and creates it with the
    // month folder of today. The day's file is chosen now and kept for the writer's life.
    CLogWriter();
    virtual ~CLogWriter();
    CLogWriter(const CLogWriter&) = delete;
    CLogWriter& operator=(const CLogWriter&) = delete;

    // Stores a non-empty log root and creates its folders (CreateLogPath's result); an empty path
    // answers 0 and changes nothing.
    int SetLogRoot(std::string_view path);
    // Creates every missing folder down to the month folder of today; 1 when they all exist.
    int CreateLogPath();
    // Creates one folder; 1 when made or already there. A failure is reported to the user.
    int CreateFolder(const std::string& path);

    // Splits text at each separator ("," when the separator is empty). Pieces before a separator
    // are kept when not empty, or always with keepEmpty; the rest after the last separator when
    // not empty. The list is emptied first.
    static void SplitText(std::string_view text, std::string_view separator, CStringList& out,
                          bool keepEmpty);

    void SetUserText(std::string_view text) { m_strUser = text; }
    // Appends one line with the stored user text.
    void WriteLine(std::string_view message, int32_t code);
    // Stores user as the user text, writes the line and answers 1.
    int LogAction(std::string_view user, std::string_view message, int32_t code);
    // Writes one line with user, leaving the stored user text alone.
    void LogActionAs(std::string_view user, std::string_view message, int32_t code);

    // The current local time as hh:mm:ss.
    std::string GetTimeText() const;
    const std::string& GetLogFolder() const { return m_strLogRoot; }
    const std::string& GetLogFilePath() const { return m_strLogFile; }
    FILE* GetFile() const { return m_pFile; }
    const std::string& GetFixedText() const { return m_strFixed; }
    const std::string& GetAccountText() const { return m_strAccount; }

    // Names the running Windows; this station runs none, which the table answers with
    // "Not Recognized" and -1. Answers 1.
    int GetOsName(std::string& text, int& code);
    // Sets the account text to host\user of the calling process; 1, or 0 after logging why not.
    int ReadAccountName();
    // The system's message text for an error number of the system (errno).
    static std::string FormatSystemError(uint32_t error);

    // The hexadecimal form of text, up to its first zero byte; any length.
    std::string EncodeText(std::string_view text) const;
    // The text of a hexadecimal form; a decoded zero byte ends it; any length.
    std::string DecodeText(std::string_view hex) const;
    // The same, also handing out the writer's fixed text (which the codec does not use).
    std::string EncodeText(std::string_view text, std::string& fixedText) const;
    std::string DecodeText(std::string_view hex, std::string& fixedText) const;

private:
    void WriteLineAs(std::string_view user, std::string_view message, int32_t code);

    std::string m_strFixed;
    std::string m_strAccount;
    FILE* m_pFile = nullptr;
    int m_nPathCreated = 0;
    std::string m_strTime;
    std::string m_strMonthFolder;
    std::string m_strLogFile;
    std::string m_strFileName;
    std::string m_strLogRoot;
    std::string m_strUser;
};
