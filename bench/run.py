#!/usr/bin/python3
"""Throughput of inkmorph against cat, a C++ floor and its peers, every tool
timed the same way, in two tables from one run:

  whole process  each tool as a user at a shell runs it, start-up included:
                 `sh -c CMD` timed from outside, one conversion per process
                 (`cat in > out`, `Rscript -e 'inkmorph::inkmorph_file(..)'`,
                 `perl peer.pl in out`, ...);
  in-process net each tool's own conversion, start-up excluded: a fresh
                 process loads what it needs, runs WARMUP untimed
                 conversions, then times one with its own clock (R's
                 Sys.time(), Perl's Time::HiRes, Python's perf_counter,
                 C++ steady_clock). cat's net is the copy cat makes
                 (copy_file_range), made in-process by decode_copy.

Each round runs every tool once in both ways, in a fixed order (the peers
in the first --peer-rounds only); a table shows the median over the rounds
of MiB/s of input and of the ratio to cat in the same round (its
throughput divided by cat's). File conversions read
and write files in DIR; to_latex() is timed on the file already read as one
string (reading and writing excluded from its net, included in its whole
process). Then the peak memory of to_latex() on the largest strings.

Usage (any directory; the package is found in --lib, default $R_LIBS):
    /usr/bin/python3 bench/run.py [--lib DIR] [--rounds 7] [--sizes 1,32] ...
See --help. DIR (default /dev/shm/inkmorph-bench) should be on tmpfs;
bench/make-corpora.sh builds missing corpora there.
"""
import argparse
import os
import re
import shlex
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PEERS = os.path.join(HERE, "peers")
KINDS = ("prose", "mixed")
MiB = 1 << 20
RAWTOCHAR = "R's string floor: rawToChar() of to_latex()'s result"


def options():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--dir", default=os.environ.get("INKMORPH_BENCH_DIR", "/dev/shm/inkmorph-bench"),
                   help="corpora and outputs (tmpfs)")
    p.add_argument("--lib", default=os.environ.get("R_LIBS", ""), help="R library holding inkmorph")
    p.add_argument("--rounds", type=int, default=7)
    p.add_argument("--warmup", type=int, default=1, help="untimed conversions before the timed one (net)")
    p.add_argument("--sizes", default="1,32", help="corpus sizes in MiB for the throughput tables")
    p.add_argument("--peer-sizes", default="1", help="sizes on which the (slow) peers run")
    p.add_argument("--peer-rounds", type=int, default=3, help="rounds (the first ones) in which the peers run")
    p.add_argument("--memory-sizes", default="32,256", help="string sizes in MiB for to_latex() memory; '' skips")
    p.add_argument("--file-args", default="", help="extra R arguments for inkmorph_file(), e.g. 'math = \"dollar\"'")
    p.add_argument("--no-peers", action="store_true")
    p.add_argument("--reference", action="store_true",
                   help="also compare inkmorph_file()'s output with bench/stdio_reference.cpp built from this tree's src/")
    return p.parse_args()


def env_for(lib):
    env = dict(os.environ, LC_ALL="C.UTF-8")
    if lib:
        env["R_LIBS"] = lib
    return env


def sizes(text):
    return [int(s) for s in text.split(",") if s.strip()]


def prepare(opt):
    need = sorted(set(sizes(opt.sizes)) | set(sizes(opt.memory_sizes)))
    missing = [s for s in need for k in KINDS if not os.path.exists(corpus(opt, k, s))]
    if missing:
        subprocess.run(["bash", os.path.join(HERE, "make-corpora.sh"), opt.dir], check=True,
                       env=dict(os.environ, INKMORPH_BENCH_SIZES=" ".join(map(str, need))))
    os.makedirs(os.path.join(opt.dir, "bin"), exist_ok=True)
    subprocess.run(["g++", "-O2", "-std=c++17", os.path.join(HERE, "decode_copy.cpp"), "-o",
                    os.path.join(opt.dir, "bin", "decode_copy")], check=True)
    if opt.reference:
        subprocess.run(["g++", "-O2", "-std=c++17", "-I", os.path.join(ROOT, "src"),
                        os.path.join(HERE, "stdio_reference.cpp"), "-o",
                        os.path.join(opt.dir, "bin", "stdio_reference")], check=True)


def corpus(opt, kind, size):
    return os.path.join(opt.dir, f"{kind}-{size}M.txt")


