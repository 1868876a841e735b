/*
 * Fetches a server's TLS certificate without logging in. It opens a TCP connection with a
 * time-out, reads the MySQL protocol greeting and sends only the request to switch to TLS. It then
 * runs an OpenSSL handshake that goes on whatever the verification says, and fills a
 * ServerCertificate with the digests, names, validity times and verification result. Failures
 * along the way are raised as SqlError, with 2003 for network trouble and 2026 for TLS or protocol
 * trouble. A NoSigpipe object holds SIGPIPE back for the whole call.
 */
#include "mysql/tls_probe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "mysql/sql_error.h"

namespace dravn {

namespace {

constexpr int kSslConnectionError = 2026;  // CR_SSL_CONNECTION_ERROR
constexpr int kConnectionError = 2003;     // CR_CONN_HOST_ERROR

// Capability flags of the protocol's greeting and of the client's request to switch to TLS.
constexpr unsigned kClientProtocol41 = 0x00000200;
constexpr unsigned kClientSsl = 0x00000800;
constexpr unsigned kClientSecureConnection = 0x00008000;

// Every message gets the "SSL connection error:" prefix and the host:port, network failures (2003)
// included, so all probe errors read alike.
[[noreturn]] void Fail(int number, const std::string& where, const std::string& text) {
    throw SqlError(number, "HY000", "SSL connection error: " + where + ": " + text);
}

// Owns the descriptor once ConnectTcp stores it, so the socket is closed on every throw or return
// of the probe.
struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Connects with a time-out; the socket stays blocking with read and write time-outs afterwards.
void ConnectTcp(Socket& s, const std::string& host, unsigned port, unsigned timeout,
                const std::string& where) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0)
        Fail(kConnectionError, where, ::gai_strerror(rc));
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> list(found, ::freeaddrinfo);
    std::string lastError = "no address";
    // Each address from getaddrinfo is tried in turn, and only the last failure's text is
    // reported. Sockets start non-blocking so that connect can be bounded by poll.
    for (addrinfo* a = found; a; a = a->ai_next) {
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        // With a 15-second time-out, poll waits 15000 ms for the socket to become writable. A
        // return of 0 counts as ETIMEDOUT; otherwise SO_ERROR holds the connect result. errno is
        // set from it so that the strerror below reports it.
        if (rc != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            rc = ::poll(&p, 1, static_cast<int>(timeout * 1000));
            int error = rc == 0 ? ETIMEDOUT : 0;
            socklen_t len = sizeof error;
            if (rc > 0)
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
            rc = error ? -1 : 0;
            errno = error;
        }
        if (rc == 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            timeval tv{static_cast<time_t>(timeout), 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
            s.fd = fd;
            return;
        }
        lastError = std::strerror(errno);
        ::close(fd);
    }
    Fail(kConnectionError, where, lastError);
}

// recv may return fewer bytes than asked, so it loops until n arrive. EINTR is retried, 0 means
// the server closed, and an expired receive time-out fails with errno's text.
void ReadExactly(int fd, unsigned char* buf, size_t n, const std::string& where) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::recv(fd, buf + got, n - got, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            Fail(kConnectionError, where, r == 0 ? "the server closed the connection" : std::strerror(errno));
        got += static_cast<size_t>(r);
    }
}

// Two lower-case digits per byte, so a 32-byte SHA-256 digest gives 64 characters.
std::string Hex(const unsigned char* bytes, unsigned n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string Digest(X509* cert, const EVP_MD* md) {
    unsigned char buf[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    X509_digest(cert, md, buf, &n);
    return Hex(buf, n);
}

// RFC 2253 form, but without escaping bytes above 0x7F, so UTF-8 names print as their characters.
std::string NameText(const X509_NAME* name) {
    std::unique_ptr<BIO, int (*)(BIO*)> bio(BIO_new(BIO_s_mem()), BIO_free);
    X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    long len = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(len));
}

std::string TimeText(const ASN1_TIME* t) {
    std::tm tm{};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1)
        return "?";
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
    return buf;
}

