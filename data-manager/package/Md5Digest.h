#pragma once
// MD5 of a byte stream as lower-case hex, the form package directories and
// installation records keep.

#include <openssl/evp.h>

#include <cstddef>
#include <new>
#include <string>

namespace kelmoria::datamanager {

struct TMd5 {
  TMd5() : ctx(EVP_MD_CTX_new()) {
    if (!ctx || EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1) throw std::bad_alloc();
  }
  ~TMd5() { EVP_MD_CTX_free(ctx); }
  TMd5(const TMd5&) = delete;
  TMd5& operator=(const TMd5&) = delete;
  void Update(const char* p, std::size_t n) { EVP_DigestUpdate(ctx, p, n); }
  std::string Hex() {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_DigestFinal_ex(ctx, d, &len);
    static const char* digits = "0123456789abcdef";
    std::string r;
    for (unsigned i = 0; i < len; ++i) {
      r += digits[d[i] >> 4];
      r += digits[d[i] & 15];
    }
    return r;
  }
  EVP_MD_CTX* ctx;
};

}  // namespace kelmoria::datamanager