def describe(opt, env):
    fs = subprocess.run(["stat", "-f", "-c", "%T", opt.dir], capture_output=True, text=True).stdout.strip()
    pkg = subprocess.run(["Rscript", "--vanilla", "-e",
                          'cat(R.version.string, "| inkmorph", format(packageVersion("inkmorph")), '
                          '"from", find.package("inkmorph"), "\\n")'],
                         capture_output=True, text=True, env=env)
    if pkg.returncode != 0:
        sys.exit("inkmorph is not installed where R looks (--lib / R_LIBS): " + pkg.stderr)
    cpu = ""
    with open("/proc/cpuinfo") as f:
        m = re.search(r"model name\s*:\s*(.*)", f.read())
        cpu = m.group(1) if m else ""
    print(f"{pkg.stdout.strip()}\n{cpu}, {os.cpu_count()} cores; {opt.dir} on {fs}"
          f"{'' if fs == 'tmpfs' else '  (NOT tmpfs: timings include the disk)'}")
    threads = os.environ.get("INKMORPH_THREADS", "")
    print(f"worker threads of inkmorph: {threads if threads else 'the default, half the cores, from 1 to 8'}"
          " (set INKMORPH_THREADS to choose)")
    print(f"rounds {opt.rounds}, warm-up {opt.warmup}, LC_ALL=C.UTF-8\n")


# inkmorph_file() with the table's own rule, the setting that writes the
# table's exact bytes, beside the call under test.
EXACT = 'inkmorph_file(), from = "table"'


def tools(opt, kind, size):
    """(name, whole-process shell command or None, net argv or None, is a peer)."""
    src = corpus(opt, kind, size)
    out = os.path.join(opt.dir, f"out-{kind}-{size}M")
    q = shlex.quote
    dc = os.path.join(opt.dir, "bin", "decode_copy")
    w = str(opt.warmup)
    rs = "Rscript --vanilla"
    extra = (", " + opt.file_args) if opt.file_args else ""
    ink_net = ["Rscript", "--vanilla", os.path.join(PEERS, "inkmorph_peer.R")]
    file_call = f"inkmorph::inkmorph_file({src!r}, {out + '.file'!r}{extra})"
    exact_call = f"inkmorph::inkmorph_file({src!r}, {out + '.exact'!r}, from = 'table')"
    string_call = (f"f <- {src!r}; x <- readChar(f, file.size(f), useBytes = TRUE); "
                   f"Encoding(x) <- 'UTF-8'; "
                   f"writeChar(inkmorph::to_latex(x), {out + '.string'!r}, eos = NULL, useBytes = TRUE)")
    t = [
        ("cat", f"cat {q(src)} > {q(out + '.cat')}", [dc, "cat", src, out + ".cat", w]),
        ("read/write copy, 128 KiB blocks", None, [dc, "copy", src, out + ".copy", w]),
        ("C++ floor (decode, re-encode)", f"{q(dc)} decode {q(src)} {q(out + '.floor')}",
         [dc, "decode", src, out + ".floor", w]),
        ("inkmorph_file()", f"{rs} -e {q(file_call)}", ink_net + ["file", src, out + ".file", w, opt.file_args]),
        (EXACT, f"{rs} -e {q(exact_call)}", ink_net + ["file", src, out + ".exact", w, 'from = "table"']),
        ("to_latex() on one string", f"{rs} -e {q(string_call)}", ink_net + ["string", src, out + ".string", w]),
        (RAWTOCHAR, None, ink_net + ["rawtochar", src, out + ".rawtochar", w]),
    ]
    if not opt.no_peers and size in sizes(opt.peer_sizes):
        peers = [
            ("Perl LaTeX::Encode", ["perl", os.path.join(PEERS, "latex_encode_peer.pl")]),
            ("Python latexcodec", ["/usr/bin/python3", os.path.join(PEERS, "latexcodec_peer.py")]),
            ("Python pylatexenc", ["/usr/bin/python3", os.path.join(PEERS, "pylatexenc_peer.py")]),
            ("R tools::encoded_text_to_latex()", ["Rscript", "--vanilla", os.path.join(PEERS, "base_r_peer.R")]),
        ]
        for i, (name, argv) in enumerate(peers):
            dst = f"{out}.peer{i}"
            t.append((name, " ".join(map(q, argv + [src, dst])), argv + [src, dst, w], True))
    return [x if len(x) == 4 else x + (False,) for x in t]


