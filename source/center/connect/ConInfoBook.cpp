/*
 * Reads and changes a dBase table through one module-wide book, g_book, which holds the open
 * table, its sort order and the walk's position. ConInfoOpen fills it, and the walk functions step
 * through the order rather than through the record numbers. ConInfoAdd, ConInfoDelete, ConInfoFind
 * and ConInfoCount each reset that same book, open it, do their work and close it, so calling one
 * of them in the middle of a walk ends the walk.
 */
#include "source/center/connect/ConInfoBook.h"

#include "platform/base/Notice.h"
#include "platform/db/DbfTable.h"
#include "platform/strings/ResString.h"
#include "source/center/common/AppUtil.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

using plat::db::DbfField;
using plat::db::DbfTable;

namespace {

// The book holds the dial-up sites' passwords.
constexpr mode_t kBookMode = 0600;
// The phone book cannot be read (taken as empty) or written (kept as it was); %s why.
constexpr uint32_t IDS_BOOK_UNUSABLE = 27628;
constexpr uint32_t IDS_BOOK_NOT_WRITTEN = 27629;

// The columns of a new book, in this order.
const std::vector<DbfField> kBookFields = {
    {"CODE", 'C', 7, 0},
    {"PHONE", 'C', 20, 0},
    {"NAME", 'C', 40, 0},
    {"PASSWORD", 'N', 5, 0},
};
// These values index both kBookFields and Book::field, so they must keep the order of the columns
// above.
enum { kCode, kPhone, kName, kPassword, kFieldCount };

// What a caller's buffers take at most, the NUL not counted.
constexpr size_t kCodeChars = 27;
// The caller's buffer needs one byte more than the limit: 28 for a code, 80 for a phone and 160
// for a name.
constexpr size_t kPhoneChars = 79;
constexpr size_t kNameChars = 159;

// The open book: the table, its field numbers, its records in CODE order and the position in
// that order. usable is false for a book that could not be read: it reads as empty and is never
// written, so its file keeps its bytes.
struct Book {
    DbfTable table;
    bool usable = false;
    int field[kFieldCount] = {-1, -1, -1, -1};
    std::vector<size_t> order;
    size_t position = 0;
};
Book g_book;

std::filesystem::path BookPath() {
    return LocalFilePath(GetAppDirectory() + kConInfoFile);
}

// With the order empty and usable false, the walk functions find no record and FindCode returns
// -1, so neither reaches the closed table.
void TakeAsEmpty(const std::string& reason) {
    g_book.table.Close();
    g_book.usable = false;
    g_book.order.clear();
    g_book.position = 0;
    plat::Notify(plat::NoticeKind::Warning, LoadResStringWith(IDS_BOOK_UNUSABLE, {reason}));
}

void CopyBounded(char* out, const std::string& text, size_t limit) {
    if (!out)
        return;
    // Longer text is cut at the limit, and the NUL then lands at out[limit]. A limit of 0 writes
    // just the NUL.
    const size_t n = std::min(limit, text.size());
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// The record of a code in the open book; -1 when there is none.
long FindCode(const char* code) {
    // A null code is looked up as an empty one.
    return g_book.usable ? g_book.table.Seek(g_book.field[kCode], code ? code : "") : -1;
}

bool SaveBook() {
    if (g_book.table.Save(kBookMode) == plat::db::kDbfOk)
        return true;
    plat::Notify(plat::NoticeKind::Warning,
                 LoadResStringWith(IDS_BOOK_NOT_WRITTEN, {g_book.table.LastError()}));
    return false;
}

} // namespace

int ConInfoInit() {
    g_book = Book{};
    return 1;
}

int ConInfoOpen() {
    const std::filesystem::path path = BookPath();
    int result = g_book.table.Open(path);
    // Only a missing file leads to Create. Any other failure goes on to TakeAsEmpty, so a damaged
    // book is not replaced by a new one. A directory error needs no check of its own, as Create
    // then fails.
    if (result == plat::db::kDbfMissing) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        result = g_book.table.Create(path, kBookFields, kBookMode);
    }
    if (result != plat::db::kDbfOk) {
        TakeAsEmpty(g_book.table.LastError());
        return 0;
    }
    for (int n = 0; n < kFieldCount; ++n) {
        // Fields are found by name, so a book whose columns stand in another order still works.
        g_book.field[n] = g_book.table.FindField(kBookFields[static_cast<size_t>(n)].name);
        if (g_book.field[n] < 0) {
            TakeAsEmpty("it has no field " + kBookFields[static_cast<size_t>(n)].name);
            return 0;
        }
    }
    // Set only after all four fields are found, since the lookups and ConInfoAdd rely on it before
    // they use a field number.
    g_book.usable = true;
    g_book.order = g_book.table.SortedOrder(g_book.field[kCode]);
    g_book.position = 0;
    return 1;
}

