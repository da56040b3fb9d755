/*
 * Encrypts and decrypts secrets with AES-256-GCM under a random key kept in a file of the user's
 * own. Protecting gives a marker followed by the base64 of nonce, ciphertext and tag; unprotecting
 * takes the same layout apart, so the two must change together. Both fetch the key from the file
 * on each call, but only protecting may create it. The helpers report trouble through an error
 * text, which the public functions turn into a failed Result.
 */
#include "linux_secret_store.h"

#include "linux_files.h"
#include "platform_util.h"
#include "posix_io.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform::linux_backend {
namespace {

// These sizes fix the layout of a stored blob, so changing one makes existing values unreadable. A
// secret of 5 bytes becomes 12 + 5 + 16 = 33 bytes before base64.
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

// Frees the context on every way out; EVP_CIPHER_CTX_free also clears the key state held inside
// it.
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Holds key material and wipes it when done.
struct Key {
    unsigned char bytes[kKeySize]{};
    Key() = default;
    // Copying is ruled out so that the key bytes are not duplicated by accident; functions fill a
    // Key passed by reference instead.
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    // OPENSSL_cleanse is used because a plain memset just before the object dies may be optimized
    // away.
    ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

// Creates the folder and any missing parents, each readable by the owner only.
bool makeFolders(const std::string& folder, std::string& error) {
    if (folder.empty())
        return true;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        error = folder + " is not a folder";
        return false;
    }
    // Parents come first, since mkdir makes one level only. The recursion stops at the first
    // folder that exists.
    if (!makeFolders(parentFolder(folder), error))
        return false;
    // EEXIST means that another process made the folder between the stat above and this call,
    // which serves just as well.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + folder + ": " + errnoText(errno);
        return false;
    }
    return true;
}

// Whether someone other than this user (and root) could have put the key there or change it:
// every folder from the key's own up to the root must belong to this user or root, and no one else
// may write to it (a sticky folder such as /tmp excepted: no one can replace another's entry there,
// and a folder another user made in it is refused for its owner). Empty when none could.
std::string foreignHandOnFolders(const std::string& folder) {
    const uid_t uid = ::geteuid();
    for (std::string at = folder; !at.empty(); at = parentFolder(at)) {
        struct stat st {};
        if (::stat(at.c_str(), &st) != 0)
            return "cannot check the folder " + at + ": " + errnoText(errno);
        if (st.st_uid != uid && st.st_uid != 0)
            return "the folder " + at + " belongs to another user";
        // Mode 0775 is refused for its group write bit, while 1777 passes this test because of the
        // sticky bit.
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0)
            return "the folder " + at + " may be written by other users";
        if (at == "/")
            break;
    }
    return {};
}

