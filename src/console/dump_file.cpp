#include "console/dump_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>

#include "console/row_digest.h"

namespace dravn {

namespace {

[[noreturn]] void RaiseFileError(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

}  // namespace

struct DumpFile::Zstd {
    ZSTD_CCtx* cctx = nullptr;
    std::string out;
    ~Zstd() { ZSTD_freeCCtx(cctx); }
};

DumpFile::DumpFile(const std::string& folder, const std::string& name, bool compressed)
    : path_(folder + name), sha_(std::make_unique<Sha256>()) {
    // A hidden name of its own that never ends in ".sql", never over an existing file.
    std::random_device random;
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temp_ = folder + "." + name + "." + std::to_string(random()) + ".tmp";
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0 && (errno != EEXIST || attempt == 100))
            RaiseFileError("Kan ikkje lage fila", temp_);
    }
    // The umask may only take bits away; this makes it exactly 0600.
    if (::fchmod(fd_, 0600) != 0) {
        const int saved = errno;
        ::close(fd_);
        ::unlink(temp_.c_str());
        errno = saved;
        RaiseFileError("Kan ikkje lage fila", temp_);
    }
    if (compressed) {
        zstd_ = std::make_unique<Zstd>();
        zstd_->cctx = ZSTD_createCCtx();
        if (!zstd_->cctx)
            throw std::runtime_error("Kan ikkje starte zstd-komprimeringa");
        // Level 1 on two threads of the library's own, which compress parts of the file at once
        // (still one frame that the stock tools read): the dump's own threads never wait for the
        // compression, and the files are still about as small as the stock dump through `zstd -3`.
        ZSTD_CCtx_setParameter(zstd_->cctx, ZSTD_c_compressionLevel, 1);
        ZSTD_CCtx_setParameter(zstd_->cctx, ZSTD_c_nbWorkers, 2);
        ZSTD_CCtx_setParameter(zstd_->cctx, ZSTD_c_checksumFlag, 1);
        zstd_->out.resize(ZSTD_CStreamOutSize());
    }
}

DumpFile::~DumpFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_)
        ::unlink(temp_.c_str());
}

void DumpFile::writeDisk(std::string_view bytes) {
    sha_->add(bytes);
    written_ += bytes.size();
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            RaiseFileError("Kan ikkje skrive til fila", temp_);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // The disk starts writing each part as soon as it is complete, so that the fsync at the end
    // waits for the last part only instead of the whole file.
    if (written_ - flushed_ >= kFlushBytes) {
        ::sync_file_range(fd_, static_cast<off_t>(flushed_), static_cast<off_t>(written_ - flushed_),
                          SYNC_FILE_RANGE_WRITE);
        flushed_ = written_;
    }
}

void DumpFile::write(std::string_view bytes) {
    if (!zstd_) {
        writeDisk(bytes);
        return;
    }
    ZSTD_inBuffer in{bytes.data(), bytes.size(), 0};
    while (in.pos < in.size) {
        ZSTD_outBuffer out{zstd_->out.data(), zstd_->out.size(), 0};
        const std::size_t rc = ZSTD_compressStream2(zstd_->cctx, &out, &in, ZSTD_e_continue);
        if (ZSTD_isError(rc))
            throw std::runtime_error(std::string("zstd: ") + ZSTD_getErrorName(rc));
        writeDisk(std::string_view(zstd_->out.data(), out.pos));
    }
}

void DumpFile::commit() {
    if (zstd_) {
        ZSTD_inBuffer in{nullptr, 0, 0};
        std::size_t remaining = 0;
        do {
            ZSTD_outBuffer out{zstd_->out.data(), zstd_->out.size(), 0};
            remaining = ZSTD_compressStream2(zstd_->cctx, &out, &in, ZSTD_e_end);
            if (ZSTD_isError(remaining))
                throw std::runtime_error(std::string("zstd: ") + ZSTD_getErrorName(remaining));
            writeDisk(std::string_view(zstd_->out.data(), out.pos));
        } while (remaining != 0);
    }
    if (::fsync(fd_) != 0)
        RaiseFileError("Kan ikkje skrive til fila", temp_);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        RaiseFileError("Kan ikkje skrive til fila", temp_);
    if (::rename(temp_.c_str(), path_.c_str()) != 0)
        RaiseFileError("Kan ikkje gi fila namnet", path_);
    committed_ = true;
    sha256_ = sha_->finishHex();
}

bool MakeOwnerFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0) {
        if (errno == EEXIST)
            return false;
        RaiseFileError("Kan ikkje lage mappa", path);
    }
    if (::chmod(path.c_str(), 0700) != 0)
        RaiseFileError("Kan ikkje lage mappa", path);
    return true;
}

}  // namespace dravn
