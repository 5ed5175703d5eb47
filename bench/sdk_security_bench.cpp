// Request security costs. Key-pair generation runs on the shared pool (as the key exchange
// runs it, off the main thread): the client's 832-bit key for a 2,048-bit server key,
// side by side with the 512-bit key the exchange was first written for and a 2,048-bit key,
// each as median and worst of 30 generations. The AES envelope of a 16 KiB body (encrypt,
// then decrypt, base64 both ways) is measured against a peer, the same work on OpenSSL alone
// (EVP AES-256-CBC and EVP_EncodeBlock / EVP_DecodeBlock), and against its limit, the bare
// cipher without base64. Reading base64 alone (the SDK's strict decoder on the text of a
// 16 KiB cipher) is measured against EVP_DecodeBlock, which checks less (no padding rules).

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "platform/core/thread_pool.h"
#include "sdk_core/web/aes_util.h"
#include "sdk_core/util/qn_comm_util.h"
#include "sdk_core/web/rsa_util.h"

namespace {

using fv::QNSDK::Plugin::AESUtil;
using fv::QNSDK::Plugin::RSAUtil;

double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void BM_KeyPairOffMainThread(benchmark::State& state) {
  const int bits = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::future<fv::QNSDK::Plugin::RsaKeyPair> pair =
        fv::platform::ThreadPool::Shared().Submit([bits] { return RSAUtil::GenerateKeyPair(bits); });
    benchmark::DoNotOptimize(pair.get());
  }
}
BENCHMARK(BM_KeyPairOffMainThread)
    ->Arg(512)
    ->Arg(832)
    ->Arg(2048)
    ->Iterations(1)
    ->Repetitions(30)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("max", Max)
    ->Unit(benchmark::kMillisecond);

const std::string kKey(32, 'k');
const std::string kIV = "0F1E2D3C4B5A6978";
const std::string kBody(16 * 1024, 'j');

void BM_Envelope16KiB(benchmark::State& state) {
  AESUtil aes;
  aes.Secret(kKey);
  aes.SetIV(kIV);
  for (auto _ : state) {
    const std::string cipher = aes.Encrypt(kBody);
    benchmark::DoNotOptimize(aes.Decrypt(cipher));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBody.size()) * 2);
}
BENCHMARK(BM_Envelope16KiB);

void BM_Limit_EvpAes256Cbc16KiB(benchmark::State& state) {
  std::string cipher(kBody.size() + 16, '\0');
  std::string plain(kBody.size() + 16, '\0');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  const auto* key = reinterpret_cast<const unsigned char*>(kKey.data());
  const auto* iv = reinterpret_cast<const unsigned char*>(kIV.data());
  for (auto _ : state) {
    int a = 0, b = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv);
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(cipher.data()), &a,
                      reinterpret_cast<const unsigned char*>(kBody.data()), static_cast<int>(kBody.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(cipher.data()) + a, &b);
    int c = 0, d = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv);
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &c,
                      reinterpret_cast<const unsigned char*>(cipher.data()), a + b);
    EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + c, &d);
    benchmark::DoNotOptimize(plain.data());
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBody.size()) * 2);
}
BENCHMARK(BM_Limit_EvpAes256Cbc16KiB);

void BM_Peer_EvpAesAndEvpBase64_16KiB(benchmark::State& state) {
  std::string cipher(kBody.size() + 16, '\0');
  std::string text(4 * ((cipher.size() + 2) / 3) + 1, '\0');
  std::string decoded(cipher.size() + 3, '\0');
  std::string plain(kBody.size() + 16, '\0');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  const auto* key = reinterpret_cast<const unsigned char*>(kKey.data());
  const auto* iv = reinterpret_cast<const unsigned char*>(kIV.data());
  auto* c = reinterpret_cast<unsigned char*>(cipher.data());
  auto* t = reinterpret_cast<unsigned char*>(text.data());
  auto* d = reinterpret_cast<unsigned char*>(decoded.data());
  auto* p = reinterpret_cast<unsigned char*>(plain.data());
  for (auto _ : state) {
    int a = 0, b = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv);
    EVP_EncryptUpdate(ctx, c, &a, reinterpret_cast<const unsigned char*>(kBody.data()), static_cast<int>(kBody.size()));
    EVP_EncryptFinal_ex(ctx, c + a, &b);
    const int encoded = EVP_EncodeBlock(t, c, a + b);
    // EVP_DecodeBlock keeps the zero bytes of the padding: the cipher length is known here.
    EVP_DecodeBlock(d, t, encoded);
    int e = 0, f = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv);
    EVP_DecryptUpdate(ctx, p, &e, d, a + b);
    EVP_DecryptFinal_ex(ctx, p + e, &f);
    benchmark::DoNotOptimize(plain.data());
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBody.size()) * 2);
}
BENCHMARK(BM_Peer_EvpAesAndEvpBase64_16KiB);

// The base64 text of a 16 KiB cipher (16 KiB and one padding block).
const std::string& CipherText() {
  static const std::string text = [] {
    std::string cipher(kBody.size() + 16, '\0');
    for (std::size_t i = 0; i < cipher.size(); ++i) cipher[i] = static_cast<char>(i * 131 + 7);
    std::string out(4 * ((cipher.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<int>(cipher.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
  }();
  return text;
}

void BM_FromBase64String16KiB(benchmark::State& state) {
  const std::string& text = CipherText();
  for (auto _ : state) benchmark::DoNotOptimize(fv::QNSDK::Plugin::QNCommUtil::FromBase64String(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(CipherText().size()));
}
BENCHMARK(BM_FromBase64String16KiB);

void BM_Peer_EvpDecodeBlock16KiB(benchmark::State& state) {
  const std::string& text = CipherText();
  std::string decoded(text.size() / 4 * 3, '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                                             reinterpret_cast<const unsigned char*>(text.data()),
                                             static_cast<int>(text.size())));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Peer_EvpDecodeBlock16KiB);

}  // namespace

BENCHMARK_MAIN();
