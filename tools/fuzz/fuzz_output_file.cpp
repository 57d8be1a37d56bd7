// libFuzzer target: the atomic writer under a replayed sequence of write
// sizes, short writes, interrupted writes and injected failures of write,
// fsync, close and rename, on real files in a scratch directory.
//
// The input is a script. Byte 0: the length of the target's name (1 to
// 255 bytes, so the temporary name must fit beside names of any length).
// Byte 1: which step fails (none, fsync, close, rename). Then pairs of
// bytes: the size of the next piece written (0 to 4095, from the first
// byte and the low nibble of the second) and, in the high nibble, how the
// system answers that piece's write calls: in full, in short parts, EINTR
// first, no progress, or ENOSPC. Checked on every input:
// - when every step succeeds, the target holds exactly the bytes written;
// - when any fails, the failure is reported at that step and the target
//   holds what it held before;
// - either way no temporary file is left in the directory.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "check.h"
#include "core/files/output_file.h"

namespace {

enum class Answer { Full, Short, Eintr, Stuck, Full2, NoSpace };

// The answers of the system, replayed by the fake calls.
struct Script {
  Answer answer = Answer::Full;
  bool eintr_given = false;
  int fail_step = 0;  // 0 none, 1 fsync, 2 close, 3 rename
} script;

ssize_t fake_write(int fd, const void* data, std::size_t n) {
  switch (script.answer) {
    case Answer::Short:
      return ::write(fd, data, n > 1 ? n / 2 : n);
    case Answer::Eintr:
      if (!script.eintr_given) {
        script.eintr_given = true;
        errno = EINTR;
        return -1;
      }
      return ::write(fd, data, n);
    case Answer::Stuck:
      if (n == 0) return 0;
      return 0;
    case Answer::NoSpace:
      errno = ENOSPC;
      return -1;
    case Answer::Full:
    case Answer::Full2:
      break;
  }
  return ::write(fd, data, n);
}
int fake_fsync(int fd) {
  if (script.fail_step == 1) {
    errno = EIO;
    return -1;
  }
  return ::fsync(fd);
}
int fake_close(int fd) {
  const int done = ::close(fd);  // the descriptor is gone either way, as with close(2)
  if (script.fail_step == 2) {
    errno = EIO;
    return -1;
  }
  return done;
}
int fake_rename(const char* from, const char* to) {
  if (script.fail_step == 3) {
    errno = EXDEV;
    return -1;
  }
  return std::rename(from, to);
}
const OutputCalls FAKE_CALLS = {fake_write, fake_fsync, fake_close, fake_rename};

std::string scratch_dir;

std::string read_file(const std::string& path) {
  std::string text;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  FUZZ_CHECK(f != nullptr, "cannot read %s", path.c_str());
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
  std::fclose(f);
  return text;
}

void write_file(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr, "cannot create %s", path.c_str());
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// The names in the scratch directory other than `target`.
std::string others(const std::string& target) {
  std::string names;
  DIR* listing = opendir(scratch_dir.c_str());
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && name != target) names += name + " ";
  }
  closedir(listing);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/inkmorph-fuzz-output.XXXXXX";
  FUZZ_CHECK(mkdtemp(pattern) != nullptr, "no scratch directory");
  scratch_dir = pattern;
  std::atexit([] { rmdir(scratch_dir.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string name(1 + data[0] % 255, 'n');
  const std::string target = scratch_dir + "/" + name;
  const std::string before = "old text\n";
  write_file(target, before);
  script = Script();
  script.fail_step = data[1] % 4;

  std::string written;
  OutputFailure failure;
  {
    OutputFile output(FAKE_CALLS);
    failure = output.open(target);
    FUZZ_CHECK(failure.step == OutputStep::None, "open failed for a name of %zu bytes: %s", name.size(),
               std::strerror(failure.error));
    std::string piece;
    for (std::size_t i = 2; i + 1 < size && failure.step == OutputStep::None; i += 2) {
      const std::size_t n = data[i] | ((data[i + 1] & 0x0F) << 8);
      script.answer = static_cast<Answer>((data[i + 1] >> 4) % 6);
      script.eintr_given = false;
      piece.assign(n, static_cast<char>('a' + i % 26));
      failure = output.write(piece.data(), piece.size());
      if (failure.step == OutputStep::None) {
        written += piece;
      } else {
        const bool expected = n > 0 && (script.answer == Answer::Stuck || script.answer == Answer::NoSpace);
        FUZZ_CHECK(expected && failure.step == OutputStep::Write, "write of %zu failed unexpectedly", n);
      }
      FUZZ_CHECK(failure.step != OutputStep::None || n == 0 ||
                     (script.answer != Answer::Stuck && script.answer != Answer::NoSpace),
                 "a failing write of %zu bytes was reported as written", n);
    }
    script.answer = Answer::Full;
    if (failure.step == OutputStep::None) failure = output.commit();
    // Leaving the scope abandons an uncommitted output.
  }

  const std::string after = read_file(target);
  if (failure.step == OutputStep::None) {
    FUZZ_CHECK(script.fail_step == 0, "step %d failed but the commit succeeded", script.fail_step);
    FUZZ_CHECK(after == written, "the target holds %zu bytes, %zu were written", after.size(), written.size());
  } else {
    FUZZ_CHECK(after == before, "a failed output changed the target (%zu bytes)", after.size());
    if (failure.step != OutputStep::Write) {
      const OutputStep expected[] = {OutputStep::None, OutputStep::Sync, OutputStep::Close, OutputStep::Replace};
      FUZZ_CHECK(failure.step == expected[script.fail_step], "failed at step %d, injected %d",
                 static_cast<int>(failure.step), script.fail_step);
    }
  }
  const std::string left = others(name);
  FUZZ_CHECK(left.empty(), "left behind: %s", left.c_str());
  unlink(target.c_str());
  return 0;
}
