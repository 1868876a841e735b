// A small fake MySQL server on a loopback port, for tests of what the client sends to a server it
// should not trust: it greets (offering TLS or not), takes the client's TLS request with its own
// certificate, reads the login, then asks the client to switch to another authentication plugin
// (the clear-text one, by default) and records whatever the client sends next.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace dravn::test {

struct FakeServerScript {
    bool offerTls = false;
    std::string certFile;  // PEM certificate and key of the TLS side
    std::string keyFile;
    std::string switchToPlugin = "mysql_clear_password";
};

class FakeMysqlServer {
  public:
    explicit FakeMysqlServer(FakeServerScript script) : script_(std::move(script)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 8);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        if (script_.offerTls) {
            ctx_ = SSL_CTX_new(TLS_server_method());
            SSL_CTX_use_certificate_chain_file(ctx_, script_.certFile.c_str());
            SSL_CTX_use_PrivateKey_file(ctx_, script_.keyFile.c_str(), SSL_FILETYPE_PEM);
        }
        thread_ = std::thread([this] { Serve(); });
    }
    ~FakeMysqlServer() {
        stop_ = true;
        thread_.join();
        ::close(listen_);
        if (ctx_)
            SSL_CTX_free(ctx_);
    }
    std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
    // Everything the clients sent after their login packets.
    std::string received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // Login packets received (after TLS, when the client asked for it).
    int logins() const { return logins_; }

  private:
    struct Conn {
        int fd;
        SSL* ssl = nullptr;
        bool read(unsigned char* buf, size_t n) {
            size_t got = 0;
            while (got < n) {
                int r = ssl ? SSL_read(ssl, buf + got, static_cast<int>(n - got))
                            : static_cast<int>(::recv(fd, buf + got, n - got, 0));
                if (r <= 0)
                    return false;
                got += static_cast<size_t>(r);
            }
            return true;
        }
        bool packet(std::string& payload, unsigned char& seq) {
            unsigned char h[4];
            if (!read(h, 4))
                return false;
            payload.resize(h[0] | (h[1] << 8) | (h[2] << 16));
            seq = h[3];
            return read(reinterpret_cast<unsigned char*>(payload.data()), payload.size());
        }
        void send(const std::string& payload, unsigned char seq) {
            std::string p;
            p += static_cast<char>(payload.size() & 0xff);
            p += static_cast<char>((payload.size() >> 8) & 0xff);
            p += static_cast<char>((payload.size() >> 16) & 0xff);
            p += static_cast<char>(seq);
            p += payload;
            if (ssl)
                SSL_write(ssl, p.data(), static_cast<int>(p.size()));
            else
                ::send(fd, p.data(), p.size(), MSG_NOSIGNAL);
        }
    };

    static std::string Le(unsigned value, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i)
            s += static_cast<char>((value >> (8 * i)) & 0xff);
        return s;
    }

    void Serve() {
        // A client that hangs up early must not end the test process with SIGPIPE (OpenSSL writes
        // with write()): blocked in this thread, such a signal stays pending here for good.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            timeval tv{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            Conn c{fd};
            Talk(c);
            if (c.ssl) {
                SSL_shutdown(c.ssl);
                SSL_free(c.ssl);
            }
            ::close(fd);
        }
    }

    void Talk(Conn& c) {
        // Protocol 41, secure connection, plugin authentication, long password; TLS when offered.
        unsigned caps = 0x8 | 0x200 | 0x2000 | 0x8000 | 0x80000 | (script_.offerTls ? 0x800 : 0);
        std::string g;
        g += '\x0a';
        g += std::string("5.5.5-10.11.99-MariaDB-fake") + '\0';
        g += Le(7, 4);
        g += "abcdefgh";
        g += '\0';
        g += Le(caps & 0xffff, 2);
        g += '\x2d';
        g += Le(2, 2);
        g += Le(caps >> 16, 2);
        g += '\x15';
        g += std::string(10, '\0');
        g += "ijklmnopqrst";
        g += '\0';
        g += std::string("mysql_native_password") + '\0';
        c.send(g, 0);
        std::string payload;
        unsigned char seq = 0;
        if (!c.packet(payload, seq))
            return;
        if (payload.size() == 32 && (payload[1] & 0x08) && ctx_) {
            c.ssl = SSL_new(ctx_);
            SSL_set_fd(c.ssl, c.fd);
            if (SSL_accept(c.ssl) != 1 || !c.packet(payload, seq))
                return;
        }
        ++logins_;
        c.send(std::string("\xfe") + script_.switchToPlugin + '\0' + "12345678901234567890" + '\0', ++seq);
        if (c.packet(payload, seq)) {
            std::lock_guard lock(mutex_);
            received_ += payload;
        }
        c.send(std::string("\xff") + Le(1045, 2) + "#28000Access denied", ++seq);
    }

    FakeServerScript script_;
    int listen_ = -1;
    unsigned port_ = 0;
    SSL_CTX* ctx_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> logins_{0};
    mutable std::mutex mutex_;
    std::string received_;
};

// Makes a self-signed certificate and its key in the folder (openssl on the path); returns false
// when that failed.
inline bool MakeSelfSignedCertificate(const std::string& folder, const std::string& name) {
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj '/CN=" + name +
                                "' -addext 'subjectAltName=IP:127.0.0.1' -keyout '" + folder + "/" + name +
                                "-key.pem' -out '" + folder + "/" + name + "-cert.pem' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

}  // namespace dravn::test
