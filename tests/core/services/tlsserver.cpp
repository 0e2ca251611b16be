/*
 * Runs a small TLS server on a thread of its own, one connection at a time. The constructor builds
 * a key and a certificate, writes the certificate out for clients, binds a loopback port and only
 * then starts the thread, which reads the context and the listening socket. Serve and the owner
 * share just the atomic stop flag and the reply counter while it runs.
 */
#include "tests/core/services/tlsserver.h"

#include <csignal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace scoretest {

namespace {

void AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value)) {
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
}

}  // namespace

TTlsServer::TTlsServer(const std::string& certFile, std::string reply, std::string status, std::string headers)
    : mReply(std::move(reply)), mHead("HTTP/1.1 " + status + "\r\n" + headers) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  // Versions count from zero, so 2 means X.509 v3, which extensions need.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Valid from an hour ago, so a small clock difference doesn't make it not yet valid.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
  // A client that connects to an IP address matches it against this entry.
  AddExtension(cert, NID_subject_alt_name, "IP:127.0.0.1");
  X509_sign(cert, key, EVP_sha256());
  if (FILE* file = std::fopen(certFile.c_str(), "w")) {
    PEM_write_X509(file, cert);
    std::fclose(file);
  }
  // A client that stops reading (a reply over its cap) must not end the test program.
  std::signal(SIGPIPE, SIG_IGN);
  mContext = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate(mContext, cert);
  SSL_CTX_use_PrivateKey(mContext, key);
  // The context holds its own references to both, so these can go.
  X509_free(cert);
  EVP_PKEY_free(key);

  mListen = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still 0 here, so the system picks a free one; getsockname reads it back.
  bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len);
  mPort = ntohs(addr.sin_port);
  listen(mListen, 4);
  mThread = std::thread([this] { Serve(); });
}

TTlsServer::~TTlsServer() {
  mStop = true;
  // Joined first, because Serve uses the socket and the context until it returns.
  mThread.join();
  close(mListen);
  SSL_CTX_free(mContext);
}

void TTlsServer::Serve() {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  pollfd p{mListen, POLLIN, 0};
  while (!mStop && std::chrono::steady_clock::now() < end) {
    // Waking every 20 ms lets the loop notice mStop and the ten-second limit without a client.
    if (poll(&p, 1, 20) <= 0) continue;
    int fd = accept(mListen, nullptr, nullptr);
    if (fd < 0) break;
    // Each receive waits at most 2 seconds, so a silent client can't hold up the thread, and the
    // destructor's join, for good.
    timeval timeout{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    SSL* ssl = SSL_new(mContext);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
      char buffer[4096];
      std::string request;
      while (request.find("\r\n\r\n") == std::string::npos) {
        int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0) break;
        request.append(buffer, size_t(n));
      }
      std::string text = mHead + "Content-Length: " + std::to_string(mReply.size()) +
                         "\r\nConnection: close\r\n\r\n" + mReply;
      // Counted before the reply leaves: a client that has its answer finds the request counted.
      mServed++;
      SSL_write(ssl, text.data(), int(text.size()));
      SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    close(fd);
  }
}

}  // namespace scoretest
