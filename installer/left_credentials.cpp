/*
 * Goes through a list of files recorded with their size and SHA-256 and deletes those that still
 * match, then deletes the list itself. removeFrom has readList turn the text into entries and
 * hands them one by one to removeIfUnchanged, which judges the path by its spelling before it
 * opens anything, then compares size and hash through the open handle. The string that comes back
 * carries the outcome: empty means deleted, anything else is the reason printed for a file left in
 * place. Such a file does not change the exit code; a list that cannot be read or deleted does.
 */
#include "left_credentials.h"

#include "guard_output.h"

#include <windows.h>

#include <bcrypt.h>

#include <cwchar>
#include <vector>

namespace left_credentials {
namespace {

// Three consecutive lines of the list, kept as text. The size has to be plain decimal without
// leading zeros, because it is compared as a string; the hash may be in either case.
struct Entry {
    std::wstring path;
    std::wstring size;
    std::wstring sha256;
};

bool equalsIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

// The list's lines (UTF-16LE, each ending in CR LF), grouped three by three; an incomplete group
// at the end is dropped. False when the list cannot be read.
bool readList(const std::wstring& listPath, std::vector<Entry>* entries) {
    HANDLE file = CreateFileW(listPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::wstring text;
    wchar_t buffer[4096];
    DWORD got = 0;
    bool read = true;
    while ((read = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != FALSE) && got > 0)
        text.append(buffer, got / sizeof(wchar_t));
    // Closed before removeFrom deletes the list: the handle does not share delete access, so
    // DeleteFileW would fail while it is open.
    CloseHandle(file);
    if (!read)
        return false;
    std::vector<std::wstring> lines;
    // An empty line still counts as a line, which keeps the groups of three in step. Text after
    // the last CR LF is dropped as unfinished.
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos)
            break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    // Seven lines give two entries: at i = 6 the test 8 < 7 fails, and the seventh line is
    // ignored.
    for (size_t i = 0; i + 2 < lines.size(); i += 3)
        entries->push_back({lines[i], lines[i + 1], lines[i + 2]});
    return true;
}

// A path the program writes credentials to: "X:\...\config\<name>.crt|.key|.ovpn" or
// "X:\...\config\http-proxy-auth.txt", with no "..".
bool isCredentialPath(const std::wstring& path) {
    // The length is tested first, so that the three indexed characters exist. The backslash
    // required at index 2 also means that the searches below find at least one.
    if (path.size() < 4 || !iswalpha(path[0]) || path[1] != L':' || path[2] != L'\\' ||
        path.find(L"..") != std::wstring::npos || path.find(L'/') != std::wstring::npos)
        return false;
    const size_t nameStart = path.find_last_of(L'\\') + 1;
    // For "C:\config\a.crt" the name starts at 10, folderEnd is 9 and folderStart is 2, which
    // leaves "config". "C:\a.crt" has no second backslash and is refused.
    const size_t folderEnd = nameStart - 1;
    const size_t folderStart = path.find_last_of(L'\\', folderEnd - 1);
    if (folderStart == std::wstring::npos || folderStart == folderEnd - 1 ||
        !equalsIgnoringCase(path.substr(folderStart + 1, folderEnd - folderStart - 1), L"config"))
        return false;
    const std::wstring name = path.substr(nameStart);
    if (equalsIgnoringCase(name, L"http-proxy-auth.txt"))
        return true;
    // The last dot decides, so "a.crt.bak" is refused; so is ".key", which has no name before its
    // dot.
    const size_t dot = name.find_last_of(L'.');
    if (dot == std::wstring::npos || dot == 0)
        return false;
    const std::wstring extension = name.substr(dot + 1);
    return equalsIgnoringCase(extension, L"crt") || equalsIgnoringCase(extension, L"key") ||
           equalsIgnoringCase(extension, L"ovpn");
}

// The SHA-256 of what `file` holds from its start, in lower-case hexadecimal; empty on failure.
std::wstring sha256Of(HANDLE file) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return {};
    BCRYPT_HASH_HANDLE hash = nullptr;
    std::wstring hex;
    if (BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0))) {
        unsigned char buffer[16384];
        DWORD got = 0;
        bool ok = true;
        while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != FALSE) && got > 0)
            ok = BCRYPT_SUCCESS(BCryptHashData(hash, buffer, got, 0));
        unsigned char digest[32];
        if (ok && BCRYPT_SUCCESS(BCryptFinishHash(hash, digest, sizeof digest, 0))) {
            static const wchar_t digits[] = L"0123456789abcdef";
            // High half first, two digits a byte: 0xA7 becomes "a7", and the 32 bytes make 64
            // digits.
            for (const unsigned char byte : digest) {
                hex += digits[byte >> 4];
                hex += digits[byte & 15];
            }
        }
        BCryptDestroyHash(hash);
    }
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return hex;
}

// Deletes the file at `entry.path` if it still is what the program wrote; otherwise, why not. The
// file is checked and deleted through one handle that lets no one write to it meanwhile, and a
// link is judged itself, never followed.
std::wstring removeIfUnchanged(const Entry& entry) {
    if (!isCredentialPath(entry.path))
        return L"not a credential file's path";
    // DELETE access is asked for here because the deletion below goes through this same handle;
    // opening the path a second time could reach a different file.
    HANDLE file =
        CreateFileW(entry.path.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return L"cannot be opened (error " + std::to_wstring(GetLastError()) + L")";
    std::wstring reason;
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information)) {
        reason = L"cannot be read";
    } else if ((information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
               0) {
        reason = L"not a plain file";
    } else {
        const unsigned long long size =
            (static_cast<unsigned long long>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
        // The size comes first as the cheap test: a file of another length is not read at all.
        if (entry.size != std::to_wstring(size)) {
            reason = L"its size changed";
        } else if (entry.sha256.size() != 64 || !equalsIgnoringCase(sha256Of(file), entry.sha256)) {
            // The length test matters when hashing fails: sha256Of then returns an empty string,
            // which would equal an empty recorded hash and let the file be deleted.
            reason = L"its content changed";
        } else {
            // This marks the file for deletion; it goes once its last handle is closed.
            FILE_DISPOSITION_INFO disposition{TRUE};
            if (!SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition))
                reason = L"cannot be deleted (error " + std::to_wstring(GetLastError()) + L")";
        }
    }
    // Closed after the reason is put together, so that closing cannot replace the error code
    // reported in it.
    CloseHandle(file);
    return reason;
}

} // namespace

int removeFrom(const std::wstring& installFolder) {
    const std::wstring listPath = installFolder + L"\\Parameter\\credentials.lst";
    if (GetFileAttributesW(listPath.c_str()) == INVALID_FILE_ATTRIBUTES)
        return 0;
    std::vector<Entry> entries;
    if (!readList(listPath, &entries)) {
        say(L"cannot read " + listPath);
        return 1;
    }
    for (const Entry& entry : entries) {
        if (const std::wstring reason = removeIfUnchanged(entry); !reason.empty())
            say(L"left " + entry.path + L": " + reason);
    }
    if (!DeleteFileW(listPath.c_str())) {
        say(L"cannot delete " + listPath);
        return 1;
    }
    return 0;
}

} // namespace left_credentials