// Reports only the oldest queued OpenSSL error, and "handshake failed" when the queue is empty.
std::string OpenSslError() {
    unsigned long e = ERR_get_error();
    if (!e)
        return "handshake failed";
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return buf;
}

// OpenSSL writes to the socket with write(), so a server that drops the connection during the
// handshake would end the whole program with SIGPIPE. While the probe runs, SIGPIPE is blocked in
// this thread, and one it raised is taken back before the mask is restored.
class NoSigpipe {
  public:
    NoSigpipe() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // Remembers whether a SIGPIPE was already pending before the probe, so the destructor
        // consumes only one raised during it.
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~NoSigpipe() {
        sigset_t pending;
        sigpending(&pending);
        // sigtimedwait with a zero time-out removes the pending signal without waiting, retrying
        // on EINTR. This must come before the old mask is restored, or the signal would be
        // delivered then.
        if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &now) == -1 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    NoSigpipe(const NoSigpipe&) = delete;
    NoSigpipe& operator=(const NoSigpipe&) = delete;

  private:
    sigset_t pipe_{};
    sigset_t old_{};
    bool wasPending_ = false;
};

}  // namespace

std::string Sha256Text(const ServerCertificate& certificate) {
    return "SHA256:" + certificate.sha256;
}

ServerCertificate ProbeServerCertificate(const std::string& host, unsigned port, const std::string& caFile,
                                         unsigned timeoutSeconds) {
    const std::string where = host + ":" + std::to_string(port);
    const NoSigpipe noSigpipe;
    Socket s;
    // A time-out of 0 means 15 seconds.
    ConnectTcp(s, host, port, timeoutSeconds ? timeoutSeconds : 15, where);

    // The greeting: a packet header of 3 length bytes and a sequence number, then protocol
    // version 10, the server's version text, the connection id, 8 bytes of scramble, a filler,
    // and the lower two bytes of the capability flags.
    unsigned char header[4];
    ReadExactly(s.fd, header, 4, where);
    // The length is three little-endian bytes: 0x4A 0x00 0x00 gives 74. The bounds reject an empty
    // packet and streams that are plainly not this protocol.
    const size_t length = header[0] | (header[1] << 8) | (header[2] << 16);
    if (length == 0 || length > 65536)
        Fail(kSslConnectionError, where, "the server's greeting is not one of a MySQL server");
    std::string greeting(length, '\0');
    ReadExactly(s.fd, reinterpret_cast<unsigned char*>(greeting.data()), length, where);
    // After 0xFF and the two error-number bytes, an optional "#" plus a five-character SQL state
    // is skipped by cutting six characters from the text.
    if (static_cast<unsigned char>(greeting[0]) == 0xFF) {
        // An error packet: 0xFF, 2 bytes error number, then the text (with or without a SQL state).
        std::string text = greeting.size() > 3 ? greeting.substr(3) : std::string();
        if (!text.empty() && text[0] == '#')
            text = text.substr(std::min<size_t>(6, text.size()));
        Fail(kConnectionError, where, text);
    }
    if (greeting[0] != 10)
        Fail(kSslConnectionError, where, "the server's greeting is not one of a MySQL server");
    // The version text ends at the first NUL after byte 0. Then come 4 id bytes, 8 scramble bytes
    // and 1 filler before the 2 capability bytes. With the NUL at 7, these are bytes 21 and 22, so
    // the packet must hold at least 23 bytes.
    size_t pos = greeting.find('\0', 1);
    if (pos == std::string::npos || pos + 1 + 4 + 8 + 1 + 2 > greeting.size())
        Fail(kSslConnectionError, where, "the server's greeting is too short");
    pos += 1 + 4 + 8 + 1;
    const unsigned capabilities =
        static_cast<unsigned char>(greeting[pos]) | (static_cast<unsigned char>(greeting[pos + 1]) << 8);
    if (!(capabilities & kClientSsl))
        throw SqlError(kSslConnectionError, "HY000",
                       "SSL connection error: " + where + " tilbyr ikkje kryptert samband (TLS)");

    // The request to switch to TLS: capability flags, largest packet, character set, 23 zero
    // bytes; sequence number 1. Nothing of a login follows.
    unsigned char request[4 + 32] = {32, 0, 0, 1};
    const unsigned flags = kClientProtocol41 | kClientSsl | kClientSecureConnection;
    for (int i = 0; i < 4; ++i)
        request[4 + i] = static_cast<unsigned char>(flags >> (8 * i));
    request[8 + 3] = 1;  // largest packet 16 MB
    request[12] = 45;    // utf8mb4
    // MSG_NOSIGNAL keeps this send from raising SIGPIPE on a closed connection.
    if (::send(s.fd, request, sizeof request, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof request))
        Fail(kConnectionError, where, std::strerror(errno));

    std::unique_ptr<SSL_CTX, void (*)(SSL_CTX*)> ctx(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
    if (!ctx)
        Fail(kSslConnectionError, where, OpenSslError());
    SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
    // The handshake goes on whatever the verification says; its result is read afterwards, so that
    // an unverified certificate can still be shown.
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_NONE, nullptr);
    // An empty caFile uses the system's default trust paths; otherwise only the given file is
    // loaded.
    if (caFile.empty() ? SSL_CTX_set_default_verify_paths(ctx.get()) != 1
                       : SSL_CTX_load_verify_locations(ctx.get(), caFile.c_str(), nullptr) != 1)
        Fail(kSslConnectionError, where, "cannot read CA file " + caFile + ": " + OpenSslError());
    std::unique_ptr<SSL, void (*)(SSL*)> ssl(SSL_new(ctx.get()), SSL_free);
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl.get());
    // An in6_addr is large enough for either family's result. An IP literal is checked against the
    // certificate's address entries; a host name is checked by name and also sent as SNI.
    in6_addr address{};
    const bool isAddress = ::inet_pton(AF_INET, host.c_str(), &address) == 1 ||
                           ::inet_pton(AF_INET6, host.c_str(), &address) == 1;
    if (isAddress) {
        X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
    } else {
        X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
        SSL_set_tlsext_host_name(ssl.get(), host.c_str());
    }
    SSL_set_fd(ssl.get(), s.fd);
    if (SSL_connect(ssl.get()) != 1)
        Fail(kSslConnectionError, where, OpenSslError());

    std::unique_ptr<X509, void (*)(X509*)> cert(SSL_get1_peer_certificate(ssl.get()), X509_free);
    if (!cert)
        Fail(kSslConnectionError, where, "the server presented no certificate");
    ServerCertificate c;
    c.sha256 = Digest(cert.get(), EVP_sha256());
    c.sha1 = Digest(cert.get(), EVP_sha1());
    c.subject = NameText(X509_get_subject_name(cert.get()));
    c.issuer = NameText(X509_get_issuer_name(cert.get()));
    c.validFrom = TimeText(X509_get0_notBefore(cert.get()));
    c.validTo = TimeText(X509_get0_notAfter(cert.get()));
    // Even with SSL_VERIFY_NONE, the chain and host check runs and its result is kept. Anything
    // other than X509_V_OK leaves verified false, with OpenSSL's text for the reason.
    const long result = SSL_get_verify_result(ssl.get());
    c.verified = result == X509_V_OK;
    if (!c.verified)
        c.verifyError = X509_verify_cert_error_string(result);
    // Sends close_notify and ignores the outcome. Destruction in reverse order then frees the
    // certificate, SSL object and context, closes the socket, and restores the signal mask last.
    SSL_shutdown(ssl.get());
    return c;
}

}  // namespace dravn