def whole(cmd, env):
    t0 = time.perf_counter()
    done = subprocess.run(["sh", "-c", cmd], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)
    seconds = time.perf_counter() - t0
    if done.returncode != 0:
        raise RuntimeError(f"failed: {cmd}\n{done.stderr[-2000:]}")
    return seconds


def net(argv, env):
    done = subprocess.run(argv, capture_output=True, text=True, env=env)
    m = re.search(r"seconds ([0-9.eE+-]+)", done.stdout)
    if done.returncode != 0 or not m:
        raise RuntimeError(f"failed: {' '.join(argv)}\n{done.stdout[-1000:]}{done.stderr[-2000:]}")
    return float(m.group(1))


STARTUPS = [
    ("sh -c 'cat /dev/null'", "cat /dev/null"),
    ("Rscript -e 0", "Rscript --vanilla -e 0"),
    ("Rscript -e 'library(inkmorph)'", "Rscript --vanilla -e 'suppressPackageStartupMessages(library(inkmorph))'"),
    ("perl -MLaTeX::Encode -e 1", "perl -MLaTeX::Encode -e 1"),
    ("python3 -c 'import pylatexenc.latexencode'", "/usr/bin/python3 -c 'import pylatexenc.latexencode'"),
]


def startups(opt, env):
    print("Start-up alone (no conversion), median ms of whole processes:\n")
    print("| process | ms |\n|---|---|")
    for name, cmd in STARTUPS:
        ms = statistics.median(whole(cmd, env) for _ in range(opt.rounds)) * 1e3
        print(f"| `{name}` | {ms:.1f} |")
    print()


def throughput(opt, env):
    results = {}  # (table, kind, size, tool) -> list of seconds, one per round
    order = []
    for size in sizes(opt.sizes):
        for kind in KINDS:
            src = corpus(opt, kind, size)
            subprocess.run(["cat", src], stdout=subprocess.DEVNULL, check=True)  # into the page cache
            t = tools(opt, kind, size)
            for name, _, _, _ in t:
                if name not in order:
                    order.append(name)
            started = time.perf_counter()
            for r in range(opt.rounds):
                for name, cmd, argv, peer in t:
                    if peer and r >= opt.peer_rounds:
                        continue
                    if cmd:
                        results.setdefault(("whole", kind, size, name), []).append(whole(cmd, env))
                    if argv:
                        results.setdefault(("net", kind, size, name), []).append(net(argv, env))
            print(f"  {kind}-{size}M: {opt.rounds} rounds in {time.perf_counter() - started:.0f} s", file=sys.stderr)
            check_outputs(opt, kind, size)  # the outputs of the last round
    return results, order


def check_outputs(opt, kind, size):
    out = os.path.join(opt.dir, f"out-{kind}-{size}M")
    same = subprocess.run(["cmp", "-s", out + ".file", out + ".string"]).returncode == 0
    copied = subprocess.run(["cmp", "-s", corpus(opt, kind, size), out + ".cat"]).returncode == 0
    if opt.reference:
        subprocess.run([os.path.join(opt.dir, "bin", "stdio_reference"), corpus(opt, kind, size), out + ".ref"],
                       check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, LC_ALL="C.UTF-8"))
        ref = subprocess.run(["cmp", "-s", out + ".file", out + ".ref"]).returncode == 0
        print(f"{kind}-{size}M: inkmorph_file() and the stdio reference {'identical' if ref else 'DIFFER'}")
    insize, outsize = os.path.getsize(corpus(opt, kind, size)), os.path.getsize(out + ".file")
    print(f"{kind}-{size}M: output {outsize / insize:.2f}x input; inkmorph_file() and to_latex() outputs "
          f"{'identical' if same else 'DIFFER'}; cat copy {'identical' if copied else 'DIFFERS'}")
    for f in os.listdir(opt.dir):
        if f.startswith(f"out-{kind}-{size}M."):
            os.remove(os.path.join(opt.dir, f))


