#!/usr/bin/python3
"""Throughput and peak memory of inkmorph against its peers, in one run.

Usage (from the package root, with inkmorph installed where R finds it,
e.g. R_LIBS=/path/to/lib):
    /usr/bin/python3 bench/run.py [DIR]
DIR holds the corpora (default $INKMORPH_BENCH_DIR or /tmp/inkmorph-bench);
bench/make-corpora.sh builds them when they are missing.

Each tool converts each corpus into a file in DIR. Times are the best of
several runs, taken inside each tool around the conversion (reading and
writing included, interpreter start-up excluded), except for cat, which is
timed from outside. Peak memory is the maximum resident set size of the
whole process, from /usr/bin/time -v. The slow peers run on the 1 MiB
corpora only. The outputs of inkmorph_file() are compared byte for byte
with the character-at-a-time stdio algorithm (bench/stdio_reference.cpp).
"""
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DIR = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("INKMORPH_BENCH_DIR", "/tmp/inkmorph-bench")
PEERS = os.path.join(HERE, "peers")
BIN = os.path.join(DIR, "bin")


def sh(cmd, **kw):
    return subprocess.run(cmd, check=True, **kw)


def build():
    if not all(os.path.exists(os.path.join(DIR, f"{k}-{s}.txt")) for k in ("prose", "mixed") for s in ("1M", "256M")):
        sh(["bash", os.path.join(HERE, "make-corpora.sh"), DIR])
    os.makedirs(BIN, exist_ok=True)
    for name in ("decode_copy", "stdio_reference"):
        sh(["g++", "-O2", "-std=c++17", "-I", os.path.join(ROOT, "src"), os.path.join(HERE, name + ".cpp"),
            "-o", os.path.join(BIN, name)])


def measure(argv, reps, timed_inside):
    """Best seconds and peak RSS (MB) of a command run `reps` times (or
    once with `reps` handed to it when it repeats itself)."""
    best, rss = float("inf"), 0.0
    for _ in range(reps):
        t0 = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-v"] + argv, capture_output=True, text=True,
                              env=dict(os.environ, LC_ALL="C.UTF-8"))
        wall = time.perf_counter() - t0
        if done.returncode != 0:
            raise RuntimeError(f"{argv[0]} failed: {done.stderr[-2000:]}")
        rss = max(rss, int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr).group(1)) / 1024)
        inside = re.search(r"seconds ([0-9.]+)", done.stdout)
        best = min(best, float(inside.group(1)) if (timed_inside and inside) else wall)
    return best, rss


def tools(corpus, out, size):
    fast = size == "256M"
    reps_in = 3 if fast else 20   # repetitions inside one process
    reps_out = 3 if fast else 10  # processes
    rs = ["Rscript", "--vanilla"]
    t = [
        ("cat", ["sh", "-c", 'cat "$0" > "$1"', corpus, out], reps_out, False),
        # The same copy made durable, as inkmorph_file() makes its output.
        ("cat + sync", ["sh", "-c", 'cat "$0" > "$1" && sync "$1"', corpus, out], reps_out, False),
        ("C++ decode+rewrite", [os.path.join(BIN, "decode_copy"), corpus, out, str(reps_in)], 1, True),
        ("stdio fgetwc loop", [os.path.join(BIN, "stdio_reference"), corpus, out + ".ref"], 1 if fast else 5, True),
        ("inkmorph_file()", rs + [os.path.join(PEERS, "inkmorph_file_peer.R"), corpus, out, str(reps_in)], 1, True),
        ("to_latex()", rs + [os.path.join(PEERS, "to_latex_peer.R"), corpus, str(reps_in)], 1, True),
    ]
    if not fast:
        t += [
            ("Perl LaTeX::Encode", ["perl", os.path.join(PEERS, "latex_encode_peer.pl"), corpus, out], 3, True),
            ("Python latexcodec", ["/usr/bin/python3", os.path.join(PEERS, "latexcodec_peer.py"), corpus, out], 3, True),
            ("Python pylatexenc", ["/usr/bin/python3", os.path.join(PEERS, "pylatexenc_peer.py"), corpus, out], 3, True),
            ("R encoded_text_to_latex", rs + [os.path.join(PEERS, "base_r_peer.R"), corpus, out], 3, True),
        ]
    return t


def main():
    build()
    rows = []
    exact = {}
    for size in ("1M", "256M"):
        for kind in ("prose", "mixed"):
            corpus = os.path.join(DIR, f"{kind}-{size}.txt")
            out = os.path.join(DIR, f"out-{kind}-{size}.tex")
            nbytes = os.path.getsize(corpus)
            sh(["cat", corpus], stdout=subprocess.DEVNULL)  # into the page cache
            results = {}
            for name, argv, reps, inside in tools(corpus, out, size):
                seconds, rss = measure(argv, reps, inside)
                results[name] = (seconds, rss)
                if name == "inkmorph_file()":
                    ref = out + ".ref"
                    exact[(kind, size)] = subprocess.run(["cmp", out, ref], capture_output=True, text=True)
            ours = results["inkmorph_file()"][0]
            for name, (seconds, rss) in results.items():
                rows.append((kind, size, name, nbytes / 1e6 / seconds, ours and seconds / ours, rss))
            for f in (out, out + ".ref"):
                if os.path.exists(f):
                    os.remove(f)

    print(f"{'corpus':<7} {'size':<5} {'tool':<24} {'MB/s':>9} {'ours is x faster':>17} {'peak RSS MB':>12}")
    for kind, size, name, mbs, ratio, rss in rows:
        print(f"{kind:<7} {size:<5} {name:<24} {mbs:9.1f} {ratio:17.2f} {rss:12.1f}")
    print()
    for (kind, size), done in sorted(exact.items()):
        verdict = "identical" if done.returncode == 0 else ("DIFFERENT: " + (done.stdout + done.stderr).strip())
        print(f"inkmorph_file() vs stdio fgetwc loop, {kind}-{size}: {verdict}")

    def get(kind, size, name, col):
        for r in rows:
            if r[:3] == (kind, size, name):
                return r[col]
    print()
    for kind, need in (("prose", 0.5), ("mixed", 0.25)):
        share = get(kind, "256M", "inkmorph_file()", 3) / get(kind, "256M", "cat", 3)
        durable = get(kind, "256M", "inkmorph_file()", 3) / get(kind, "256M", "cat + sync", 3)
        print(f"{kind} 256M: inkmorph_file() at {share:.2f} of cat's throughput (target {need}), "
              f"{durable:.2f} of cat + sync")
    for kind, need in (("prose", 50), ("mixed", 100)):
        times = get(kind, "1M", "Perl LaTeX::Encode", 4)
        print(f"{kind} 1M: inkmorph_file() {times:.0f} times Perl LaTeX::Encode (target {need})")
    for kind in ("prose", "mixed"):
        grow = get(kind, "256M", "inkmorph_file()", 5) - get(kind, "1M", "inkmorph_file()", 5)
        print(f"{kind}: peak RSS of inkmorph_file() 256M minus 1M: {grow:.1f} MB (target <= 16)")
        ratio = get(kind, "256M", "to_latex()", 4)
        print(f"{kind} 256M: to_latex() takes {ratio:.2f} times as long as inkmorph_file() (target <= 2)")


if __name__ == "__main__":
    main()
