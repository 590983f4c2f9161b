#include "ConvertFiles.h"

#include "tables/CodePage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Reason(int err) {
    switch (err) {
    case ENOENT: return "file o cartella inesistente";
    case EACCES:
    case EPERM: return "permesso negato";
    case EISDIR: return "è una cartella";
    case ENOTDIR: return "il percorso non è valido";
    case ENOSPC: return "spazio esaurito sul disco";
    case EROFS: return "disco di sola lettura";
    case EDQUOT: return "quota del disco superata";
    case EIO: return "errore di lettura o scrittura sul disco";
    default: return std::string("errore di sistema ") + std::to_string(err);
    }
}

bool WriteAll(int fd, std::string_view bytes, int& err) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::u16string DecodeUnicodeDocument(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
        return DecodeUtf16Le(bytes);
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF) {
        std::u16string out;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            out += static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1]));
        return out;
    }
    StripUtf8Bom(bytes);
    return DecodeUtf8(bytes);
}

std::string EncodeSixDotDocument(const Rows& rows) { return EncodeWindows1252(JoinLines(rows, u"\r\n")); }

std::string EncodeUnicodeDocument(const Rows& rows, UnicodeOutputForm form) {
    const std::u16string text = JoinLines(rows, u"\r\n");
    return form == UnicodeOutputForm::Utf8 ? EncodeUtf8(text) : EncodeUtf16Le(text, true);
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    bytes.clear();
    int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = (errno == ENOENT ? "file non trovato: " : "impossibile aprire ") + path +
                (errno == ENOENT ? "" : " (" + Reason(errno) + ")");
        return false;
    }
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "impossibile leggere " + (path == "-" ? std::string("lo standard input") : path) + " (" +
                    Reason(errno) + ")";
            if (fd != STDIN_FILENO) ::close(fd);
            return false;
        }
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    if (fd != STDIN_FILENO) ::close(fd);
    return true;
}

bool WriteWholeFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
    int err = 0;
    if (path == "-") {
        if (!WriteAll(STDOUT_FILENO, bytes, err)) {
            error = "impossibile scrivere sullo standard output (" + Reason(err) + ")";
            return false;
        }
        return true;
    }
    namespace fs = std::filesystem;
    // Through a symbolic link the file it points to is replaced, not the link.
    fs::path target(path);
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = "impossibile scrivere " + path + " (" + Reason(EISDIR) + ")";
        return false;
    }
    const bool existed = ::stat(target.c_str(), &st) == 0;
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::string tmpl = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        error = "impossibile scrivere " + path + " (" + Reason(errno) + ")";
        return false;
    }
    // The new file gets the old one's permissions, or the usual ones.
    mode_t mode;
    if (existed) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    bool ok = WriteAll(fd, bytes, err);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmpl.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmpl.c_str());
        error = "impossibile scrivere " + path + " (" + Reason(err) + ")";
        return false;
    }
    return true;
}