int ConInfoClose() {
    g_book = Book{};
    return 1;
}

int ConInfoRecordCount() {
    return static_cast<int>(g_book.order.size());
}

int ConInfoGoTop() {
    g_book.position = 0;
    return g_book.order.empty() ? 1 : 0;
}

int ConInfoGetRecord(char* code, char* phone, char* name, int* password) {
    // True for an empty book and after ConInfoSkip has passed the last record.
    if (g_book.position >= g_book.order.size()) {
        CopyBounded(code, {}, 0);
        CopyBounded(phone, {}, 0);
        CopyBounded(name, {}, 0);
        if (password)
            *password = 0;
        return 0;
    }
    const size_t record = g_book.order[g_book.position];
    CopyBounded(code, g_book.table.GetText(record, g_book.field[kCode]), kCodeChars);
    CopyBounded(phone, g_book.table.GetText(record, g_book.field[kPhone]), kPhoneChars);
    CopyBounded(name, g_book.table.GetText(record, g_book.field[kName]), kNameChars);
    if (password)
        *password = static_cast<int>(g_book.table.GetInteger(record, g_book.field[kPassword]));
    return 1;
}

int ConInfoSkip() {
    // The position stops at the record count. With two records the first skip moves to 1 and
    // returns 0, the second moves to 2 and returns 1, and further skips stay there.
    if (g_book.position < g_book.order.size())
        ++g_book.position;
    return g_book.position < g_book.order.size() ? 0 : 1;
}

int ConInfoAdd(const char* code, const char* phone, const char* name, int password) {
    ConInfoInit();
    ConInfoOpen();
    int result = 0;
    if (g_book.usable) {
        DbfTable& table = g_book.table;
        // The old record goes first, so that the code is not in the book twice. Nothing reaches
        // the file before SaveBook: if the password is refused, closing drops the removal too and
        // the old record survives.
        if (const long old = FindCode(code); old >= 0) {
            table.Delete(static_cast<size_t>(old));
            table.Pack();
        }
        const int record = table.AppendBlank();
        if (record >= 0) {
            const auto at = static_cast<size_t>(record);
            table.SetText(at, g_book.field[kCode], code ? code : "");
            table.SetText(at, g_book.field[kPhone], phone ? phone : "");
            table.SetText(at, g_book.field[kName], name ? name : "");
            // A number the field cannot hold is refused rather than stored cut.
            if (table.SetInteger(at, g_book.field[kPassword], password) == plat::db::kDbfOk && SaveBook())
                result = 1;
        }
    }
    // The sort order was not rebuilt after the change, so the book must not be walked before it is
    // opened again.
    ConInfoClose();
    return result;
}

int ConInfoDelete(const char* code) {
    ConInfoInit();
    ConInfoOpen();
    int result = 0;
    // FindCode gives -1 for an unusable book too, so nothing is saved in that case.
    if (const long record = FindCode(code); record >= 0) {
        g_book.table.Delete(static_cast<size_t>(record));
        g_book.table.Pack();
        result = SaveBook() ? 1 : 0;
    }
    ConInfoClose();
    return result;
}

int ConInfoFind(char* code, char* /*ignored*/, char* name, int* password) {
    ConInfoInit();
    ConInfoOpen();
    // The result runs opposite to ConInfoAdd and ConInfoDelete: here 0 means success.
    int result = 1;
    if (const long found = FindCode(code); found >= 0) {
        const auto record = static_cast<size_t>(found);
        // The code buffer is both input and output. The search is over by now, so the phone may
        // overwrite it, and the buffer must have room for 28 bytes however short the code was.
        CopyBounded(code, g_book.table.GetText(record, g_book.field[kPhone]), kCodeChars);
        CopyBounded(name, g_book.table.GetText(record, g_book.field[kName]), kNameChars);
        if (password)
            *password = static_cast<int>(g_book.table.GetInteger(record, g_book.field[kPassword]));
        result = 0;
    }
    ConInfoClose();
    return result;
}

int ConInfoCount() {
    ConInfoInit();
    // Opening creates an empty book when the file is missing, so even a count can write to the
    // disk.
    ConInfoOpen();
    const int count = ConInfoRecordCount();
    ConInfoClose();
    return count;
}
