// The Windows file layer, case by case, on real files: built with MinGW-w64
// and run under Wine (or on Windows). Each case prints one line, "ok" or
// "FAILED" with what was seen; the exit status is the number of failures.
//
// Usage: check_file_layer WORK_DIR [BIG_GIB]
//   WORK_DIR  a Windows path of an empty folder to work in
//   BIG_GIB   size of the large input in GiB (default 2; 0 skips that case)
#ifndef _WIN32
#error "the Windows file layer's check is built for Windows only"
#endif
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/convert/conversion_rules.h"
#include "core/files/file_jobs.h"
#include "core/files/output_file.h"
#include "core/files/windows/windows_paths.h"
#include "core/threads/processors.h"
#include "core/threads/worker_threads.h"

namespace {

// Raised by report alone and returned from main, so a check that does not go through report cannot
// change the exit status. Helper threads do not touch it, which is why a plain int is enough.
int failures = 0;

// The seen text is printed for passing cases too, as a record of what the machine did. The flush
// puts each line out at once, so if a later case crashes or hangs, the last line printed shows how
// far the run came.
void report(bool passed, const char* name, const std::string& seen) {
  std::printf("%-58s %s%s%s\n", name, passed ? "ok" : "FAILED", seen.empty() ? "" : ": ", seen.c_str());
  std::fflush(stdout);
  if (!passed) ++failures;
}

// Aborts when the text cannot be converted: a case run on a mangled name would check the wrong
// file and could pass for the wrong reason.
std::wstring wide(const std::string& text) {
  std::wstring out;
  if (!utf8_to_wide(text, &out)) std::abort();
  return out;
}

// The test's own extended path: "\\?\" before an absolute path.
std::wstring long_form(const std::string& path) { return L"\\\\?\\" + wide(path); }

// Creates or truncates the file and writes it in one call. WriteFile takes a 32-bit length, so
// this is for short texts; the large input further down is written in blocks instead.
bool write_file(const std::string& path, const std::string& bytes) {
  const HANDLE h = CreateFileW(long_form(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  // A short write counts as a failure even when WriteFile itself reports success.
  const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) && done == bytes.size();
  CloseHandle(h);
  return ok;
}

// A file that cannot be opened gives a marker text instead of an empty string, so comparing it
// with the expected contents fails. The share mode lets the file be read while a case still holds
// its own read handle on it.
std::string read_file(const std::string& path) {
  const HANDLE h = CreateFileW(long_form(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<cannot read>";
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(h);
  return bytes;
}

// A failed query of any kind counts as absent, and a folder counts as existing.
bool exists(const std::string& path) { return GetFileAttributesW(long_form(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// The names in a folder that look like a temporary output's.
std::string temporaries_in(const std::string& folder) {
  // The names are gathered into one string, each followed by a space: empty means that nothing was
  // left behind, and otherwise the text can be printed as it is.
  std::string found;
  WIN32_FIND_DATAW entry;
  // The extended path is passed to the file system without slash conversion, so the separator
  // before the wildcard has to be a backslash.
  const HANDLE listing = FindFirstFileW((long_form(folder) + L"\\*").c_str(), &entry);
  // The marker is not empty, so a folder that cannot be listed fails the callers' check for
  // leftovers instead of passing it.
  if (listing == INVALID_HANDLE_VALUE) return "<cannot list>";
  do {
    const std::string name = wide_to_utf8(entry.cFileName);
    // The leading dot matters: the non-ASCII case makes a folder whose own name begins with
    // "inkmorph-", and that must not count as a leftover.
    if (name.find(".inkmorph-") != std::string::npos) found += name + " ";
  } while (FindNextFileW(listing, &entry));
  FindClose(listing);
  return found;
}

// Choices left as constructed must always give rules, so a refusal here ends the run instead of
// being reported as a case.
ConversionRules default_rules() {
  ConversionRules rules;
  RuleArgument bad;
  if (!rules_of_choices(RuleChoices(), &rules, &bad)) std::abort();
  return rules;
}

// The one result that every conversion writes into.
FileJobResult job;

// Returns a reference to the shared job, not a copy. The next call overwrites what all earlier
// references show, so a case must report its outcome, or copy what it needs, before it converts
// again.
const FileJobResult& convert(const std::string& input, const std::string& output, unsigned threads = 0) {
  convert_file(input.c_str(), output.c_str(), default_rules(), nullptr, nullptr, &job, true, threads);
  return job;
}

// Gives "done" or the job's message, followed by the errno name in brackets when an error is set,
// such as "done" alone or a message ending in " [EBUSY]". An error without a known name shows as
// "?", since a null pointer must not reach the string.
std::string outcome_text(const FileJobResult& result) {
  const char* name = errno_name(result.error);
  return std::string(result.outcome == FileOutcome::Done ? "done" : result.message) +
         (result.error != 0 ? std::string(" [") + (name != nullptr ? name : "?") + "]" : "");
}

// The 12 bytes hold a two-byte and a three-byte UTF-8 character, so a correct result shows that
// the text was converted and not just copied. The converted text below has 28 bytes.
const char* const INPUT_TEXT = "Caf\xc3\xa9 \xe2\x89\xa4 5\n";
const char* const OUTPUT_TEXT = "Caf\\'e \\ensuremath{\\leq } 5\n";
const char* const OLD_TEXT = "old text\n";

// A refused output: the job fails with `error`, the target keeps `before`
// (or stays absent) and no temporary file is left.
void expect_refused(const char* name, const std::string& folder, const std::string& input, const std::string& target,
                    int error, const char* words = nullptr) {
  // The state is taken before the conversion, because a target may rightly be absent, as with a
  // missing folder or a reserved name. In that case "kept" means that it is still absent
  // afterwards.
  const bool existed = exists(target);
  // For a folder read_file gives its marker text both before and after, so the comparison still
  // holds for the case with a folder as target.
  const std::string before = existed ? read_file(target) : "";
  const FileJobResult& result = convert(input, target);
  const bool kept = existed ? read_file(target) == before : !exists(target);
  const std::string left = temporaries_in(folder);
  // The words are looked for anywhere in the message, so its other wording may change. Without
  // words only the error number is checked.
  const bool worded = words == nullptr || std::strstr(result.message, words) != nullptr;
  report(result.outcome == FileOutcome::FileError && result.error == error && kept && left.empty() && worded, name,
         outcome_text(result) + (kept ? "" : "; the target changed") + (left.empty() ? "" : "; left " + left));
}

// Output calls that fail at one step, to show that a failure there leaves
// the target as it was.
int failing_step = 0;  // 1 fsync, 2 close, 3 rename
// Writing has no failing variant here, so the data reaches the temporary file and the failure
// comes from one of the later steps.
std::ptrdiff_t pass_write(int fd, const void* data, std::size_t n) { return system_output_calls().write(fd, data, n); }
// Fails without calling the real function, in the way the real one would: -1 with errno set.
int fail_fsync(int fd) {
  if (failing_step == 1) {
    errno = EIO;
    return -1;
  }
  return system_output_calls().fsync(fd);
}
// The real close comes first, even when a failure is to be reported. Otherwise the descriptor
// would stay open, and Windows would normally refuse to delete the temporary file that the case
// expects to be gone.
int fail_close(int fd) {
  const int done = system_output_calls().close(fd);
  if (failing_step == 2) {
    errno = EIO;
    return -1;
  }
  return done;
}
// Nothing is moved when this fails, so the target must still hold its old text and the temporary
// file is left for OutputFile to remove.
int fail_rename(const char* from, const char* to) {
  if (failing_step == 3) {
    errno = ENOSPC;
    return -1;
  }
  return system_output_calls().rename(from, to);
}
// The order is that of the members of OutputCalls: write, fsync, close, rename.
const OutputCalls FAILING_CALLS = {pass_write, fail_fsync, fail_close, fail_rename};

// Thread body for the named pipe case. The argument is a pair owned by main: the server end of the
// pipe goes in, and the bytes read come back in the string.
DWORD WINAPI read_pipe(void* arg) {
  auto* pipe = static_cast<std::pair<HANDLE, std::string>*>(arg);
  // The result is not looked at: the call also returns zero when the writer connected before this
  // thread got here, and reading works in that case too.
  ConnectNamedPipe(pipe->first, nullptr);
  char buffer[4096];
  // The loop ends when the writer closes its end, because ReadFile then fails with a broken pipe.
  // That makes the text complete without any length being sent.
  DWORD got = 0;
  while (ReadFile(pipe->first, buffer, sizeof buffer, &got, nullptr) && got > 0) pipe->second.append(buffer, got);
  return 0;
}

// Adds k + 1 instead of k, so that part 0 counts too: eight parts give 1 + 2 + ... + 8 = 36. The
// addition is atomic because parts may run at the same time on the same sum.
void parts_sum(void* context, unsigned k) {
  InterlockedAdd(static_cast<LONG*>(context), static_cast<LONG>(k + 1));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: check_file_layer WORK_DIR [BIG_GIB]\n");
    return 2;
  }
  // Paths are built from this by adding backslashes, and most are opened in the extended form,
  // which does no clean-up of slashes or dots. This is why the folder has to be given as a full
  // Windows path.
  const std::string dir = argv[1];
  const int big_gib = argc > 2 ? std::atoi(argv[2]) : 2;
  const std::string input = dir + "\\input.txt";
  write_file(input, INPUT_TEXT);

  // Replacing a file, and writing a new one.
  {
    const std::string target = dir + "\\replaced.tex";
    write_file(target, OLD_TEXT);
    const FileJobResult& result = convert(input, target);
    const std::string after = read_file(target);
    report(result.outcome == FileOutcome::Done && after == OUTPUT_TEXT && temporaries_in(dir).empty(),
           "replace an existing file", outcome_text(result) + ", " + std::to_string(after.size()) + " bytes");
    const std::string fresh = dir + "\\new.tex";
    // From here on result and second name the same object, so the first case had to be reported
    // before this call.
    const FileJobResult& second = convert(input, fresh);
    report(second.outcome == FileOutcome::Done && read_file(fresh) == OUTPUT_TEXT, "write a new file",
           outcome_text(second));
    // The input itself as the output: read to its end, then replaced.
    const std::string same = dir + "\\same.txt";
    write_file(same, INPUT_TEXT);
    const FileJobResult& itself = convert(same, same);
    report(itself.outcome == FileOutcome::Done && read_file(same) == OUTPUT_TEXT && temporaries_in(dir).empty(),
           "the input itself as the output", outcome_text(itself));
    // A relative path with forward slashes, as R users write them.
    SetCurrentDirectoryW(wide(dir).c_str());
    // The folder "sub" is not created anywhere, so this works only when ".." is resolved in the
    // text of the path, before anything is opened. The result lands directly in the work folder.
    const FileJobResult& relative = convert("input.txt", "./sub/../relative.tex");
    report(relative.outcome == FileOutcome::Done && read_file(dir + "\\relative.tex") == OUTPUT_TEXT,
           "relative path with / and ..", outcome_text(relative));
  }

  // A failed job leaves the target as it was, and no temporary file.
  {
    const std::string bad = dir + "\\bad.txt";
    // The byte 0xFF cannot occur in UTF-8. It follows valid text, so the job meets the failure
    // after it has begun to read good input.
    write_file(bad, "ok \xff no\n");
    const std::string target = dir + "\\kept.tex";
    write_file(target, OLD_TEXT);
    const FileJobResult& result = convert(bad, target);
    report(result.outcome == FileOutcome::InvalidUtf8 && read_file(target) == OLD_TEXT && temporaries_in(dir).empty(),
           "invalid input leaves the target", outcome_text(result));
    // Both tables are indexed by failing_step, which starts at 1; entry 0 only fills the place.
    const char* const steps[] = {"", "flush failure leaves the target", "close failure leaves the target",
                                 "replace failure leaves the target"};
    const OutputStep expected[] = {OutputStep::None, OutputStep::Sync, OutputStep::Close, OutputStep::Replace};
    // The loop variable is the global that the failing calls read, so each round arms exactly one
    // of them. It ends at 4, which arms none.
    for (failing_step = 1; failing_step <= 3; ++failing_step) {
      // Declared outside the inner block so that it outlives the output file. The block's end
      // destroys the OutputFile, and only then are the target and the folder examined, so its
      // clean-up is part of what is checked.
      OutputFailure failure;
      {
        OutputFile output(FAILING_CALLS);
        failure = output.open(target);
        // Each call runs only if the one before succeeded, so failure keeps the first step that
        // went wrong.
        if (failure.step == OutputStep::None) failure = output.write("new", 3);
        if (failure.step == OutputStep::None) failure = output.commit();
      }
      report(failure.step == expected[failing_step] && read_file(target) == OLD_TEXT && temporaries_in(dir).empty(),
             steps[failing_step], "step " + std::to_string(static_cast<int>(failure.step)));
    }
  }

  // A target held open by another program: refused before anything is
  // written, and at the move when it is taken meanwhile.
  {
    const std::string target = dir + "\\held.tex";
    write_file(target, OLD_TEXT);
    // The first mode denies others writing and deleting, the second only deleting. Replacing a
    // file by a move needs the right to delete it, so both must be refused. Both allow reading,
    // which expect_refused needs to compare the contents.
    const DWORD shares[] = {FILE_SHARE_READ, FILE_SHARE_READ | FILE_SHARE_WRITE};
    const char* const names[] = {"held open, shared for reading: EBUSY", "held open, not shared for delete: EBUSY"};
    for (int k = 0; k < 2; ++k) {
      const HANDLE held = CreateFileW(long_form(target).c_str(), GENERIC_READ, shares[k], nullptr, OPEN_EXISTING, 0,
                                      nullptr);
      expect_refused(names[k], dir, input, target, EBUSY, "sharing violation");
      CloseHandle(held);
    }
    OutputFailure failure;
    // The order makes this case: the handle is taken after open has accepted the target and before
    // commit, so only the final move can meet it. It is still held when the OutputFile is
    // destroyed, so the temporary file must go while the target is in use.
    HANDLE held = INVALID_HANDLE_VALUE;
    {
      OutputFile output;
      failure = output.open(target);
      if (failure.step == OutputStep::None) failure = output.write("new", 3);
      held = CreateFileW(long_form(target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (failure.step == OutputStep::None) failure = output.commit();
    }
    CloseHandle(held);
    report(failure.step == OutputStep::Replace && failure.error == EBUSY && read_file(target) == OLD_TEXT &&
               temporaries_in(dir).empty(),
           "held open between open and commit: EBUSY at replace",
           std::string("step ") + std::to_string(static_cast<int>(failure.step)) + " " +
               (errno_name(failure.error) ? errno_name(failure.error) : "?"));
    // The same target, now free, must be replaceable: this shows that the refusals came from the
    // open handle and left nothing behind that blocks it.
    const FileJobResult& after = convert(input, target);
    report(after.outcome == FileOutcome::Done && read_file(target) == OUTPUT_TEXT, "replaced once released",
           outcome_text(after));
  }

  // Read-only targets, hard links, folders, missing places.
  {
    const std::string target = dir + "\\readonly.tex";
    write_file(target, OLD_TEXT);
    SetFileAttributesW(long_form(target).c_str(), FILE_ATTRIBUTE_READONLY);
    expect_refused("read-only target: EACCES", dir, input, target, EACCES, "not writable");
    // Made writable again, because creating the file anew in a later run over the same folder
    // would be denied on a read-only file.
    SetFileAttributesW(long_form(target).c_str(), FILE_ATTRIBUTE_NORMAL);
    const std::string linked = dir + "\\linked.tex";
    write_file(linked, OLD_TEXT);
    // A move over one name would leave the other name with the old text, so the two would no
    // longer be one file. Where no link can be made, the case counts as failed, not as skipped.
    if (CreateHardLinkW(long_form(dir + "\\link2.tex").c_str(), long_form(linked).c_str(), nullptr)) {
      expect_refused("target with another hard link: EMLINK", dir, input, linked, EMLINK);
    } else {
      report(false, "target with another hard link: EMLINK", "no hard link could be made");
    }
    CreateDirectoryW(long_form(dir + "\\folder").c_str(), nullptr);
    expect_refused("a folder as target: EISDIR", dir, input, dir + "\\folder", EISDIR);
    expect_refused("target in a missing folder: ENOENT", dir, input, dir + "\\missing\\out.tex", ENOENT);
    const FileJobResult& missing = convert(dir + "\\no-such-input.txt", dir + "\\out.tex");
    report(missing.outcome == FileOutcome::FileError && missing.error == ENOENT && !exists(dir + "\\out.tex"),
           "missing input: ENOENT, nothing written", outcome_text(missing));
  }

  // Reserved device names are refused; NUL, the console and pipes are
  // written in place.
  {
    // The names cover a bare device name, mixed case, an extension, a name inside a folder and a
    // space before the dot. The folder was created above, so a missing parent cannot be the reason
    // for the refusal there.
    for (const char* name : {"AUX", "com1.tex", "Lpt9", "nul.txt", "folder\\con.tex", "PRN .log"}) {
      expect_refused((std::string("reserved name ") + name + ": EINVAL").c_str(), dir, input,
                     dir + "\\" + name, EINVAL, "reserves");
    }
    // The bare name means the device itself and is accepted, unlike "nul.txt" in the work folder
    // above.
    const FileJobResult& nul = convert(input, "NUL");
    report(nul.outcome == FileOutcome::Done, "NUL written in place", outcome_text(nul));
    const FileJobResult& nul_device = convert(input, "\\\\.\\NUL");
    report(nul_device.outcome == FileOutcome::Done, "\\\\.\\NUL written in place", outcome_text(nul_device));
    // Opening the console's output tells whether the process has one. Without it the case is
    // printed as skipped and does not count as a failure.
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
      CloseHandle(console);
      const FileJobResult& con = convert(input, "CON");
      report(con.outcome == FileOutcome::Done, "CON written in place", outcome_text(con));
    } else {
      std::printf("%-58s skipped: the process has no console\n", "CON written in place");
    }
    const wchar_t* const pipe_name = L"\\\\.\\pipe\\inkmorph-check-file-layer";
    // The pipe must exist before the conversion opens it by name. It is inbound, so this process
    // only reads from its end, and it allows a single instance.
    std::pair<HANDLE, std::string> pipe{
        CreateNamedPipeW(pipe_name, PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr), ""};
    // Reading needs its own thread, as the conversion writes from this one and both ends have to
    // be served at once.
    const HANDLE reader = CreateThread(nullptr, 0, read_pipe, &pipe, 0, nullptr);
    const FileJobResult& piped = convert(input, wide_to_utf8(pipe_name));
    const bool done = piped.outcome == FileOutcome::Done;
    // The thread appends to pipe.second, so its text may be looked at only after the thread has
    // ended. The wait gives up after 10 seconds.
    WaitForSingleObject(reader, 10000);
    CloseHandle(reader);
    CloseHandle(pipe.first);
    report(done && pipe.second == OUTPUT_TEXT, "named pipe written in place",
           outcome_text(piped) + ", " + std::to_string(pipe.second.size()) + " bytes read");
  }

  // Names beyond ASCII (outside any native code page), and paths beyond 260
  // characters.
  {
    // Mixes Latin, Greek, Japanese and an emoji. The emoji takes four bytes in UTF-8 and a
    // surrogate pair in UTF-16, so the conversion of names is tried beyond single 16-bit units.
    const std::string folder = dir + "\\inkmorph-\xc3\xbcn\xc3\xaf-\xce\xb5\xce\xbb\xce\xbb-\xe6\x97\xa5\xe6\x9c\xac-\xf0\x9f\x98\x80";
    CreateDirectoryW(long_form(folder).c_str(), nullptr);
    const std::string wide_input = folder + "\\\xd0\x96-input.txt";
    const std::string wide_target = folder + "\\r\xc3\xa9sum\xc3\xa9-\xe0\xb8\x81.tex";
    write_file(wide_input, INPUT_TEXT);
    write_file(wide_target, OLD_TEXT);
    const FileJobResult& result = convert(wide_input, wide_target);
    report(result.outcome == FileOutcome::Done && read_file(wide_target) == OUTPUT_TEXT && temporaries_in(folder).empty(),
           "non-ASCII folder and names (UTF-8 to wide)", outcome_text(result));
    std::string deep = dir;
    for (int level = 0; level < 6; ++level) {
      // Each level adds 51 UTF-16 units, so six levels give 306 and pass 260 whatever the length
      // of the work folder. The levels are made one by one because CreateDirectoryW does not
      // create missing parents.
      deep += "\\level-" + std::to_string(level) + "-" + std::string(40, 'd') + "-\xc3\xa9";
      CreateDirectoryW(long_form(deep).c_str(), nullptr);
    }
    const std::string deep_input = deep + "\\input.txt";
    const std::string deep_target = deep + "\\" + std::string(120, 'n') + ".tex";
    write_file(deep_input, INPUT_TEXT);
    write_file(deep_target, OLD_TEXT);
    const FileJobResult& long_result = convert(deep_input, deep_target);
    report(long_result.outcome == FileOutcome::Done && read_file(deep_target) == OUTPUT_TEXT &&
               temporaries_in(deep).empty(),
           ("long path (" + std::to_string(deep_target.size()) + " characters)").c_str(), outcome_text(long_result));
    // With ".tex" the name has 244 characters, near the usual limit of 255 for one component. The
    // marker ".inkmorph-" alone takes 10 more, so a temporary name built by adding to the full
    // name has hardly any room.
    std::string long_name(240, 'x');
    const std::string long_target = dir + "\\" + long_name + ".tex";
    const FileJobResult& long_named = convert(input, long_target);
    report(long_named.outcome == FileOutcome::Done && read_file(long_target) == OUTPUT_TEXT,
           "name of 244 characters (temporary name cut to fit)", outcome_text(long_named));
    expect_refused("invalid character in a name: EINVAL", dir, input, dir + "\\a?b.tex", EINVAL);
  }

  // A file of more than 2 GiB, through the worker threads: sizes and
  // offsets past 32 bits.
  if (big_gib > 0) {
    const std::string line = "Na\xc3\xafve caf\xc3\xa9 line, ASCII mostly, to the end of it.........\n";
    const std::string converted = "Na\\\"ive caf\\'e line, ASCII mostly, to the end of it.........\n";
    const std::string big = dir + "\\big.txt";
    // The cast comes before the shift because 2 << 30 does not fit in an int. The 1000 extra lines
    // outweigh the rounding of the division, so the file is larger than the size asked for.
    const std::uint64_t lines = (static_cast<std::uint64_t>(big_gib) << 30) / line.size() + 1000;
    const HANDLE h = CreateFileW(long_form(big).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    std::string block;
    // The block is built once and written repeatedly. It stays below 1 MiB, so its length fits the
    // 32-bit count of WriteFile.
    for (int i = 0; i < 16384; ++i) block += line;
    bool written = h != INVALID_HANDLE_VALUE;
    for (std::uint64_t done = 0; written && done < lines; done += 16384) {
      // The last round writes only the lines that remain, so the file has exactly the number of
      // lines that the expected size is computed from.
      const std::uint64_t n = lines - done < 16384 ? lines - done : 16384;
      DWORD put = 0;
      written = WriteFile(h, block.data(), static_cast<DWORD>(n * line.size()), &put, nullptr) != 0;
    }
    CloseHandle(h);
    const std::string target = dir + "\\big.tex";
    const FileJobResult& result = convert(big, target, 2);
    WIN32_FILE_ATTRIBUTE_DATA info;
    // Stays 0 when the query fails, which cannot equal the expected size. Windows gives the size
    // in two 32-bit halves: 5 GiB, for example, arrives as high 1 and low 0x40000000.
    std::uint64_t size = 0;
    if (GetFileAttributesExW(long_form(target).c_str(), GetFileExInfoStandard, &info)) {
      size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    }
    // The first and the last line of the output.
    std::string head(converted.size(), '\0'), tail(converted.size(), '\0');
    const HANDLE out = CreateFileW(long_form(target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                   nullptr);
    DWORD got = 0;
    ReadFile(out, &head[0], static_cast<DWORD>(head.size()), &got, nullptr);
    // A 64-bit offset, so that the seek reaches the last line of a file of any size.
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size - tail.size());
    SetFilePointerEx(out, at, nullptr, FILE_BEGIN);
    ReadFile(out, &tail[0], static_cast<DWORD>(tail.size()), &got, nullptr);
    CloseHandle(out);
    // Every input line becomes a converted line of fixed length, so the size is known exactly.
    // Together with the first and last line it shows lost, repeated or shifted pieces without
    // reading gigabytes back.
    const std::uint64_t expected = lines * converted.size();
    report(written && result.outcome == FileOutcome::Done && size == expected && head == converted && tail == converted,
           ("file of " + std::to_string(lines * line.size()) + " bytes, 2 worker threads").c_str(),
           outcome_text(result) + ", " + std::to_string(size) + " of " + std::to_string(expected) + " bytes");
    // Removed at once, since the two files together take more than twice the size asked for.
    DeleteFileW(long_form(big).c_str());
    DeleteFileW(long_form(target).c_str());
  }

  // The Windows error codes as the errno names of the conditions.
  {
    const struct {
      DWORD code;
      const char* name;
    } mapped[] = {{ERROR_FILE_NOT_FOUND, "ENOENT"},    {ERROR_PATH_NOT_FOUND, "ENOENT"},
                  {ERROR_ACCESS_DENIED, "EACCES"},     {ERROR_SHARING_VIOLATION, "EBUSY"},
                  {ERROR_LOCK_VIOLATION, "EBUSY"},     {ERROR_DISK_FULL, "ENOSPC"},
                  {ERROR_HANDLE_DISK_FULL, "ENOSPC"},  {ERROR_FILE_EXISTS, "EEXIST"},
                  {ERROR_WRITE_PROTECT, "EROFS"},      {ERROR_FILENAME_EXCED_RANGE, "ENAMETOOLONG"},
                  {ERROR_INVALID_NAME, "EINVAL"},      {ERROR_NOT_SAME_DEVICE, "EXDEV"},
                  {ERROR_BROKEN_PIPE, "EPIPE"},        {ERROR_DIRECTORY, "ENOTDIR"},
                  {ERROR_TOO_MANY_LINKS, "EMLINK"},    {ERROR_CRC, "EIO"}};
    std::string wrong;
    for (const auto& m : mapped) {
      // Goes through both functions and compares names, so the table does not depend on the
      // numeric errno values of the C library.
      const char* name = errno_name(errno_of_windows_error(m.code));
      if (name == nullptr || std::strcmp(name, m.name) != 0) {
        // Collects all mismatches instead of stopping at the first, each as the Windows code and
        // the name it gave. The text stays empty when all agree, and that is the condition
        // reported.
        wrong += std::to_string(m.code) + "->" + (name ? name : "?") + " ";
      }
    }
    report(wrong.empty(), "Windows error codes as errno names", wrong);
  }

  // The processors and the worker threads.
  {
    const ProcessorFacts facts = read_processor_facts();
    const DWORD active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    // The count from Windows is 0 when the call fails, and at least one processor is then
    // expected. Usable may be lower than online, for instance when the process is bound to some of
    // the processors.
    report(facts.online == (active > 0 ? active : 1) && facts.usable >= 1 && facts.usable <= facts.online,
           "processors: active and usable",
           std::to_string(facts.online) + " online, " + std::to_string(facts.usable) + " usable");
    LONG sum = 0;
    // The sum is a local variable of this block, and it is read right after the call, so run_parts
    // must not return before all parts have finished.
    run_parts(8, parts_sum, &sum);
    report(sum == 36, "eight parts in worker threads", std::to_string(sum));
  }

  std::printf("%d failed\n", failures);
  return failures;
}
