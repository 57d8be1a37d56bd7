#!/usr/bin/env bash
# Rebuilds the multilingual test corpus, tests/testthat/fixtures/corpus/*.txt,
# from real text that Debian packages ship: translated manual pages, word
# lists and hunspell dictionaries, the locale definitions (day and month
# names, language names) and the mathematical lines of X11's Compose table.
# One file per script group; each holds lines picked evenly through its
# sources (every line with a non-ASCII letter, 25 to 160 characters), so the
# same packages give the same files. Usage:
#   tools/make-test-corpus.sh [--scale N] [DIR]
# (default tests/testthat/fixtures/corpus). --scale N takes N times as many
# lines from each source, as far as it has them (the large corpus of the
# engine figures: --scale 25, about 11,000 lines).
set -euo pipefail
cd "$(dirname "$0")/.."
scale=${SCALE:-1}  # or SCALE=N in the environment
if [ "${1:-}" = "--scale" ]; then
  scale=$2
  shift 2
fi
out=${1:-tests/testthat/fixtures/corpus}
mkdir -p "$out"
export LC_ALL=C.UTF-8

packages=(manpages-fr manpages-de manpages-es manpages-pl manpages-ru manpages-uk manpages-el
          manpages-vi wfrench wngerman hunspell-el hunspell-he hunspell-ar hunspell-th hunspell-ro
          hunspell-vi hunspell-cs hunspell-pl hunspell-ru hunspell-uk hunspell-kk libx11-data locales)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

/usr/bin/python3 - "$out" "$scale" <<'PY'
import gzip, pathlib, re, sys

out = pathlib.Path(sys.argv[1])
scale = int(sys.argv[2])
MAN = pathlib.Path("/usr/share/man")

def man_lines(lang):
    # Running text of a language's manual pages: roff source without
    # request lines, font escapes and special-character escapes.
    lines = []
    for path in sorted((MAN / lang).glob("man*/*.gz")):
        try:
            text = gzip.open(path, "rb").read().decode("utf-8")
        except (UnicodeDecodeError, OSError, EOFError):
            continue
        for line in text.splitlines():
            if not line or line.startswith((".", "'")):
                continue
            line = re.sub(r"\\f(\[[^]]*\]|\(..|.)", "", line)
            line = re.sub(r"\\\(..|\\\[[^]]*\]|\\\*.", "", line)
            line = line.replace("\\-", "-").replace("\\&", "").replace("\\e", "\\")
            line = line.replace("\\", "")
            lines.append(line.strip())
    return lines

def dict_words(path, encoding=None):
    path = pathlib.Path(path)
    if encoding is None:
        encoding = "utf-8"
        aff = path.with_suffix(".aff")
        if aff.exists():
            m = re.search(rb"^SET\s+(\S+)", aff.read_bytes(), re.M)
            if m:
                encoding = m.group(1).decode()
    words = []
    for i, line in enumerate(path.read_bytes().decode(encoding, errors="ignore").splitlines()):
        if i == 0 and line.strip().isdigit():
            continue
        word = line.split("/")[0].strip()
        if word and not word.startswith("#"):
            words.append(word)
    return words

def word_lines(words, per_line=9):
    # Dictionaries are sorted: take words spread over the whole list.
    words = [w for w in words if any(ord(c) > 0x7F for c in w)]
    step = max(1, len(words) // 2000)
    words = words[::max(1, step // scale)]
    return [" ".join(words[i:i + per_line]) for i in range(0, len(words), per_line)]

def locale_lines(name):
    source = (pathlib.Path("/usr/share/i18n/locales") / name).read_text(encoding="utf-8", errors="ignore")
    words = []
    for quoted in re.findall(r'"((?:<U[0-9A-Fa-f]{4,8}>)+)"', source):
        word = "".join(chr(int(c, 16)) for c in re.findall(r"<U([0-9A-Fa-f]+)>", quoted))
        if any(ord(ch) > 0x7F for ch in word):
            words.append(word)
    return [" ".join(words[i:i + 7]) for i in range(0, len(words), 7)]

def compose_math():
    lines = pathlib.Path("/usr/share/X11/locale/en_US.UTF-8/Compose").read_text(encoding="utf-8").splitlines()
    return [l for l in lines if re.search(r"U(2[0-9A-F]{3}|03[0-9A-F]{2}|1D[4-7][0-9A-F]{2})\b", l)]

def pick(lines, count):
    # Lines worth typesetting, spread evenly through the source.
    good = [l for l in lines if 25 <= len(l) <= 160 and any(ord(c) > 0x7F and c.isalpha() or ord(c) > 0x2000 for c in l)]
    seen, unique = set(), []
    for l in good:
        if l not in seen:
            seen.add(l)
            unique.append(l)
    if len(unique) <= count:
        return unique
    return [unique[i * len(unique) // count] for i in range(count)]

H = "/usr/share/hunspell/"
groups = {
    "latin": [(man_lines("fr"), 30), (man_lines("de"), 30), (man_lines("es"), 15), (man_lines("pl"), 20),
              (man_lines("ro"), 20), (man_lines("cs"), 15), (man_lines("tr"), 15), (man_lines("hu"), 10),
              (word_lines(dict_words("/usr/share/dict/french", "utf-8")), 10),
              (word_lines(dict_words("/usr/share/dict/ngerman", "utf-8")), 10),
              (word_lines(dict_words(H + "ro_RO.dic")), 15), (word_lines(dict_words(H + "cs_CZ.dic")), 10),
              (word_lines(dict_words(H + "pl_PL.dic")), 10), (locale_lines("ro_RO"), 5)],
    "vietnamese": [(man_lines("vi"), 30), (word_lines(dict_words(H + "vi_VN.dic")), 10), (locale_lines("vi_VN"), 5)],
    "greek": [(man_lines("el"), 30), (word_lines(dict_words(H + "el_GR.dic")), 20), (locale_lines("el_GR"), 5)],
    "cyrillic": [(man_lines("ru"), 30), (man_lines("uk"), 25), (word_lines(dict_words(H + "ru_RU.dic")), 10),
                 (word_lines(dict_words(H + "uk_UA.dic")), 10), (word_lines(dict_words(H + "kk_KZ.dic")), 10)],
    "hebrew": [(word_lines(dict_words(H + "he_IL.dic")), 20), (locale_lines("he_IL"), 5)],
    "arabic": [(word_lines(dict_words(H + "ar.dic")), 20), (locale_lines("ar_SA"), 5), (locale_lines("fa_IR"), 5),
               (locale_lines("ur_PK"), 5), (locale_lines("ug_CN"), 5), (locale_lines("ps_AF"), 5),
               (locale_lines("sd_IN"), 3), (locale_lines("ku_TR"), 3)],
    "thai": [(word_lines(dict_words(H + "th_TH.dic")), 20), (locale_lines("th_TH"), 5)],
    "georgian-armenian": [(locale_lines("ka_GE"), 10), (locale_lines("hy_AM"), 10)],
    "math": [(compose_math(), 60)],
}
for name, sources in groups.items():
    lines = []
    for source, count in sources:
        lines.extend(pick(source, count * scale))
    (out / (name + ".txt")).write_text("\n".join(lines) + "\n", encoding="utf-8")
    print(f"{name}: {len(lines)} lines")
PY
du -ch "$out"/*.txt | tail -1