// Fills `key` from an open descriptor. The checks use the same descriptor, so the file that was
// examined is the one that is read. A size other than exactly 32 bytes is refused before anything
// is read.
bool readKey(int fd, const std::string& path, Key& key, std::string& error) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(kKeySize)) {
        error = "the key file " + path + " is damaged";
        return false;
    }
    // A key another user made, or may read or write, protects nothing from that user.
    if (st.st_uid != ::geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        error = "the key file " + path + " belongs to another user or is open to other users";
        return false;
    }
    size_t done = 0;
    while (done < kKeySize) {
        const ssize_t got = ::read(fd, key.bytes + done, kKeySize - done);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means that the file ended before 32 bytes came, so a partly filled key is never
        // reported as success.
        if (got <= 0) {
            error = "cannot read the key file " + path;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

// Reads the key; with `create`, makes a new random one when there is none yet. The new key is
// written to a private temporary file and linked into place, so that two processes starting at
// once agree on one key and no reader ever sees a half-written file.
bool loadKey(const std::string& path, bool create, Key& key, std::string& error) {
    // The first pass normally finds the key, or makes one and links it; the second then reads what
    // is in place. Should the file be gone again by the second pass, the loop runs out and the
    // failure below is returned.
    for (int attempt = 0; attempt < 2; ++attempt) {
        struct stat folder {};
        // A folder that does not exist yet is no error here: the open below then fails with
        // ENOENT, which decides whether to create it.
        if (::stat(parentFolder(path).c_str(), &folder) == 0) {
            error = foreignHandOnFolders(parentFolder(path));
            if (!error.empty())
                return false;
        }
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            const bool ok = readKey(fd, path, key, error);
            ::close(fd);
            return ok;
        }
        // Without `create` a missing key is a failure, because a new random key could not decrypt
        // anything protected under the old one.
        if (errno != ENOENT || !create) {
            error = "cannot open the key file " + path + ": " + errnoText(errno);
            return false;
        }
        if (!makeFolders(parentFolder(path), error))
            return false;
        // Checked again because the check above is skipped when the folder was missing, and its
        // parents have not been looked at until now.
        error = foreignHandOnFolders(parentFolder(path));
        if (!error.empty())
            return false;
        // This copy is only written out and then wiped at the end of the pass; the caller's key
        // always comes from the file, so it is the one that other processes see too.
        Key fresh;
        if (RAND_bytes(fresh.bytes, static_cast<int>(kKeySize)) != 1) {
            error = "no random numbers for a new key";
            return false;
        }
        // The process id keeps two processes from sharing a temporary file. A leftover of the same
        // name is removed first, since O_EXCL would refuse to open it.
        const std::string temporary = path + ".new-" + std::to_string(::getpid());
        ::unlink(temporary.c_str());
        const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out < 0) {
            error = "cannot create the key file " + path + ": " + errnoText(errno);
            return false;
        }
        // fsync comes before the link, so that the final name does not appear before the key's
        // bytes have been flushed.
        const bool written = posix::writeAll(out, fresh.bytes, kKeySize) && ::fsync(out) == 0;
        ::close(out);
        // link fails with EEXIST when the name is taken, whereas rename would replace a key that
        // another process may already have used.
        const bool linked = written && ::link(temporary.c_str(), path.c_str()) == 0;
        // Saved now because the unlink below may overwrite errno.
        const int linkError = errno;
        ::unlink(temporary.c_str());
        if (!written) {
            error = "cannot write the key file " + path;
            return false;
        }
        if (!linked && linkError != EEXIST) {
            error = "cannot create the key file " + path + ": " + errnoText(linkError);
            return false;
        }
        // Linked, or another process was first: read whichever key is now in place.
    }
    error = "cannot create the key file " + path;
    return false;
}

// Binds the ciphertext to its format, so that a blob of another format or version never decrypts.
const std::string kAssociatedData = "PellucorViewer secret v1";

} // namespace

// Tries XDG_DATA_HOME, then HOME, then the password database. With only HOME=/home/a set, the
// result is /home/a/.local/share/PellucorViewer/secret.key.
std::string defaultKeyFilePath() {
    std::string dataHome;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') { // relative values are to be ignored
        dataHome = xdg;
    } else {
        std::string home;
        const char* env = std::getenv("HOME");
        if (env != nullptr && env[0] == '/') {
            home = env;
        } else {
            // The strings of `entry` live in `buffer`, so the folder is copied into `home` before
            // the buffer goes out of scope.
            struct passwd entry {};
            struct passwd* found = nullptr;
            std::vector<char> buffer(16384);
            if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
                found != nullptr)
                home = found->pw_dir;
        }
        dataHome = home + "/.local/share";
    }
    return dataHome + "/PellucorViewer/secret.key";
}

