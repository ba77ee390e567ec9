// quibbly-server over HTTPS: given a certificate and key it speaks TLS, and its check-in then
// switches useSSL on. The certificate is made here (EC P-256, self-signed for 127.0.0.1) and
// the client trusts exactly it.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>

#include "server_world.h"

namespace backend_test {
namespace {

// Makes a certificate and key valid for two hours around now, starts a server with them and
// fetches its settings through libcurl, which trusts that one certificate. writeSelfSigned has to
// succeed first, because the server options name its two files, and collect gathers the reply
// body. The test then tries plain HTTP on the same port and a start with a file that holds no key.
bool writeSelfSigned(const std::string& certPath, const std::string& keyPath) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key) return false;
    X509* cert = X509_new();
    X509_set_version(cert, 2);  // v3, for the extension
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer and subject are the same name, which makes the certificate self-signed. The name
    // belongs to cert and is not freed on its own.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // The client connects by IP address, and curl checks that against the IP entries of this
    // extension.
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
    X509_add_ext(cert, san, -1);
    // X509_add_ext stores a copy, so this one still has to be freed.
    X509_EXTENSION_free(san);
    // Signing comes last because the signature covers the fields set above.
    bool ok = X509_sign(cert, key, EVP_sha256()) > 0;
    FILE* c = std::fopen(certPath.c_str(), "w");
    FILE* k = std::fopen(keyPath.c_str(), "w");
    ok = ok && c && k && PEM_write_X509(c, cert) && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (c) std::fclose(c);
    if (k) std::fclose(k);
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

// curl may call this several times for one reply, with data that has no closing NUL. Returning
// fewer bytes than it was given would abort the transfer.
size_t collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

TEST(Tls, WithACertificateTheServerSpeaksHttpsAndTheCheckInSwitchesUseSslOn) {
    std::string dir = tempDir("quibbly-tls");
    ASSERT_TRUE(writeSelfSigned(dir + "/cert.pem", dir + "/key.pem"));
    backend::ServerOptions o;
    o.listen = "127.0.0.1:0";
    o.dataDir = dir + "/data";
    o.contentDir = QUIBBLY_ASSETS_DIR;
    o.tlsCertFile = dir + "/cert.pem";
    o.tlsKeyFile = dir + "/key.pem";
    o.threads = 2;
    backend::Server server;
    std::string error;
    ASSERT_TRUE(server.start(o, error)) << error;
    EXPECT_TRUE(server.tls());

    CURL* curl = curl_easy_init();
    std::string body;
    std::string url = "https://" + server.address() + "/es/s/Ctrl?Command=Games_GetSettings2&game=quibbly";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, (dir + "/cert.pem").c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Cleaned up before the assertion, which leaves the test on failure and would leak the handle.
    curl_easy_cleanup(curl);
    ASSERT_EQ(rc, CURLE_OK) << curl_easy_strerror(rc);
    EXPECT_EQ(status, 200);
    json reply = json::parse(body, nullptr, false);
    EXPECT_EQ(reply["useSSL"], true) << body;

    // Plain HTTP to the same port gets no reply it could use.
    HttpClient plain(server.port(), 2000);
    Reply r = plain.get("/es/s/Ctrl?Command=Games_GetSettings2&game=quibbly");
    EXPECT_FALSE(r.ok && r.status == 200);

    // A broken pair is refused at start.
    backend::ServerOptions broken = o;
    // The file exists and is valid PEM, but it holds a certificate where the key is expected.
    broken.tlsKeyFile = dir + "/cert.pem";
    backend::Server other;
    EXPECT_FALSE(other.start(broken, error));
    // The database lies under dir, so the server stops before the directory is removed.
    server.stop();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace backend_test
