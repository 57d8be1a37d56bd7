// The decode limit: reads UTF-8 in large blocks, decodes every code point
// and writes it back as UTF-8, with no table at all. Any converter that
// looks at each character costs at least this much.
//   decode_copy INPUT OUTPUT REPS   -> prints "seconds <best of REPS>"
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t BLOCK = 1 << 20;

std::size_t encode(std::uint32_t c, char* o) {
  if (c < 0x80) { o[0] = static_cast<char>(c); return 1; }
  if (c < 0x800) { o[0] = static_cast<char>(0xC0 | (c >> 6)); o[1] = static_cast<char>(0x80 | (c & 0x3F)); return 2; }
  if (c < 0x10000) {
    o[0] = static_cast<char>(0xE0 | (c >> 12)); o[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    o[2] = static_cast<char>(0x80 | (c & 0x3F)); return 3;
  }
  o[0] = static_cast<char>(0xF0 | (c >> 18)); o[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  o[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F)); o[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

bool run(const char* in_path, const char* out_path) {
  const int in = open(in_path, O_RDONLY);
  const int out = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) return false;
  std::string ibuf(BLOCK + 4, '\0'), obuf(BLOCK + 8, '\0');
  unsigned char* ib = reinterpret_cast<unsigned char*>(&ibuf[0]);
  std::size_t carry = 0;
  for (;;) {
    const ssize_t got = read(in, ib + carry, BLOCK);
    if (got < 0) return false;
    const std::size_t n = carry + static_cast<std::size_t>(got);
    std::size_t i = 0, o = 0;
    while (i < n) {
      const unsigned char b = ib[i];
      const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      if (i + len > n) break;
      std::uint32_t c = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
      for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (ib[i + k] & 0x3F);
      o += encode(c, &obuf[o]);
      i += len;
    }
    if (write(out, obuf.data(), o) != static_cast<ssize_t>(o)) return false;
    carry = n - i;
    std::memmove(ib, ib + i, carry);
    if (got == 0) break;
  }
  close(in);
  return close(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) { std::fprintf(stderr, "usage: decode_copy INPUT OUTPUT REPS\n"); return 2; }
  double best = 1e30;
  for (int r = 0; r < std::atoi(argv[3]); ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!run(argv[1], argv[2])) { std::perror("decode_copy"); return 1; }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (s < best) best = s;
  }
  std::printf("seconds %.6f\n", best);
  return 0;
}