Result<std::string> protectSecret(const std::string& plain, const std::string& keyFilePath) {
    // The cipher calls take their lengths as int, so the size must fit before it is cast below.
    if (plain.size() > INT_MAX / 2)
        return Result<std::string>::failure("secret too long");
    const std::string path = keyFilePath.empty() ? defaultKeyFilePath() : keyFilePath;
    Key key;
    std::string error;
    if (!loadKey(path, true, key, error))
        return Result<std::string>::failure(error);

    // A fresh nonce for each call: GCM loses its protection when one repeats under the same key.
    // It also makes the same secret give a different text each time.
    unsigned char nonce[kNonceSize];
    if (RAND_bytes(nonce, static_cast<int>(kNonceSize)) != 1)
        return Result<std::string>::failure("no random numbers for a nonce");
    CipherContext ctx(EVP_CIPHER_CTX_new());
    std::string blob(kNonceSize + plain.size() + kTagSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(blob.data());
    std::memcpy(out, nonce, kNonceSize);
    int length = 0;
    int finalLength = 0;
    // The order matters: the cipher is chosen, then the nonce length set, and only then are key
    // and nonce given. The update without an output buffer feeds in the associated data; its
    // length is overwritten by the next update and so does not count. The tag can be fetched only
    // after the final step.
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) == 1 &&
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes, nonce) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(kAssociatedData.data()),
                          static_cast<int>(kAssociatedData.size())) == 1 &&
        EVP_EncryptUpdate(ctx.get(), out + kNonceSize, &length,
                          reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), out + kNonceSize + length, &finalLength) == 1 &&
        static_cast<size_t>(length + finalLength) == plain.size() &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                            out + kNonceSize + plain.size()) == 1;
    if (!ok)
        return Result<std::string>::failure("encryption failed");
    return Result<std::string>::success(kLinuxProtectedMarker + util::base64Encode(blob));
}

Result<std::string> unprotectSecret(const std::string& protectedText, const std::string& keyFilePath) {
    const std::string marker = kLinuxProtectedMarker;
    // A text shorter than the marker compares unequal too, so the substr below always starts
    // within the text.
    if (protectedText.compare(0, marker.size(), marker) != 0)
        return Result<std::string>::failure("not a protected value of this system");
    const std::optional<std::string> blob = util::base64Decode(protectedText.substr(marker.size()));
    // 12 + 16 = 28 bytes is the blob of an empty secret. Refusing anything shorter keeps the
    // subtraction for `cipherSize` from wrapping around.
    if (!blob || blob->size() < kNonceSize + kTagSize)
        return Result<std::string>::failure("damaged protected value");
    const std::string path = keyFilePath.empty() ? defaultKeyFilePath() : keyFilePath;
    Key key;
    std::string error;
    if (!loadKey(path, false, key, error))
        return Result<std::string>::failure(error);

    const auto* in = reinterpret_cast<const unsigned char*>(blob->data());
    const size_t cipherSize = blob->size() - kNonceSize - kTagSize;
    unsigned char tag[kTagSize];
    // For a blob of 33 bytes the ciphertext has 5 and the tag starts at offset 17. It is copied
    // because the control call takes a pointer to non-const data.
    std::memcpy(tag, in + kNonceSize + cipherSize, kTagSize);
    std::string plain(cipherSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    int finalLength = 0;
    // Mirrors the steps of protectSecret, with the same associated data. The expected tag must be
    // set before the final step, which compares it and fails for a wrong key or any altered byte.
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes, in) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(kAssociatedData.data()),
                          static_cast<int>(kAssociatedData.size())) == 1 &&
        EVP_DecryptUpdate(ctx.get(), out, &length, in + kNonceSize, static_cast<int>(cipherSize)) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), out + length, &finalLength) == 1 &&
        static_cast<size_t>(length + finalLength) == cipherSize;
    if (!ok) {
        // The update has already written decrypted bytes before the tag was checked, so they are
        // wiped and never returned.
        OPENSSL_cleanse(plain.data(), plain.size());
        return Result<std::string>::failure(
            "the protected value does not belong to this user or was altered");
    }
    return Result<std::string>::success(std::move(plain));
}

} // namespace platform::linux_backend
