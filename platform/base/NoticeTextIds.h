// The texts of the notices that the platform's own files, folders and threads give, by their ids in
// the string tables: every program's table holds them, in that program's words.
#pragma once

#include <cstdint>

namespace plat::notice_text {

// The settings store refuses a file: its path and what stands there (a word of FileKind.h).
inline constexpr uint32_t kSettingsFileIsNotAFile = 63900;
// The settings store refuses a file: its path, its size and the largest a store holds, in bytes.
inline constexpr uint32_t kSettingsFileTooLarge = 63901;
// The settings store refuses a file that does not parse: its path.
inline constexpr uint32_t kSettingsFileDamaged = 63909;
// The run folder: its path and the system's reason.
inline constexpr uint32_t kRunFolderCannotBeMade = 63902;
inline constexpr uint32_t kRunFolderCannotBeExamined = 63903;
// The run folder: its path.
inline constexpr uint32_t kRunFolderIsNotAFolder = 63904;
// The run folder: its path, the user it belongs to and this user.
inline constexpr uint32_t kRunFolderBelongsToAnother = 63905;
// The run folder: its path and its mode (octal).
inline constexpr uint32_t kRunFolderOpenToOthers = 63906;
// A worker thread ended on an error: what the error says.
inline constexpr uint32_t kWorkerEndedOnError = 63907;
inline constexpr uint32_t kWorkerEndedOnUnknownError = 63908;

} // namespace plat::notice_text