def table(opt, results, order, which):
    cols = [(k, s) for s in sizes(opt.sizes) for k in KINDS]
    head = "| tool | " + " | ".join(f"{k} {s}M MiB/s | × cat" for k, s in cols) + " |"
    print(head)
    print("|---|" + "---|---|" * len(cols))
    for name in order:
        cells, any_cell = [], False
        for k, s in cols:
            mine, cat = results.get((which, k, s, name)), results.get((which, k, s, "cat"))
            if not mine:
                cells += ["", ""]
                continue
            any_cell = True
            mib = os.path.getsize(corpus(opt, k, s)) / MiB
            mibs = statistics.median(mib / t for t in mine)
            ratio = statistics.median(c / t for c, t in zip(cat, mine))  # round by round
            cells += [f"{mibs:.1f}" if mibs < 100 else f"{mibs:.0f}", f"{ratio:.2g}" if ratio < 0.1 else f"{ratio:.2f}"]
        if any_cell:
            print(f"| {name} | " + " | ".join(cells) + " |")
    print()


def ratios(opt, results):
    for size in sizes(opt.sizes):
        for kind in KINDS:
            f = results.get(("net", kind, size, "inkmorph_file()"))
            e = results.get(("net", kind, size, EXACT))
            if f and e:
                r = statistics.median(a / b for a, b in zip(f, e))
                print(f"{kind}-{size}M: inkmorph_file() net takes {r:.2f}x the time of the exact setting (from = \"table\")")
            s = results.get(("net", kind, size, "to_latex() on one string"))
            if f and s:
                r = statistics.median(b / a for a, b in zip(f, s))
                print(f"{kind}-{size}M: to_latex() net takes {r:.2f}x the time of inkmorph_file() net")
            c = results.get(("net", kind, size, RAWTOCHAR))
            if f and c:
                r = statistics.median(b / a for a, b in zip(f, c))
                print(f"{kind}-{size}M: R alone, making that result string with rawToChar(), "
                      f"takes {r:.2f}x the time of inkmorph_file() net")
    print()


MEMORY_R = r"""
args <- commandArgs(TRUE)
status <- function(field) {
  line <- grep(paste0("^", field, ":"), readLines("/proc/self/status"), value = TRUE)
  as.numeric(sub("[^0-9]*([0-9]+).*", "\\1", line)) * 1024
}
suppressPackageStartupMessages(library(inkmorph))
invisible(gc())
base <- status("VmRSS")
x <- readChar(args[1], file.size(args[1]), useBytes = TRUE)
Encoding(x) <- "UTF-8"
invisible(gc())
before <- status("VmRSS")
writeLines("5", "/proc/self/clear_refs")  # restart the peak (VmHWM) from here
y <- to_latex(x)
peak <- status("VmHWM")
cat(sprintf("%.0f %.0f %.0f %.0f %.0f\n", file.size(args[1]), nchar(y, type = "bytes"), base, before, peak))
"""


def memory(opt, env):
    msizes = sizes(opt.memory_sizes)
    if not msizes:
        return
    print("Peak memory of to_latex() on the file as one string (RSS, MB = 1e6 bytes; "
          "'R' is R with inkmorph loaded, before reading the string):\n")
    print("| string | input MB | output MB | R MB | R + string MB | peak in call MB | "
          "peak − R | input + 1.5 × output | (peak − R) / (input + output) |")
    print("|---|---|---|---|---|---|---|---|---|")
    for size in msizes:
        for kind in KINDS:
            done = subprocess.run(["Rscript", "--vanilla", "-e", MEMORY_R, corpus(opt, kind, size)],
                                  capture_output=True, text=True, env=env)
            if done.returncode != 0:
                print(f"| {kind} {size}M | failed: {done.stderr.strip()[-200:]} |")
                continue
            i, o, base, before, peak = (float(v) for v in done.stdout.split())
            mb = lambda v: f"{v / 1e6:.0f}"
            print(f"| {kind} {size}M | {mb(i)} | {mb(o)} | {mb(base)} | {mb(before)} | {mb(peak)} | "
                  f"{mb(peak - base)} | {mb(i + 1.5 * o)} | {(peak - base) / (i + o):.2f} |")
    print()


def main():
    opt = options()
    env = env_for(opt.lib)
    prepare(opt)
    describe(opt, env)
    started = time.perf_counter()
    results, order = throughput(opt, env)
    print()
    print("Whole process (start-up included; `sh -c CMD` timed from outside):\n")
    table(opt, results, order, "whole")
    print("In-process net (start-up excluded; each tool's own clock around one conversion "
          f"after {opt.warmup} warm-up; cat = cat's copy_file_range() in-process):\n")
    table(opt, results, order, "net")
    startups(opt, env)
    ratios(opt, results)
    memory(opt, env)
    print(f"total {time.perf_counter() - started:.0f} s", file=sys.stderr)


if __name__ == "__main__":
    main()
