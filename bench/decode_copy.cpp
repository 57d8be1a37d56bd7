// The floors a converter is measured against, run in-process so that no
// process start is counted:
//   cat     copies the file as GNU cat does on Linux: copy_file_range()
//           inside the kernel, read/write in 128 KiB blocks where the
//           kernel refuses;
//   copy    reads and writes the file in 128 KiB blocks, which is what a
//           program that must look at every byte pays at least;
//   decode  reads UTF-8 in 1 MiB blocks, decodes every code point and
//           writes it back as UTF-8, with no table at all. Any converter
//           that looks at each character costs at least this much.
// Usage: decode_copy cat|copy|decode INPUT OUTPUT [WARMUP]
// Runs WARMUP untimed passes (default 0), then one timed pass, and prints
// "seconds <elapsed of the timed pass>".
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t DECODE_BLOCK = 1 << 20;
constexpr std::size_t COPY_BLOCK = 128 << 10;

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

bool write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t put = write(fd, p, n);
    if (put < 0) return false;
    p += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

bool copy(int in, int out) {
  std::string buf(COPY_BLOCK, '\0');
  for (;;) {
    const ssize_t got = read(in, &buf[0], COPY_BLOCK);
    if (got < 0) return false;
    if (got == 0) return true;
    if (!write_all(out, buf.data(), static_cast<std::size_t>(got))) return false;
  }
}

bool kernel_copy(int in, int out) {
  for (;;) {
    const ssize_t put = copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
    if (put == 0) return true;
    if (put < 0) return copy(in, out);  // nothing copied yet or the rest: read/write continues
  }
}

bool decode(int in, int out) {
  std::string ibuf(DECODE_BLOCK + 4, '\0'), obuf(DECODE_BLOCK + 8, '\0');
  unsigned char* ib = reinterpret_cast<unsigned char*>(&ibuf[0]);
  std::size_t carry = 0;
  for (;;) {
    const ssize_t got = read(in, ib + carry, DECODE_BLOCK);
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
    if (!write_all(out, obuf.data(), o)) return false;
    carry = n - i;
    std::memmove(ib, ib + i, carry);
    if (got == 0) return true;
  }
}

enum class Mode { cat, copy, decode };

bool run(Mode mode, const char* in_path, const char* out_path) {
  const int in = open(in_path, O_RDONLY);
  if (in < 0) return false;
  const int out = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) { close(in); return false; }
  const bool ok = mode == Mode::cat ? kernel_copy(in, out) : mode == Mode::copy ? copy(in, out) : decode(in, out);
  close(in);
  return (close(out) == 0) && ok;
}

}  // namespace

int main(int argc, char** argv) {
  const char* name = argc >= 2 ? argv[1] : "";
  const Mode mode = std::strcmp(name, "cat") == 0 ? Mode::cat : std::strcmp(name, "copy") == 0 ? Mode::copy : Mode::decode;
  if (argc < 4 || argc > 5 || (mode == Mode::decode && std::strcmp(name, "decode") != 0)) {
    std::fprintf(stderr, "usage: decode_copy cat|copy|decode INPUT OUTPUT [WARMUP]\n");
    return 2;
  }
  const int warmup = argc == 5 ? std::atoi(argv[4]) : 0;
  for (int r = 0; r < warmup; ++r) {
    if (!run(mode, argv[2], argv[3])) { std::perror("decode_copy"); return 1; }
  }
  const auto t0 = std::chrono::steady_clock::now();
  if (!run(mode, argv[2], argv[3])) { std::perror("decode_copy"); return 1; }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("seconds %.9f\n", s);
  return 0;
}
